/*
 * Splits, joins, normalises and compares Windows paths purely as text, without asking the file
 * system. PathRootLength is the base: the splitting and normalising functions measure the root
 * first and then work only on the characters after it, so a root is never cut. Functions that
 * return a path build a new string, which does not depend on the argument's storage.
 */
#include "runtime/paths.h"

#include <vector>

bool PathIsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

static bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The double separator is tested before the single one, since a network path begins with both.
// "\\srv\share\x" gives 12, while an unfinished "\\srv" is all root and gives 5.
size_t PathRootLength(std::u16string_view p) {
    if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == u':') {
        return (p.size() >= 3 && PathIsSeparator(p[2])) ? 3 : 2;
    }
    if (p.size() >= 2 && PathIsSeparator(p[0]) && PathIsSeparator(p[1])) {
        // Network root: two separators, the server, a separator, the share and
        // the separator after it.
        size_t i = 2;
        while (i < p.size() && !PathIsSeparator(p[i])) ++i;  // server
        if (i < p.size()) ++i;
        while (i < p.size() && !PathIsSeparator(p[i])) ++i;  // share
        if (i < p.size()) ++i;
        return i;
    }
    if (!p.empty() && PathIsSeparator(p[0])) return 1;
    return 0;
}

bool PathIsAbsolute(std::u16string_view p) {
    size_t root = PathRootLength(p);
    if (root == 0) return false;
    // A bare "\\" also has root length 2, so the colon is what tells a drive apart.
    if (root == 2 && p[1] == u':') return false;  // "C:name" is drive-relative
    return true;
}

bool PathIsRootOnly(std::u16string_view p) {
    if (p.empty()) return true;
    size_t root = PathRootLength(p);
    if (root == 0) return false;
    for (size_t i = root; i < p.size(); ++i) {
        if (!PathIsSeparator(p[i])) return false;
    }
    return true;
}

// With "C:\a\b\" the end moves from 7 to 6, 5 and then 4, leaving "C:\a". A relative name without
// separators has the parent "".
WidePath PathParent(std::u16string_view p) {
    size_t root = PathRootLength(p);
    size_t end = p.size();
    while (end > root && PathIsSeparator(p[end - 1])) --end;   // trailing separators
    while (end > root && !PathIsSeparator(p[end - 1])) --end;  // last component
    while (end > root && PathIsSeparator(p[end - 1])) --end;   // separators before it
    return WidePath(p.substr(0, end));
}

WidePath PathFileName(std::u16string_view p) {
    size_t root = PathRootLength(p);
    size_t start = p.size();
    while (start > root && !PathIsSeparator(p[start - 1])) --start;
    return WidePath(p.substr(start));
}

WidePath PathExtension(std::u16string_view p) {
    WidePath name = PathFileName(p);
    // Without this test ".." would give "." as its extension, because its last dot is at index 1.
    if (name == u"." || name == u"..") return WidePath();
    size_t dot = name.rfind(u'.');
    if (dot == WidePath::npos || dot == 0) return WidePath();
    return name.substr(dot);
}

WidePath PathJoin(std::u16string_view a, std::u16string_view b) {
    if (PathRootLength(b) > 0 || a.empty()) return WidePath(b);
    WidePath out(a);
    // A bare drive gets no backslash: "C:" and "x" give "C:x", which stays drive-relative, whereas
    // "C:\x" would name another place.
    if (!PathIsSeparator(out.back()) && !(out.size() == 2 && out[1] == u':')) out += u'\\';
    out += b;
    return out;
}

// "C:\a\..\..\b\" becomes "C:\b\": the first ".." removes a, the second is dropped at the root.
// The relative "a\..\..\b" has no root to stop at and becomes "..\b".
WidePath PathLexicallyNormal(std::u16string_view p) {
    size_t root = PathRootLength(p);
    WidePath out;
    out.reserve(p.size());
    for (size_t i = 0; i < root; ++i) out += PathIsSeparator(p[i]) ? u'\\' : p[i];

    std::vector<std::u16string_view> parts;
    bool trailing = false;
    size_t i = root;
    while (i < p.size()) {
        size_t j = i;
        while (j < p.size() && !PathIsSeparator(p[j])) ++j;
        std::u16string_view part = p.substr(i, j - i);
        // Cleared for each part, so only the end of the path decides whether a closing backslash
        // is written.
        trailing = false;
        if (part.empty()) {
            // repeated separator
        } else if (part == u".") {
            trailing = true;
        } else if (part == u"..") {
            if (!parts.empty() && parts.back() != u"..") {
                parts.pop_back();
            } else if (root == 0) {
                parts.push_back(part);
            }
            trailing = true;
        } else {
            parts.push_back(part);
        }
        if (j < p.size()) trailing = true;
        i = j + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += u'\\';
        out += parts[k];
    }
    if (trailing && !parts.empty()) out += u'\\';
    // A path such as "a\.." cancels out completely and becomes "."; only an empty input stays
    // empty.
    if (out.empty() && !p.empty()) out.assign(1, u'.');
    return out;
}

char16_t PathCharToLower(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    // 0x00D7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 32);
    if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 32);  // Cyrillic А..Я
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);  // Ѐ..Џ
    return c;
}

bool PathsEqualNoCase(std::u16string_view a, std::u16string_view b) {
    WidePath na = PathLexicallyNormal(a);
    WidePath nb = PathLexicallyNormal(b);
    // Folding never changes the length, so unequal sizes settle it, and equal sizes keep nb[i] in
    // range. "C:\a" and "C:\a\" differ, as normalising keeps the trailing separator.
    if (na.size() != nb.size()) return false;
    for (size_t i = 0; i < na.size(); ++i) {
        if (PathCharToLower(na[i]) != PathCharToLower(nb[i])) return false;
    }
    return true;
}
