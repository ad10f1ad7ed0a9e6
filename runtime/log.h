// The two logs: Mirevale.log in the state folder (every part of the program
// writes it) and Mirevale-Startup.log in the temporary folder (UTF-16, for
// start-up before the state folder is known).
#pragma once

#include <string>
#include <string_view>

// Appends "<ms> <text>" and CR LF to the state folder's Mirevale.log. A line
// that cannot be written is lost without a report; nothing is buffered.
void AppendLogLine(std::string_view text);
// Appends the UTF-16 text (which carries its own line end) to the temporary
// folder's Mirevale-Startup.log, without byte-order mark.
void AppendStartupLog(std::u16string_view text);
