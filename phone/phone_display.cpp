#include "phone/phone_display.h"

DrawList BuildPhoneDisplayList(std::string_view) {
    // Will lay out the current page of the phone state, with the clock text in its status bar.
    return {};
}

bool PhonePageShowsMeetingIcon() {
    // Will report whether the phone's page is the meetings list or one meeting.
    return false;
}
