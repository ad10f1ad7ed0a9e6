// Conversions between the logic's UTF-8 text and the UTF-16 the Windows
// services take, with the same results in every build.
#pragma once

#include <string>
#include <string_view>

// Strict UTF-8 to UTF-16 (overlong forms, surrogates and values past
// U+10FFFF are invalid); input that is not valid UTF-8 is widened byte by
// byte, one unit per byte. Empty gives empty.
std::u16string Utf8ToWide(std::string_view bytes);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::u16string_view text);
