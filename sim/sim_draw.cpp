// The simulated screen's game side: the game's rectangle drawer, text printer
// and text state, the screen size, volume byte, clock and statistics; the
// draw stream both halves record into; the bitmap font; what a picture of the
// kept frame needs (sim_picture.cpp draws it).
#include "sim/sim_draw.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim/sim.h"

namespace sim {

namespace {
Screen screen;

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
    // Case is kept here, and GlyphFor turns the result into a capital. A marked letter missing
    // from this table ends up as the box glyph.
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

// Marks are folded before the case, so that a marked small letter also reaches the capitals:
// U+00E7 becomes c, then C, which is entry 0x43 - 0x20 = 35. The pointer leads to seven constant
// row bytes.
const uint8_t* GlyphFor(char16_t c) {
    c = BaseLetter(c);
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c == u'`') c = u'\'';
    if (c == u'{') c = u'(';
    if (c == u'}') c = u')';
    if (c == u'|') return kBarGlyph;
    if (c == u'~') return kTildeGlyph;
    if (c >= 0x20 && c < 0x60) return kGlyphs[c - 0x20];
    // Control characters, CJK and whatever else lies outside the table show as a box, so unknown
    // text still leaves visible pixels.
    return kBoxGlyph;
}

// Pixels [from, to) of a span given in floating pixels.
int64_t First(float v) { return static_cast<int64_t>(std::floor(v + 0.5f)); }

}  // namespace

std::u16string BitmapCharacters(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Continuation bytes are passed over, so each character is produced once, at its lead
        // byte.
        if ((c & 0xC0) == 0x80) continue;
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Five bits of the lead byte and six of the next: C3 A7 gives 3 << 6 | 0x27 = 0xE7.
            out += static_cast<char16_t>((c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            // Lead bytes from 0xE3 up become one U+3000. Other lead bytes, and a two-byte lead
            // that ends the text, become U+FFFD.
            out += c < 0x80 ? static_cast<char16_t>(c) : (c >= 0xE3 ? char16_t{0x3000} : char16_t{0xFFFD});
        }
    }
    return out;
}

Screen& ScreenState() { return screen; }

void ResetScreen() {
    // Assigned in place, so a reference from ScreenState stays valid. The spare text buffers live
    // outside Screen and survive the reset.
    screen = Screen{};
    // A recognisable game text state, so a test can see it put back.
    for (size_t i = 0; i < screen.textState.size(); ++i) screen.textState[i] = static_cast<uint8_t>(i * 7 + 3);
}

namespace {
// Text buffers of dropped commands, the last one to be dropped on top.
std::vector<std::string> spareTexts;

// Drops the stream, keeping its texts' buffers: from the last command to the
// first, so that the next frame, drawing the same texts in the same order,
// takes each back at the size it had.
void DropCommands() {
    for (auto it = screen.commands.rbegin(); it != screen.commands.rend(); ++it) {
        // A text short enough to be stored inside the string object owns no heap buffer, so
        // keeping it would save no allocation.
        if (it->text.capacity() > std::string().capacity()) spareTexts.push_back(std::move(it->text));
    }
    // Clearing leaves the vector's own capacity in place, which the next frame's commands then
    // fill.
    screen.commands.clear();
}
}  // namespace

std::string RecycledText(std::string_view text) {
    std::string out;
    if (!spareTexts.empty()) {
        out = std::move(spareTexts.back());
        spareTexts.pop_back();
    }
    // Allocates just when the buffer taken is too small for the text, or when none was spare.
    out.assign(text);
    return out;
}

void RecordDraw(DrawCommand command) {
    // Overwrites whatever frame the caller set. The stream is dropped at the first command with a
    // new count, so a frame that draws nothing leaves the earlier stream readable.
    command.frame = GameState().renders;
    if (command.frame != screen.commandsFrame) {
        DropCommands();
        screen.commandsFrame = command.frame;
    }
    if (auto kept = screen.keptFrames.find(command.frame); kept != screen.keptFrames.end()) {
        if (command.kind == DrawKind::Quad) {
            auto found = screen.textures.find(command.texture);
            // Copied whole at the time of the draw, because OsReleaseTexture may throw the texels
            // away before the picture is made.
            if (found != screen.textures.end()) kept->second.textures[command.texture] = found->second;
        }
        // This copy has to come before the move below, which takes the text out of `command`.
        kept->second.commands.push_back(command);
    }
    screen.commands.push_back(std::move(command));
}

void ClearDrawStream() {
    DropCommands();
    screen.commandsFrame = GameState().renders;
}

std::vector<DrawCommand> DrawStream(DrawKind kind) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : screen.commands) {
        // Returned as copies, so the caller's list outlives the stream it came from.
        if (c.kind == kind) out.push_back(c);
    }
    return out;
}

// Has to be called before the frame draws, as earlier commands are not fetched back. The stock
// render raises the count first, so the next frame is renders + 1. Keeping the same number again
// empties what was kept.
void KeepFrame(uint32_t frame) { screen.keptFrames[frame] = KeptFrame{}; }

bool IsWideCharacter(char16_t c) { return c >= 0x2E80; }

