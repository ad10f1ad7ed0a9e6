#include "runtime/controls.h"

#include "runtime/host/os.h"

ControllerSettings controllerSettings;

void LoadControlBindings(const WidePath& settingsPath) {
    controllerSettings.enabled = host::OsProfileGetInt(u"Controller", u"Enabled", 1, settingsPath) != 0;
    int32_t glyphs = host::OsProfileGetInt(u"Controller", u"Glyphs", -1, settingsPath);
    controllerSettings.glyphs = (glyphs == 0 || glyphs == 1) ? glyphs : -1;
    // The key bindings of [Controls] are read here as well once the controls land.
}

bool EnsureControlSettings(const WidePath&) {
    // Will add every missing [Controls] and [Controller] key with its default.
    return true;
}

bool IsControlHeld(int) {
    // Will test both bound keys and the gamepad state of the control.
    return false;
}

void ClearTypedCheatBuffer() {
    // Will forget the letters typed towards the honor code.
}
