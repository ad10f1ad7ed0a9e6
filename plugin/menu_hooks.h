// Game menu integration: the optional radar, HUD and menu hooks.
#pragma once

// Installs the optional interface hooks; true when the menu language row is in place.
bool InstallInterfaceHooks();
