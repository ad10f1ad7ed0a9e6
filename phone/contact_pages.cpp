#include "phone/contact_pages.h"

bool IsContactPage(uint32_t page) {
    switch (page) {
        case PAGE_CONTACT:
        case PAGE_ACTIONS:
        case PAGE_ACTIVITY_PLAN:
        case PAGE_ACTIVITY_TALK:
        case PAGE_BIRTHDAY_GIFT:
        case PAGE_REQUEST:
        case PAGE_RELATIONSHIP:
        case PAGE_RELATIONSHIP_CONFIRM:
        case PAGE_PERSONAL:
        case PAGE_PEACE:
        case PAGE_PEACE_PAY:
        case PAGE_ASK:
            return true;
        default:
            return false;
    }
}

void AddContactPageBody(DrawList&, const World&, const PhoneState&) {
    // Will draw the contact's tabs, its menus and the confirmations about the person.
}
