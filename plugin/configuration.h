// The start-up configuration: the folders, settings.ini, the tables the
// features read and the empty World, in their fixed order.
#pragma once

// Throws on failure; start-up then disables the plug-in.
void LoadSettingsAndPaths();
