// Private-profile files for the simulated platform, read and edited as bytes.
//
// Reading follows GetPrivateProfileStringW / GetPrivateProfileIntW as checked
// against the real functions (tests/win32/win_services_test.cpp):
//   - a line is ended by CR LF, LF or a lone CR; a UTF-8 byte-order mark at
//     the start is skipped;
//   - names and values lose the blanks around them (space, tab, vertical tab,
//     form feed and the DOS end-of-file mark 0x1A);
//   - "[name]" opens a section, the name running to the last ']' of the line;
//     a line that starts with '[' and has no ']' is ignored; lines before the
//     first section belong to none;
//   - "key=value" is a key (the first '=' splits it), a line without '=' is a
//     key without a value, which reads as missing; ';' starts a comment line;
//   - the first section of a name and its first key of a name win, later
//     duplicates are never consulted;
//   - a value enclosed in matching double or single quotes loses them.
// Writing edits the text in place: the rest of the file keeps its bytes.
#include "sim/sim_ini.h"

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/text_encoding.h"

namespace sim {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// GetPrivateProfileIntW reads the value through a 30-unit buffer, so only its
// first 29 units take part in the number.
constexpr size_t kIntBufferUnits = 30;

template <typename Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0x1A;
}

template <typename Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

enum class LineKind : uint8_t { Blank, Comment, Section, Key, Ignored };

struct Line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // end of the text, where the line end starts
    size_t next = 0;   // first byte after the line end (== end for an open last line)
    LineKind kind = LineKind::Blank;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
    bool hasValue = false;   // the key line has an '='
};

struct Document {
    std::vector<Line> lines;
    // Valid UTF-8 files decode as UTF-8; anything else is taken one byte per
    // unit, like an ANSI file in the Latin-1 range.
    bool utf8 = true;
};

Line Classify(const std::string& bytes, size_t begin, size_t end, size_t next) {
    Line line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    std::string_view text = Trim(std::string_view(bytes).substr(begin, end - begin));
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        size_t close = text.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::Ignored;
        } else {
            line.kind = LineKind::Section;
            line.name = Trim(text.substr(1, close - 1));
        }
    } else {
        line.kind = LineKind::Key;
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            line.name = text;
        } else {
            line.name = Trim(text.substr(0, equals));
            line.value = Trim(text.substr(equals + 1));
            line.hasValue = true;
        }
    }
    return line;
}

// The views in the result point into `bytes`.
Document Parse(const std::string& bytes) {
    Document doc;
    doc.utf8 = WideToUtf8(Utf8ToWide(bytes)) == bytes;
    size_t pos = std::string_view(bytes).starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    const size_t size = bytes.size();
    while (pos < size) {
        size_t end = pos;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        size_t next = end;
        if (next < size && bytes[next] == '\r') ++next;
        if (next < size && bytes[next] == '\n') ++next;
        doc.lines.push_back(Classify(bytes, pos, end, next));
        pos = next;
    }
    return doc;
}

std::u16string Decode(const Document& doc, std::string_view text) {
    if (doc.utf8) return Utf8ToWide(text);
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

struct Location {
    std::optional<size_t> section;  // index of the section's header line
    size_t sectionEnd = 0;          // index one past the section's last line
    std::optional<size_t> key;      // index of the key's line
};

Location Locate(const Document& doc, const std::u16string& section, const std::u16string& key) {
    std::u16string_view wantSection = Trim(std::u16string_view(section));
    std::u16string_view wantKey = Trim(std::u16string_view(key));
    Location where;
    size_t i = 0;
    for (; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == LineKind::Section && NamesEqual(Decode(doc, line.name), wantSection)) break;
    }
    if (i == doc.lines.size()) return where;
    where.section = i;
    for (++i; i < doc.lines.size() && doc.lines[i].kind != LineKind::Section; ++i) {
        const Line& line = doc.lines[i];
        if (!where.key && line.kind == LineKind::Key && NamesEqual(Decode(doc, line.name), wantKey)) where.key = i;
    }
    where.sectionEnd = i;
    return where;
}

