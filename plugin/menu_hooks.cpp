#include "plugin/menu_hooks.h"

bool InstallInterfaceHooks() {
    // Will install the radar, HUD and menu hooks and the menu's language row.
    return false;
}
