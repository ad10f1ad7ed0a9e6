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
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    bool drawn = host::OsRasterizeText(text, face, px, host::TextBox{4, 2048, 160}, width, height, pixels);
    Expect(drawn, "rasterise", name);
    if (!drawn) return;
    // The measured extent and the margin of 4.
    Expect(width > text.size() + 4, "width grows with the text", name + ": " + std::to_string(width));
    Expect(height >= static_cast<uint32_t>(px) / 2 + 4 && height <= static_cast<uint32_t>(px) * 2 + 4,
           "height near the size", name + ": " + std::to_string(height));
    Expect(pixels.size() == static_cast<size_t>(width) * height, "bitmap size",
           name + ": " + std::to_string(pixels.size()));
    if (pixels.size() != static_cast<size_t>(width) * height) return;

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
    std::vector<uint32_t> pixels;
    Expect(host::OsRasterizeText(u"ab", u"Tahoma", 18, host::TextBox{4, 2048, 160}, shortW, h, pixels) &&
               host::OsRasterizeText(u"abab", u"Tahoma", 18, host::TextBox{4, 2048, 160}, longW, h, pixels) &&
               longW > shortW,
           "a longer text is wider", std::to_string(shortW) + " vs " + std::to_string(longW));
    // The box's limits hold: a long text is cut to the widest bitmap.
    uint32_t cutW = 0, cutH = 0;
    Expect(host::OsRasterizeText(u"a rather long line of text", u"Tahoma", 18, host::TextBox{4, 40, 160}, cutW, cutH,
                                 pixels) &&
               cutW == 40 && pixels.size() == static_cast<size_t>(40) * cutH,
           "the widest bitmap", std::to_string(cutW));
    uint32_t w = 0;
    Expect(!host::OsRasterizeText(u"x", u"Tahoma", 18, host::TextBox{4, 0, 160}, w, h, pixels),
           "an empty bitmap is refused", "");
    std::printf("text raster: %d failed\n", failures);
    return failures;
}
