// Image decoding through the Windows imaging component and the pad plug-in's
// lookup against the stand-in module built beside this check.
#include "tests/win32/images_pad_check.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "runtime/host/images.h"
#include "runtime/host/os.h"
#include "runtime/host/pad_plugin.h"
#include "runtime/overlay_images.h"
#include "runtime/paths.h"

namespace {

// Runs two separate groups of checks against the host layer. The image group writes a small PNG
// into the work folder, reads its size, decodes it and loads it as an icon, then repeats the
// reading with a file of plain words. The pad group loads the plug-in module, finds it again by
// name and calls its interface through the export. Both count into the counter below, which each
// sets to zero on entry, so the caller must keep each returned count.
int failures = 0;

// A failure is counted and printed but stops nothing, so callers must guard steps that depend on
// an earlier one.
void Expect(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    std::printf("FAIL images/pad: %s\n", what);
}

// resources/assets/heart.png: a red heart of 32 x 28 pixels on transparency.
const unsigned char kHeartPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x20, 0x00, 0x00, 0x00, 0x1C, 0x08, 0x06, 0x00, 0x00, 0x00, 0x00, 0xC2, 0xBD, 0x22, 0x00, 0x00, 0x00,
    0x62, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x18, 0xAC, 0xE0, 0x9A, 0x86, 0xE5, 0x7F, 0x7C, 0x98,
    0x52, 0xF5, 0x64, 0x5B, 0x8C, 0xCD, 0x50, 0x72, 0xF4, 0x50, 0x6C, 0x39, 0x25, 0x78, 0x70, 0x3A, 0x80, 0x5E,
    0x96, 0xE3, 0x74, 0xC4, 0xA8, 0x03, 0x46, 0x1D, 0x30, 0xE0, 0x0E, 0x18, 0x2D, 0x07, 0x06, 0x85, 0x03, 0xE8,
    0xE1, 0x08, 0xAA, 0x57, 0x48, 0x54, 0xB7, 0x7C, 0x50, 0x38, 0x80, 0x16, 0x8E, 0xA0, 0x49, 0xA3, 0x84, 0xA6,
    0x96, 0x53, 0xCB, 0x11, 0x74, 0x6B, 0xA2, 0xD1, 0xCC, 0x62, 0x72, 0x1C, 0x31, 0x60, 0x0D, 0xD6, 0x01, 0x6B,
    0x39, 0x33, 0x8C, 0x82, 0x51, 0x40, 0x01, 0x00, 0x00, 0x80, 0x20, 0x37, 0x2D, 0xE3, 0xDA, 0xB3, 0x06, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Laid out as 0xAARRGGBB: alpha 0xFF, red 0xD6, green 0x28, blue 0x39.
constexpr uint32_t kHeartRed = 0xFFD62839;

}  // namespace

int RunImageChecks(const std::u16string& work) {
    failures = 0;
    const std::u16string path = PathJoin(work, u"heart.png");
    Expect(host::OsWriteNewFile(path, kHeartPng, sizeof(kHeartPng)), "the picture is written");
    uint32_t width = 0;
    uint32_t height = 0;
    Expect(host::OsReadImageSize(path, width, height), "its size is read");
    Expect(width == 32 && height == 28, "32 x 28");
    std::vector<uint32_t> pixels;
    Expect(host::OsDecodeImage(path, 32, 28, pixels) && pixels.size() == 32u * 28u, "decoded at its own size");
    // Tested again because Expect does not stop the run, and indexing a short buffer would read
    // past its end.
    if (pixels.size() == 32u * 28u) {
        Expect(pixels[14 * 32 + 16] == kHeartRed, "the heart's middle is red, opaque, in ARGB");
        Expect((pixels[0] >> 24) == 0, "the corner is transparent");
    }
    // Into the icon buffer: 32 x 28 scaled by 4 to 128 x 112 at (0, 8).
    IconTexture icon;
    Expect(LoadIcon128(icon, path), "loaded as an icon");
    Expect(icon.pixels.size() == 128u * 128u, "a 128 x 128 buffer");
    if (icon.pixels.size() == 128u * 128u) {
        // The picture fills rows 8 to 119, so row 64 comes from source row (64 - 8) / 4 = 14 and
        // column 64 from column 16, the pixel tested above.
        Expect(icon.pixels[64 * 128 + 64] == kHeartRed, "the middle stays red after scaling");
        // Rows 0 to 7 and 120 to 127 lie outside the picture; rows 3 and 124 sample them.
        Expect((icon.pixels[3 * 128 + 64] >> 24) == 0, "the band above the picture is transparent");
        Expect((icon.pixels[124 * 128 + 64] >> 24) == 0, "the band below the picture is transparent");
    }
    // A file that is not a picture fails quietly.
    const std::u16string broken = PathJoin(work, u"broken.png");
    host::OsWriteNewFile(broken, "not a picture", 13);
    Expect(!host::OsReadImageSize(broken, width, height), "a broken file has no size");
    Expect(!host::OsDecodeImage(broken, 4, 4, pixels), "a broken file does not decode");
    std::printf("win_services_test: images: %d failed\n", failures);
    return failures;
}

int RunPadPluginChecks() {
    failures = 0;
    HMODULE loaded = LoadLibraryW(L"GInputSA.asi");
    Expect(loaded != nullptr, "the stand-in pad plug-in loads");
    if (loaded == nullptr) return failures;
    const host::ModuleAddress module = host::OsFindModule(u"GInputSA.asi");
    // A module handle is the module's base address, so the two can be compared as numbers.
    Expect(module == reinterpret_cast<host::ModuleAddress>(loaded), "found by its name");
    bool listed = false;
    for (const host::LoadedModule& m : host::OsListModules()) {
        // Address and name must match in the same entry.
        listed |= m.module == module && PathsEqualNoCase(m.name, u"GInputSA.asi");
    }
    Expect(listed, "listed among the process's modules");
    const host::ExportAddress entry = host::OsModuleExport(module, "GetGInputInterface");
    Expect(entry != 0, "its interface export");
    Expect(host::OsModuleExportByOrdinal(module, 1) == entry, "the same export as ordinal 1");
    Expect(host::OsModuleExport(module, "NoSuchExport") == 0, "a missing export is null");
    const host::PadInterface pad = entry != 0 ? host::OsCallInterfaceExport(entry) : 0;
    Expect(pad != 0, "the interface");
    if (pad != 0) {
        Expect(host::OsPadApiVersion(pad) == 0x10000, "API version 1.0");
        Expect(host::OsPadAllowed(pad), "a pad may be used");
        Expect(host::OsPadInUse(pad), "the pad is in use");
        Expect(host::OsPadIsPlayStationStyle(pad), "a PlayStation-style pad");
    }
    Expect(host::OsPinModuleAt(entry), "pinned");
    std::printf("win_services_test: pad plug-in: %d failed\n", failures);
    return failures;
}
