#include "runtime/log.h"

#include <charconv>

#include "runtime/host/os.h"
#include "runtime/paths.h"
#include "runtime/settings.h"

void AppendLogLine(std::string_view text) {
    // Before the state folder is known there is no main log; the line is
    // dropped like any other line that cannot be written.
    if (stateDirectory.empty()) return;
    std::string line;
    line.reserve(text.size() + 24);
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), host::OsTickCount64());
    (void)ec;
    line.append(digits, end);
    line += ' ';
    line += text;
    line += "\r\n";
    host::OsAppendToFile(PathJoin(stateDirectory, u"Mirevale.log"), line.data(), line.size());
}

void AppendStartupLog(std::u16string_view text) {
    WidePath temp;
    if (!host::OsGetTempPath(temp)) return;
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    host::OsAppendToFile(PathJoin(temp, u"Mirevale-Startup.log"), bytes.data(), bytes.size());
}
