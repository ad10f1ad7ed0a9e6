// The overlay's GDI text rasteriser under Windows: a measured text gives a
// bitmap of the size asked for, white on black, with lit pixels where the
// text is and none in the margin row above it.
#include "tests/win32/text_raster_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/text_raster.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    ++failures;
    std::printf("%s:%d: text raster check failed: %s -- %s\n", __FILE__, __LINE__, what, detail.c_str());
}

void CheckText(const std::u16string& text, const std::u16string& face, int32_t px) {
    const std::string name = std::string(text.begin(), text.end()) + " at " + std::to_string(px) + " px";
    uint32_t w = 0;
    uint32_t h = 0;
    bool measured = host::OsMeasureText(text, face, px, w, h);
    Expect(measured, "measure", name);
    if (!measured) return;
    Expect(w > text.size(), "width grows with the text", name + ": " + std::to_string(w));
    Expect(h >= static_cast<uint32_t>(px) / 2 && h <= static_cast<uint32_t>(px) * 2, "height near the size",
           name + ": " + std::to_string(h));

    const uint32_t width = w + 4;
    const uint32_t height = h + 4;
    std::vector<uint32_t> pixels;
    bool drawn = host::OsRasterizeText(text, face, px, width, height, pixels);
    Expect(drawn, "rasterise", name);
    Expect(pixels.size() == static_cast<size_t>(width) * height, "bitmap size",
           name + ": " + std::to_string(pixels.size()));
    if (!drawn || pixels.size() != static_cast<size_t>(width) * height) return;

    size_t lit = 0;
    bool grey = true;
    for (uint32_t p : pixels) {
        uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        if (r != 0 || g != 0 || b != 0) ++lit;
        // Antialiasing is greyscale: white text on black keeps the channels equal.
        if (std::max({r, g, b}) - std::min({r, g, b}) > 8) grey = false;
    }
    Expect(lit > static_cast<size_t>(px), "lit pixels", name + ": " + std::to_string(lit));
    Expect(lit < pixels.size() / 2, "mostly background", name + ": " + std::to_string(lit));
    Expect(grey, "white on black", name);
    Expect(std::all_of(pixels.begin(), pixels.begin() + width, [](uint32_t p) { return (p & 0xFFFFFF) == 0; }),
           "the margin row stays black", name);
}

}  // namespace

int RunTextRasterChecks() {
    failures = 0;
    CheckText(u"Mirevale", u"Tahoma", 18);
    CheckText(u"Kayit hatasi. Log dosyasina bak.", u"Tahoma", 18);
    CheckText(u"SAN ANDREAS", u"Georgia", 32);

    uint32_t shortW = 0, longW = 0, h = 0;
    Expect(host::OsMeasureText(u"ab", u"Tahoma", 18, shortW, h) &&
               host::OsMeasureText(u"abab", u"Tahoma", 18, longW, h) && longW > shortW,
           "a longer text measures wider", std::to_string(shortW) + " vs " + std::to_string(longW));
    std::vector<uint32_t> none;
    Expect(!host::OsRasterizeText(u"x", u"Tahoma", 18, 0, 10, none), "an empty bitmap is refused", "");
    std::printf("text raster: %d failed\n", failures);
    return failures;
}