std::u16string StripQuotes(std::u16string text) {
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front()) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// The value GetPrivateProfileStringW would copy out, or nothing when the key
// is missing or has no '='.
std::optional<std::u16string> FoundValue(const std::string& fileBytes, const std::u16string& section,
                                         const std::u16string& key) {
    Document doc = Parse(fileBytes);
    Location where = Locate(doc, section, key);
    if (!where.key || !doc.lines[*where.key].hasValue) return std::nullopt;
    return StripQuotes(Decode(doc, doc.lines[*where.key].value));
}

std::u16string CutToBuffer(std::u16string text, size_t bufferUnits) {
    size_t room = bufferUnits == 0 ? 0 : bufferUnits - 1;  // one unit for the terminator
    if (text.size() > room) text.resize(room);
    return text;
}

// RtlUnicodeStringToInteger with base 0: leading control characters and
// blanks skipped, one optional sign, a "0b", "0o" or "0x" prefix (lower case
// only) choosing the base, then digits up to the first that does not belong
// to the base. The total wraps at 32 bits.
int32_t ParseInteger(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] <= u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == u'0') {
        if (text[i + 1] == u'b') base = 2;
        if (text[i + 1] == u'o') base = 8;
        if (text[i + 1] == u'x') base = 16;
        if (base != 10) i += 2;
    }
    uint32_t total = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = static_cast<uint32_t>(c - u'0');
        } else if (c >= u'a' && c <= u'z') {
            digit = static_cast<uint32_t>(c - u'a') + 10;
        } else if (c >= u'A' && c <= u'Z') {
            digit = static_cast<uint32_t>(c - u'A') + 10;
        } else {
            break;
        }
        if (digit >= base) break;
        total = total * base + digit;
    }
    if (negative) total = 0u - total;
    return static_cast<int32_t>(total);
}

}  // namespace

int32_t IniGetInt(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                  int32_t fallback) {
    std::optional<std::u16string> value = FoundValue(fileBytes, section, key);
    if (!value) return fallback;
    std::u16string text = CutToBuffer(std::move(*value), kIntBufferUnits);
    // An empty value reads back as no characters, which Windows treats like a
    // missing key.
    if (text.empty()) return fallback;
    return ParseInteger(text);
}

std::u16string IniGetString(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                            const std::u16string& fallback, size_t bufferUnits) {
    std::optional<std::u16string> value = FoundValue(fileBytes, section, key);
    if (value) return CutToBuffer(std::move(*value), bufferUnits);
    // The default loses trailing spaces (only spaces) and enclosing quotes.
    std::u16string text = fallback;
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return CutToBuffer(StripQuotes(std::move(text)), bufferUnits);
}

std::string IniWriteString(const std::string& fileBytes, const std::u16string& section, const std::u16string& key,
                           const std::u16string& value) {
    Document doc = Parse(fileBytes);
    Location where = Locate(doc, section, key);
    // Names are written without the blanks around them, the value without
    // the blanks before it (trailing ones stay, as Windows writes them).
    std::string sectionText = WideToUtf8(Trim(std::u16string_view(section)));
    std::string keyText = WideToUtf8(Trim(std::u16string_view(key)));
    std::u16string_view valueView(value);
    while (!valueView.empty() && IsBlank(valueView.front())) valueView.remove_prefix(1);
    std::string valueText = WideToUtf8(valueView);

    if (where.key) {
        // Replace the line's text, keeping the key's spelling and the line end.
        const Line& line = doc.lines[*where.key];
        std::string out = fileBytes.substr(0, line.begin);
        out.append(line.name);
        out += '=';
        out += valueText;
        out.append(fileBytes, line.end);
        return out;
    }

    std::string entry = keyText + "=" + valueText + "\r\n";
    if (where.section) {
        // After the section's last non-blank line, so blank lines that set
        // the section off from the next one stay after it.
        size_t last = *where.section;
        for (size_t i = last + 1; i < where.sectionEnd; ++i) {
            if (doc.lines[i].kind != LineKind::Blank) last = i;
        }
        const Line& line = doc.lines[last];
        std::string out = fileBytes.substr(0, line.next);
        if (line.next == line.end) out += "\r\n";  // the file's last line had no line end
        out += entry;
        out.append(fileBytes, line.next);
        return out;
    }

    std::string out = fileBytes;
    if (!doc.lines.empty() && doc.lines.back().next == doc.lines.back().end) out += "\r\n";
    out += "[" + sectionText + "]\r\n" + entry;
    return out;
}

}  // namespace sim
