#include "runtime/overlay_images.h"

bool DrawMeetingIcon(float, float, float, float, uint8_t) {
    // Will draw assets\meeting.png, loaded once into a 128 x 128 texture, as a screen quad.
    return false;
}
