// GDI text rasterising: a memory device context compatible with the screen,
// a bold antialiased font of the face at a pixel height, and a top-down
// 32-bit DIB section the text is drawn into, white on black.
#include "runtime/host/text_raster.h"

#include <windows.h>

#include <cstring>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes 16-bit units");

namespace host {
namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The memory device context with the font selected, for one text: it is
// measured and drawn with the same ones.
class FontContext {
public:
    FontContext(const std::u16string& face, int32_t px) {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_ == nullptr) return;
        font_ = CreateFontW(px, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(face));
        if (font_ != nullptr) oldFont_ = SelectObject(dc_, font_);
    }
    ~FontContext() {
        if (oldFont_ != nullptr) SelectObject(dc_, oldFont_);
        if (font_ != nullptr) DeleteObject(font_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    bool Ready() const { return dc_ != nullptr && font_ != nullptr && oldFont_ != nullptr; }
    HDC Dc() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
};

}  // namespace

bool OsRasterizeText(const std::u16string& text, const std::u16string& face, int32_t px, const TextBox& box,
                     uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    FontContext context(face, px);
    if (!context.Ready()) return false;
    SIZE extent{};
    if (!GetTextExtentPoint32W(context.Dc(), Wide(text), static_cast<int>(text.size()), &extent)) return false;
    const uint64_t extentW = extent.cx > 0 ? static_cast<uint64_t>(extent.cx) : 0;
    const uint64_t extentH = extent.cy > 0 ? static_cast<uint64_t>(extent.cy) : 0;
    FitTextBox(box, extentW, extentH, width, height);
    if (width == 0 || height == 0) return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context.Dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(context.Dc(), bitmap);
    const size_t count = static_cast<size_t>(width) * height;
    std::memset(bits, 0, count * sizeof(uint32_t));
    SetTextColor(context.Dc(), RGB(255, 255, 255));
    SetBkColor(context.Dc(), RGB(0, 0, 0));
    BOOL drawn = TextOutW(context.Dc(), 1, 1, Wide(text), static_cast<int>(text.size()));
    GdiFlush();
    if (drawn) pixels.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + count);
    SelectObject(context.Dc(), oldBitmap);
    DeleteObject(bitmap);
    return drawn != FALSE;
}

}  // namespace host
