// The simulated platform's reader and writer of private-profile (INI) files.
// It gives the same results as the Windows private-profile functions for what
// the plug-in relies on: a missing key gives the default, a number keeps its
// sign, section and key names compare without case, values are cut at the
// buffer size, and a write adds a missing section or key or replaces a
// key's value in place. Files are ANSI/UTF-8 text with CR LF or LF lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// GetPrivateProfileIntW over the file's bytes.
int32_t IniGetInt(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                  int32_t fallback);
// GetPrivateProfileStringW over the file's bytes (the result is cut to
// bufferUnits - 1 units).
std::u16string IniGetString(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                            const std::u16string& fallback, size_t bufferUnits);
// WritePrivateProfileStringW: the file's new bytes.
std::string IniWriteString(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                           const std::u16string& value);

}  // namespace sim
