// The simulated screen's game side: the game's rectangle drawer, text printer
// and text state, the screen size, volume byte, clock and statistics; the
// draw stream both halves record into; the bitmap font and the picture.
#include "sim/sim_draw.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "sim/sim.h"

namespace sim {

namespace {
Screen screen;

// The printer's font: 30 pixels across per unit of x scale, 20 down per unit
// of y scale.
constexpr float kPrinterAdvance = 30.0f;
constexpr float kPrinterHeight = 20.0f;

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost column; ' ' to '_'.
// Lower-case letters use the capitals.
constexpr uint8_t kGlyphs[64][7] = {
    {0, 0, 0, 0, 0, 0, 0},        {4, 4, 4, 4, 4, 0, 4},        {10, 10, 0, 0, 0, 0, 0},
    {10, 10, 31, 10, 31, 10, 10}, {4, 15, 20, 14, 5, 30, 4},    {24, 25, 2, 4, 8, 19, 3},
    {12, 18, 20, 8, 21, 18, 13},  {4, 4, 0, 0, 0, 0, 0},        {2, 4, 8, 8, 8, 4, 2},
    {8, 4, 2, 2, 2, 4, 8},        {0, 4, 21, 14, 21, 4, 0},     {0, 4, 4, 31, 4, 4, 0},
    {0, 0, 0, 0, 12, 4, 8},       {0, 0, 0, 31, 0, 0, 0},       {0, 0, 0, 0, 0, 12, 12},
    {0, 1, 2, 4, 8, 16, 0},       {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},
    {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},
    {31, 16, 30, 1, 1, 17, 14},   {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},
    {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12},   {0, 12, 12, 0, 12, 12, 0},
    {0, 12, 12, 0, 12, 4, 8},     {2, 4, 8, 16, 8, 4, 2},       {0, 0, 31, 0, 31, 0, 0},
    {8, 4, 2, 1, 2, 4, 8},        {14, 17, 1, 2, 4, 0, 4},      {14, 17, 1, 13, 21, 21, 14},
    {14, 17, 17, 17, 31, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
    {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
    {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
    {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
    {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
    {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
    {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
    {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
    {17, 17, 17, 10, 4, 4, 4},    {31, 1, 2, 4, 8, 16, 31},     {14, 8, 8, 8, 8, 8, 14},
    {0, 16, 8, 4, 2, 1, 0},       {14, 2, 2, 2, 2, 2, 14},      {4, 10, 17, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 31}};
constexpr uint8_t kBoxGlyph[7] = {31, 17, 17, 17, 17, 17, 31};
constexpr uint8_t kBarGlyph[7] = {4, 4, 4, 4, 4, 4, 4};
constexpr uint8_t kTildeGlyph[7] = {0, 0, 8, 21, 2, 0, 0};

// Latin letters with marks are drawn as their base letter.
char16_t BaseLetter(char16_t c) {
    static const std::pair<char16_t, char16_t> kFolds[] = {
        {u'\u00E7', u'c'}, {u'\u00C7', u'C'}, {u'\u011F', u'g'}, {u'\u011E', u'G'}, {u'\u0131', u'i'},
        {u'\u0130', u'I'}, {u'\u00F6', u'o'}, {u'\u00D6', u'O'}, {u'\u015F', u's'}, {u'\u015E', u'S'},
        {u'\u00FC', u'u'}, {u'\u00DC', u'U'}, {u'\u00E1', u'a'}, {u'\u00E9', u'e'}, {u'\u00ED', u'i'},
        {u'\u00F3', u'o'}, {u'\u00FA', u'u'}, {u'\u00F1', u'n'}, {u'\u00D1', u'N'}};
    for (const auto& [marked, base] : kFolds) {
        if (c == marked) return base;
    }
    return c;
}

const uint8_t* GlyphFor(char16_t c) {
    c = BaseLetter(c);
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c == u'`') c = u'\'';
    if (c == u'{') c = u'(';
    if (c == u'}') c = u')';
    if (c == u'|') return kBarGlyph;
    if (c == u'~') return kTildeGlyph;
    if (c >= 0x20 && c < 0x60) return kGlyphs[c - 0x20];
    return kBoxGlyph;
}

bool IsWide(char16_t c) { return c >= 0x2E80; }

// Characters of a UTF-8 text as far as the picture needs them: ASCII and
// two-byte letters as they are, CJK and wider as one wide character, anything
// else as one unknown character.
std::u16string Characters(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out += static_cast<char16_t>((c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            out += c < 0x80 ? static_cast<char16_t>(c) : (c >= 0xE3 ? char16_t{0x3000} : char16_t{0xFFFD});
        }
    }
    return out;
}

struct Canvas {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    void Blend(int64_t x, int64_t y, uint8_t r, uint8_t g, uint8_t b, uint32_t alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha == 0) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
        const uint8_t src[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((src[i] * alpha + p[i] * (255 - alpha)) / 255);
    }
};

// Pixels [from, to) of a span given in floating pixels.
int64_t First(float v) { return static_cast<int64_t>(std::floor(v + 0.5f)); }

void FillRect(Canvas& canvas, const DrawCommand& c) {
    for (int64_t y = First(c.y); y < First(c.y + c.h); ++y) {
        for (int64_t x = First(c.x); x < First(c.x + c.w); ++x) canvas.Blend(x, y, c.r, c.g, c.b, c.a);
    }
}

void DrawQuad(Canvas& canvas, const DrawCommand& c, const std::map<uintptr_t, SimTexture>& textures) {
    if (c.texture == 0) {  // untextured: the vertex colour alone
        FillRect(canvas, c);
        return;
    }
    auto found = textures.find(c.texture);
    if (found == textures.end() || found->second.texels.empty() || c.w <= 0 || c.h <= 0) return;
    const SimTexture& t = found->second;
    for (int64_t y = First(c.y); y < First(c.y + c.h); ++y) {
        uint32_t v =
            std::min<uint32_t>(t.height - 1, static_cast<uint32_t>(std::max(0.0f, (y - c.y) / c.h * t.height)));
        for (int64_t x = First(c.x); x < First(c.x + c.w); ++x) {
            uint32_t u =
                std::min<uint32_t>(t.width - 1, static_cast<uint32_t>(std::max(0.0f, (x - c.x) / c.w * t.width)));
            uint32_t texel = t.texels[static_cast<size_t>(v) * t.width + u];
            uint32_t alpha = (texel >> 24) * c.a / 255;
            uint8_t r = static_cast<uint8_t>(((texel >> 16) & 0xFF) * c.r / 255);
            uint8_t g = static_cast<uint8_t>(((texel >> 8) & 0xFF) * c.g / 255);
            uint8_t b = static_cast<uint8_t>((texel & 0xFF) * c.b / 255);
            canvas.Blend(x, y, r, g, b, alpha);
        }
    }
}

void DrawPrint(Canvas& canvas, const DrawCommand& c) {
    std::u16string text = Characters(c.text);
    int32_t px = std::max(1, static_cast<int32_t>(kPrinterHeight * c.scaleY));
    uint32_t width = 2;
    for (char16_t ch : text) width += GlyphAdvance(px, ch);
    uint32_t height = static_cast<uint32_t>(px + 2);
    std::vector<uint8_t> coverage;
    // The printer's glyphs follow its x scale: draw at the y size and squeeze.
    DrawGlyphText(text, px, 0.0f, 0.0f, width, height, coverage);
    float squeeze = (kPrinterAdvance * c.scaleX) / static_cast<float>(std::max<uint32_t>(1, GlyphAdvance(px, u'A')));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t cov = coverage[static_cast<size_t>(y) * width + x];
            if (cov == 0) continue;
            canvas.Blend(First(c.x + x * squeeze), First(c.y) + y, c.r, c.g, c.b, cov * c.a / 255u);
        }
    }
}

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t Crc32(const std::string& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png += type;
    png += data;
    PutU32(png, Crc32(png, start));
}

// A PNG of 8-bit RGB rows, deflated as stored blocks (no compression).
std::string EncodePng(const Canvas& canvas) {
    std::string raw;
    for (uint32_t y = 0; y < canvas.height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(&canvas.rgb[static_cast<size_t>(y) * canvas.width * 3]),
                   static_cast<size_t>(canvas.width) * 3);
    }
    std::string zlib = "\x78\x01";
    constexpr size_t kBlock = 65535;
    for (size_t pos = 0; pos == 0 || pos < raw.size(); pos += kBlock) {
        size_t len = std::min(kBlock, raw.size() - pos);
        zlib += static_cast<char>(pos + len >= raw.size() ? 1 : 0);
        zlib += static_cast<char>(len & 0xFF);
        zlib += static_cast<char>(len >> 8);
        zlib += static_cast<char>(~len & 0xFF);
        zlib += static_cast<char>((~len >> 8) & 0xFF);
        zlib.append(raw, pos, len);
        if (raw.empty()) break;
    }
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(zlib, b << 16 | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, canvas.width);
    PutU32(header, canvas.height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}
}  // namespace

Screen& ScreenState() { return screen; }

void ResetScreen() {
    screen = Screen{};
    // A recognisable game text state, so a test can see it put back.
    for (size_t i = 0; i < screen.textState.size(); ++i) screen.textState[i] = static_cast<uint8_t>(i * 7 + 3);
}

void RecordDraw(DrawCommand command) {
    command.frame = GameState().renders;
    if (command.frame != screen.commandsFrame) {
        screen.commands.clear();
        screen.commandsFrame = command.frame;
    }
    if (screen.keptFrame != 0 && command.frame == screen.keptFrame) {
        screen.keptFrameSeen = true;
        if (command.kind == DrawKind::Quad) {
            auto found = screen.textures.find(command.texture);
            if (found != screen.textures.end()) screen.keptTextures[command.texture] = found->second;
        }
        screen.keptCommands.push_back(command);
    }
    screen.commands.push_back(std::move(command));
}

void ClearDrawStream() {
    screen.commands.clear();
    screen.commandsFrame = GameState().renders;
}

std::vector<DrawCommand> DrawStream(DrawKind kind) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : screen.commands) {
        if (c.kind == kind) out.push_back(c);
    }
    return out;
}

void KeepFrame(uint32_t frame) {
    screen.keptFrame = frame;
    screen.keptCommands.clear();
    screen.keptTextures.clear();
    screen.keptFrameSeen = false;
}

uint32_t GlyphAdvance(int32_t px, char16_t c) {
    uint32_t advance = static_cast<uint32_t>(std::max(1, px * 3 / 4));
    return IsWide(c) ? advance * 2 : advance;
}

void DrawGlyphText(const std::u16string& text, int32_t px, float x, float y, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& coverage) {
    coverage.assign(static_cast<size_t>(width) * height, 0);
    float cellY = static_cast<float>(px) / 8.0f;  // 7 rows and a gap
    for (char16_t c : text) {
        uint32_t advance = GlyphAdvance(px, c);
        float cellX = static_cast<float>(advance) / 6.0f;  // 5 columns and a gap
        const uint8_t* glyph = GlyphFor(c);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if ((glyph[row] & (16 >> col)) == 0) continue;
                for (int64_t py = First(y + row * cellY); py < First(y + (row + 1) * cellY); ++py) {
                    for (int64_t pxl = First(x + col * cellX); pxl < First(x + (col + 1) * cellX); ++pxl) {
                        if (py < 0 || pxl < 0 || py >= height || pxl >= width) continue;
                        coverage[static_cast<size_t>(py) * width + static_cast<size_t>(pxl)] = 255;
                    }
                }
            }
        }
        x += static_cast<float>(advance);
    }
}

bool WriteKeptFramePicture(const std::filesystem::path& file) {
    Canvas canvas;
    canvas.width = static_cast<uint32_t>(std::clamp(GameState().screenWidth, 1, 4096));
    canvas.height = static_cast<uint32_t>(std::clamp(GameState().screenHeight, 1, 4096));
    canvas.rgb.resize(static_cast<size_t>(canvas.width) * canvas.height * 3);
    // The game's own picture stands behind the overlay: a plain dusk gradient.
    for (uint32_t y = 0; y < canvas.height; ++y) {
        uint8_t shade = static_cast<uint8_t>(90 - 50 * y / canvas.height);
        for (uint32_t x = 0; x < canvas.width; ++x) {
            uint8_t* p = &canvas.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
            p[0] = shade;
            p[1] = static_cast<uint8_t>(shade + 8);
            p[2] = static_cast<uint8_t>(shade + 20);
        }
    }
    for (const DrawCommand& c : screen.keptCommands) {
        if (c.kind == DrawKind::GameRect) FillRect(canvas, c);
        if (c.kind == DrawKind::Quad) DrawQuad(canvas, c, screen.keptTextures);
        if (c.kind == DrawKind::GamePrint) DrawPrint(canvas, c);
    }

    std::string bytes;
    if (file.extension() == ".ppm") {
        bytes = "P6\n" + std::to_string(canvas.width) + " " + std::to_string(canvas.height) + "\n255\n";
        bytes.append(reinterpret_cast<const char*>(canvas.rgb.data()), canvas.rgb.size());
    } else {
        bytes = EncodePng(canvas);
    }
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace sim

namespace host {

using sim::screen;

uint8_t HostAudioVolume() { return screen.volume; }

uintptr_t HostDirect3DDevice() { return screen.device; }

void HostClockHourMinute(uint8_t& hour, uint8_t& minute) {
    hour = screen.hour;
    minute = screen.minute;
}

float HostPlayerStat(uint16_t statId) {
    screen.statReads.push_back(statId);
    auto found = screen.stats.find(statId);
    return found == screen.stats.end() ? 0.0f : found->second;
}

void HostDrawRectangle(float left, float bottom, float right, float top, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (screen.rectangleThrows) throw std::runtime_error("simulated rectangle fault");
    sim::DrawCommand c;
    c.kind = sim::DrawKind::GameRect;
    c.x = left;
    c.y = top;
    c.w = right - left;
    c.h = bottom - top;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    sim::RecordDraw(std::move(c));
}

HostTextState HostSaveTextState() {
    ++screen.textStateSaves;
    return screen.textState;
}

void HostRestoreTextState(const HostTextState& state) {
    ++screen.textStateRestores;
    screen.textState = state;
}

void HostPrepareOverlayText(float wrapX) {
    ++screen.overlayTextPrepared;
    screen.wrapX = wrapX;
    screen.textState.fill(0xEE);  // the overlay's settings replace the game's
}

void HostFlushText() { ++screen.textFlushes; }

void HostSetTextScale(float x, float y) {
    screen.textScaleX = x;
    screen.textScaleY = y;
}

float HostTextWidth(const std::string& text) {
    float width = 0.0f;
    for (char16_t c : sim::Characters(text))
        width += sim::kPrinterAdvance * screen.textScaleX * (sim::IsWide(c) ? 2 : 1);
    return width;
}

void HostSetTextColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { screen.textColour = {r, g, b, a}; }

void HostPrintText(float x, float y, const std::string& text) {
    sim::DrawCommand c;
    c.kind = sim::DrawKind::GamePrint;
    c.x = x;
    c.y = y;
    c.r = screen.textColour[0];
    c.g = screen.textColour[1];
    c.b = screen.textColour[2];
    c.a = screen.textColour[3];
    c.text = text;
    c.scaleX = screen.textScaleX;
    c.scaleY = screen.textScaleY;
    sim::RecordDraw(std::move(c));
}

}  // namespace host