uint32_t GlyphAdvance(int32_t px, char16_t c) {
    // Integer arithmetic: px 16 advances 12, or 24 for a wide character, and px 10 advances 7. The
    // minimum of 1 keeps the characters of a tiny text from all landing on one spot.
    uint32_t advance = static_cast<uint32_t>(std::max(1, px * 3 / 4));
    return IsWideCharacter(c) ? advance * 2 : advance;
}

void DrawGlyphText(const std::u16string& text, int32_t px, float x, float y, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& coverage) {
    coverage.assign(static_cast<size_t>(width) * height, 0);
    // At px 16 a font cell is 16 / 8 = 2 pixels high and 12 / 6 = 2 wide. A wide character has the
    // same rows but columns 4 pixels wide.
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
                        // Text that runs over an edge is clipped pixel by pixel. The signed 64-bit
                        // positions make the test for negative values work and compare correctly
                        // with the unsigned size.
                        if (py < 0 || pxl < 0 || py >= height || pxl >= width) continue;
                        coverage[static_cast<size_t>(py) * width + static_cast<size_t>(pxl)] = 255;
                    }
                }
            }
        }
        x += static_cast<float>(advance);
    }
}

void LabelPed(int32_t slot, const std::string& name) {
    if (name.empty()) {
        screen.pedLabels.erase(slot);
    } else {
        screen.pedLabels[slot] = name;
    }
}

void NoteRenderedFrame() {
    auto kept = screen.keptFrames.find(GameState().renders);
    if (kept == screen.keptFrames.end()) return;
    kept->second.rendered = true;
    // The size is stored with the frame because the game's screen size may differ by the time a
    // picture is drawn.
    kept->second.width = GameState().screenWidth;
    kept->second.height = GameState().screenHeight;
    // Rebuilt from nothing, so noting the same frame twice does not double the markers.
    kept->second.markers.clear();
    for (const auto& [slot, name] : screen.pedLabels) {
        // LabelPed takes any slot number, so the range is checked here before the pool is indexed.
        if (slot < 0 || static_cast<size_t>(slot) >= GameState().peds.size()) continue;
        const Ped& ped = GameState().peds[static_cast<size_t>(slot)];
        float x = 0.0f;
        float y = 0.0f;
        // A label on an unused slot, or on a ped whose position cannot be projected, gives no
        // marker; the label itself stays for later frames.
        if (!ped.used || !host::HostWorldToScreen(ped.position, x, y)) continue;
        kept->second.markers.push_back(PedMarker{name, x, y});
    }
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

void HostSetGameClock(uint8_t hour, uint8_t minute) {
    screen.clockSets.emplace_back(hour, minute);
    screen.hour = hour;
    screen.minute = minute;
}

void HostAdvanceGameDay() { ++screen.daysAdvanced; }

float HostPlayerStat(uint16_t statId) {
    // The read is logged even for a statistic that was never set, which answers 0.
    screen.statReads.push_back(statId);
    auto found = screen.stats.find(statId);
    return found == screen.stats.end() ? 0.0f : found->second;
}

void HostDrawRectangle(float left, float bottom, float right, float top, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Thrown before anything is recorded, so the failed rectangle leaves no trace in the stream.
    if (screen.rectangleThrows) throw std::runtime_error("simulated rectangle fault");
    sim::DrawCommand c;
    c.kind = sim::DrawKind::GameRect;
    c.x = left;
    // Screen y grows downwards, so bottom is the larger value: top 10 and bottom 30 give y = 10
    // and h = 20. The parameters come in the order left, bottom, right, top.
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
    // Brings back textState alone. The wrap, scale and colour are fields of their own and keep the
    // last values set.
    screen.textState = state;
}

void HostPrepareOverlayText(float wrapX) {
    ++screen.overlayTextPrepared;
    screen.wrapX = wrapX;
    // The game's bytes are gone after this, so HostSaveTextState must be called before it for a
    // restore to bring them back.
    screen.textState.fill(0xEE);  // the overlay's settings replace the game's
}

void HostFlushText() { ++screen.textFlushes; }

void HostSetTextScale(float x, float y) {
    screen.textScaleX = x;
    screen.textScaleY = y;
}

float HostTextWidth(const std::string& text) {
    float width = 0.0f;
    // Uses the scale in force now, so HostSetTextScale must come before measuring: two narrow
    // characters at x scale 0.5 measure 2 * 30 * 0.5 = 30.
    for (char16_t c : sim::BitmapCharacters(text))
        width += sim::kPrinterAdvance * screen.textScaleX * (sim::IsWideCharacter(c) ? 2 : 1);
    return width;
}

void HostSetTextColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { screen.textColour = {r, g, b, a}; }

void HostPrintText(float x, float y, const std::string& text) {
    sim::DrawCommand c;
    c.kind = sim::DrawKind::GamePrint;
    c.x = x;
    c.y = y;
    // Colour and scale are copied at the time of printing, so later changes do not alter a
    // recorded text.
    c.r = screen.textColour[0];
    c.g = screen.textColour[1];
    c.b = screen.textColour[2];
    c.a = screen.textColour[3];
    c.text = sim::RecycledText(text);
    c.scaleX = screen.textScaleX;
    c.scaleY = screen.textScaleY;
    sim::RecordDraw(std::move(c));
}

}  // namespace host
