// Windows paths as the logic handles them: UTF-16, backslashes, drive roots
// ("C:\") and network roots ("\\server\share\"). These helpers are the only
// path arithmetic of the logic, so the same path gives the same answer in
// every build (std::filesystem on Linux does not split backslash paths).
#pragma once

#include <string>
#include <string_view>

using WidePath = std::u16string;

bool PathIsSeparator(char16_t c);
// Length of the root: "C:\" 3, "C:" 2, "\\server\share\" up to and with the
// separator after the share, "\" 1, a relative path 0.
size_t PathRootLength(std::u16string_view path);
bool PathIsAbsolute(std::u16string_view path);
// True when the path is empty or is its root alone (trailing separators of
// the root included).
bool PathIsRootOnly(std::u16string_view path);
// The path without its last component and the separators before it; a root
// stays itself.
WidePath PathParent(std::u16string_view path);
// The last component ("" when the path ends with a separator).
WidePath PathFileName(std::u16string_view path);
// The last component's extension with its dot (".cleo"), "" when none; a
// name that begins with its only dot has none.
WidePath PathExtension(std::u16string_view path);
// b when b has a root, else a and b with one backslash between.
WidePath PathJoin(std::u16string_view a, std::u16string_view b);
// Lexical normal form: separators made backslashes, repeated separators
// merged, "." removed, ".." taking away the component before it (never the
// root); a trailing separator is kept.
WidePath PathLexicallyNormal(std::u16string_view path);
// The runtime's case folding for path comparison (ASCII, Latin-1 and Cyrillic
// letters).
char16_t PathCharToLower(char16_t c);
// Equal after lexical normalisation and lower-casing of every character.
bool PathsEqualNoCase(std::u16string_view a, std::u16string_view b);
