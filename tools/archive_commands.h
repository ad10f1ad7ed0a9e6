// mirevale-sim's archive commands, which run the plug-in's archive reader and
// writer on files without a game:
//   archive check FILE       prints "ok persons=N" or the reader's message
//   archive convert IN OUT   writes IN as the current version (LF line ends)
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the command given by the words after "archive". Exit status 0 on
// success, 1 when the archive is refused or cannot be read or written, 2 on a
// usage error.
int RunArchiveCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
