// Clip playback through DirectShow, the keyboard state and the overlay's
// Direct3D 9 quads, each through the host seam on the real Windows services.
#include "tests/win32/media_input_check.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/draw_list.h"
#include "runtime/host/audio.h"
#include "runtime/host/d3d.h"
#include "runtime/host/input.h"
#include "runtime/host/os.h"
#include "runtime/overlay_text.h"
#include "runtime/paths.h"

// After the draw list: the DrawText macro of <windows.h> would rename its field.
// clang-format off
#include <windows.h>
#include <d3d9.h>
// clang-format on

namespace {

// Checks sound, keyboard and drawing through the host layer by causing a real effect and reading
// it back. A generated tone is opened, played and closed; a key press is injected and looked up;
// quads and text are drawn on a small Direct3D 9 device, whose back buffer is then copied to
// memory and examined pixel by pixel. Each public function is one group: it starts with Begin,
// counts through the EXPECT macros and ends with Finish, so groups share the two counters and must
// not overlap.
int failures = 0;
int checks = 0;

// Hands the condition back so that a caller can write if (EXPECT(...)) and skip steps that need
// it.
bool Expect(bool ok, const char* what, int line, const std::string& detail = std::string()) {
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("%s:%d: check failed: %s%s%s\n", __FILE__, line, what, detail.empty() ? "" : " -- ",
                    detail.c_str());
    }
    return ok;
}
// A macro, so that the condition's own text and the line of the caller end up in the message.
#define EXPECT(cond) Expect((cond), #cond, __LINE__)
// The detail is built even when the check passes, so it must be valid to evaluate in both cases.
#define EXPECT_CTX(cond, detail) Expect((cond), #cond, __LINE__, (detail))

// Starts a group of checks; Finish prints its count and returns its failures.
void Begin() {
    failures = 0;
    checks = 0;
}
int Finish(const char* group) {
    std::printf("win_services_test: %s: %d checks, %d failed\n", group, checks, failures);
    return failures;
}

std::string Hex(uint32_t value) {
    // The text takes 11 characters with its closing zero: two for 0x, eight digits and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// --- clip playback ----------------------------------------------------------

void PutLe(std::string& out, uint32_t value, int bytes) {
    // Lowest byte first, as RIFF files need: 22050 is 0x5622 and becomes 22 56 00 00 in four
    // bytes.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A PCM WAV file: 16-bit mono at 22050 Hz, `samples` samples of a 440 Hz tone.
std::string ToneWav(uint32_t samples) {
    constexpr uint32_t kRate = 22050;
    const uint32_t dataBytes = samples * 2;
    std::string out = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: the header is 44 bytes, so 36
    // remain, plus the samples. For 11025 samples that is 36 + 22050 = 22086.
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kRate, 4);
    // Bytes per second, then bytes per sample frame and bits per sample; they must agree with the
    // rate and the single 16-bit channel.
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        double s = std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate);
        // The cast goes through a signed integer because turning a negative double straight into
        // an unsigned one is undefined. The mask keeps the low 16 bits, so -8000 is stored as
        // 0xE0C0.
        PutLe(out, static_cast<uint32_t>(static_cast<int32_t>(s * 8000.0)) & 0xFFFF, 2);
    }
    return out;
}

}  // namespace

int RunAudioChecks(const std::u16string& work) {
    Begin();
    EXPECT(host::OsAudioInitialize());
    EXPECT(host::OsAudioInitialize());  // a second call on the same thread

    // Half a second: 11025 samples at 22050 Hz, 5 000 000 units of 100 ns.
    const std::string wav = ToneWav(11025);
    const std::u16string path = PathJoin(work, u"tone.wav");
    EXPECT(host::OsWriteNewFile(path, wav.data(), wav.size()));

    host::AudioGraph graph = 0;
    int32_t opened = host::OsAudioOpen(path, graph);
    // The second check runs only if the first holds, so a failed open adds one failure and skips
    // everything that needs a graph.
    if (EXPECT_CTX(opened == 0, Hex(static_cast<uint32_t>(opened))) && EXPECT(graph != 0)) {
        uint64_t duration = host::OsAudioDuration(graph);
        EXPECT_CTX(duration == 5000000u, std::to_string(duration));
        // Volume counts in hundredths of a decibel, so -2000 is -20 dB. The accepted range runs
        // from -10000, silence, to 0, full; both ends are tried here and one step past each below.
        EXPECT(host::OsAudioSetVolume(graph, -2000));
        EXPECT(host::OsAudioSetVolume(graph, 0));
        EXPECT(host::OsAudioSetVolume(graph, -10000));
        // Above full or below silent: the audio interface refuses it.
        EXPECT(!host::OsAudioSetVolume(graph, 1));
        EXPECT(!host::OsAudioSetVolume(graph, -10001));
        EXPECT(host::OsAudioRun(graph));
        // The clip lasts 500 ms, so the close comes while it still has most of its length to play.
        Sleep(50);
        host::OsAudioClose(graph);
    }
    // Nothing held: the same file opens again once closed.
    host::AudioGraph again = 0;
    EXPECT(host::OsAudioOpen(path, again) == 0);
    host::OsAudioClose(again);
    host::OsAudioClose(0);  // a null graph does nothing

    // A missing file and a file that is no audio are refused with nothing held.
    struct Refused {
        const char* what;
        std::u16string path;
    };
    const std::string text = "not a sound at all, only words\r\n";
    const std::u16string notAudio = PathJoin(work, u"words.wav");
    EXPECT(host::OsWriteNewFile(notAudio, text.data(), text.size()));
    const Refused refused[] = {{"missing file", PathJoin(work, u"missing.wav")}, {"not audio", notAudio}};
    for (const Refused& r : refused) {
        // Starts as a value other than zero, so the check below proves that a refused open clears
        // it and does not merely leave it alone.
        host::AudioGraph none = 12345;
        int32_t result = host::OsAudioOpen(r.path, none);
        // A failing HRESULT is negative as a signed number.
        EXPECT_CTX(result < 0, std::string(r.what) + ": " + Hex(static_cast<uint32_t>(result)));
        EXPECT_CTX(none == 0, r.what);
    }
    return Finish("DirectShow clip playback");
}

// --- the keyboard state -------------------------------------------------------

namespace {

bool SendKey(WORD vk, bool down) {
    // SendInput returns how many events it inserted, here 1 on success. The event goes into the
    // session's real input, so each press needs a matching release or the key stays down.
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &input, sizeof(input)) == 1;
}

}  // namespace

int RunKeyStateChecks() {
    Begin();
    // F13 and F14: keys no keyboard in the test's reach holds down.
    EXPECT(!host::OsKeyDown(VK_F13));
    EXPECT(!host::OsKeyDown(VK_F14));
    // The release is sent inside this block, so it follows only a press that went through.
    if (EXPECT(SendKey(VK_F13, true))) {
        EXPECT(host::OsKeyDown(VK_F13));
        EXPECT(!host::OsKeyDown(VK_F14));
        EXPECT(SendKey(VK_F13, false));
        EXPECT(!host::OsKeyDown(VK_F13));
    }
    return Finish("key state");
}

// --- Direct3D 9 ---------------------------------------------------------------

namespace {

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 64;

// Holds plain pointers with no destructor: whoever receives it must pass it to FreeScreen once.
// When the device is null, whyNot tells which step failed.
struct Screen {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::string whyNot;
};

// Stops at the first step that fails and returns what was made so far, so FreeScreen is due after
// a failure too.
Screen MakeScreen() {
    Screen s;
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"MirevaleD3DCheck";
    RegisterClassW(&cls);
    // Created without WS_VISIBLE, so it does not appear. The size here includes the frame, but the
    // back buffer gets its own size below, so pixel positions do not depend on the client area.
    s.window = CreateWindowExW(0, cls.lpszClassName, L"Mirevale", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, cls.hInstance, nullptr);
    if (s.window == nullptr) {
        s.whyNot = "no window: error " + std::to_string(GetLastError());
        return s;
    }
    s.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (s.d3d == nullptr) {
        s.whyNot = "Direct3DCreate9 gave nothing";
        return s;
    }
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.hDeviceWindow = s.window;
    HRESULT made = s.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s.window,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &s.device);
    if (FAILED(made) || s.device == nullptr) {
        s.whyNot = "CreateDevice failed: " + Hex(static_cast<uint32_t>(made));
        s.device = nullptr;
    }
    return s;
}

// Goes backwards through the order of creation and skips whatever was never made.
void FreeScreen(Screen& s) {
    if (s.device != nullptr) s.device->Release();
    if (s.d3d != nullptr) s.d3d->Release();
    if (s.window != nullptr) DestroyWindow(s.window);
}

// The back buffer's pixels (0x00RRGGBB), row by row; empty on failure.
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    // The render target is copied into a system-memory surface of the same size and format, which
    // the processor can lock. The chain stops at the first failure, leaving later pointers null
    // for the releases below.
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) &&
        SUCCEEDED(
            device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.resize(size_t{kWidth} * kHeight);
            for (UINT y = 0; y < kHeight; ++y) {
                // Rows are found by the pitch, which may be larger than the 128 * 4 = 512 bytes of
                // pixels in a row.
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    static_cast<size_t>(y) * locked.Pitch);
                // The top byte of X8R8G8B8 has no defined content, so it is cleared to let callers
                // compare whole values.
                for (UINT x = 0; x < kWidth; ++x) pixels[size_t{y} * kWidth + x] = row[x] & 0xFFFFFFu;
            }
            copy->UnlockRect();
        }
    }
    if (copy != nullptr) copy->Release();
    // GetRenderTarget added a reference, which has to be given back.
    if (target != nullptr) target->Release();
    return pixels;
}

// Does no range check: the buffer must not be empty, x must stay below 128 and y below 64.
uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y) { return pixels[size_t{y} * kWidth + x]; }

void CheckTextureUpload(IDirect3DDevice9* device) {
    // Six different values with alphas from 0x00 to 0xFF, so a misplaced texel or a lost alpha
    // shows up.
    const uint32_t texels[] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x7FD0E0F0, 0x01020304};
    host::D3DTexture texture = host::OsCreateTexture(reinterpret_cast<host::D3DDevice>(device), 3, 2, texels);
    if (!EXPECT(texture != 0)) return;
    auto* t = reinterpret_cast<IDirect3DTexture9*>(texture);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT(desc.Width == 3 && desc.Height == 2 && desc.Format == D3DFMT_A8R8G8B8 && desc.Pool == D3DPOOL_MANAGED);
    // A full mip chain for 3 x 2 would have two levels.
    EXPECT(t->GetLevelCount() == 1);
    D3DLOCKED_RECT locked{};
    if (EXPECT(SUCCEEDED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))) {
        // Rows are copied with the locked pitch: every texel lands where it belongs.
        for (int y = 0; y < 2; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 3; ++x) EXPECT_CTX(row[x] == texels[y * 3 + x], Hex(row[x]));
        }
        t->UnlockRect(0);
    }
    host::OsReleaseTexture(texture);
    host::OsReleaseTexture(0);
}

void CheckQuadsAndStates(IDirect3DDevice9* device) {
    const host::D3DDevice handle = reinterpret_cast<host::D3DDevice>(device);
    // White texels leave the vertex colours unchanged when the two are multiplied, so the pixels
    // below can be compared with the quad colours.
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    host::D3DTexture texture = host::OsCreateTexture(handle, 2, 2, white);
    if (!EXPECT(texture != 0)) return;

    // The game's own states, which the overlay must leave as it found them.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetFVF(D3DFVF_XYZ);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT(SUCCEEDED(device->BeginScene()));
    std::vector<host::QuadVertex> quads;
    // Covers columns and rows 8 to 23. The checks below sample 8 and 23 inside and 7 and 24
    // outside, so a shift by a single pixel is noticed.
    AppendScreenQuad(quads, 8, 8, 16, 16, 0xFF00FF00);   // opaque green
    AppendScreenQuad(quads, 40, 8, 16, 16, 0x80FF0000);  // half-transparent red over black
    EXPECT(host::OsDrawOverlayQuads(handle, texture, quads.data(), quads.size()));
    device->EndScene();

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT(value == D3DZB_TRUE);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT(value == D3DCULL_CW);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT(value == FALSE);
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT(value == TRUE);
    device->GetFVF(&value);
    EXPECT(value == D3DFVF_XYZ);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT(value == D3DTOP_SELECTARG2);
    IDirect3DBaseTexture9* bound = nullptr;
    // Nothing was bound before the draw, so null is the state to return to. GetTexture adds a
    // reference to whatever it hands out, hence the release.
    device->GetTexture(0, &bound);
    EXPECT(bound == nullptr);
    if (bound != nullptr) bound->Release();

    std::vector<uint32_t> pixels = ReadBackBuffer(device);
    if (EXPECT(!pixels.empty())) {
        EXPECT_CTX(At(pixels, 16, 16) == 0x00FF00u, Hex(At(pixels, 16, 16)));
        EXPECT_CTX(At(pixels, 8, 8) == 0x00FF00u, Hex(At(pixels, 8, 8)));
        EXPECT_CTX(At(pixels, 23, 23) == 0x00FF00u, Hex(At(pixels, 23, 23)));
        EXPECT_CTX(At(pixels, 24, 16) == 0u, Hex(At(pixels, 24, 16)));
        EXPECT_CTX(At(pixels, 7, 16) == 0u, Hex(At(pixels, 7, 16)));
        EXPECT_CTX(At(pixels, 2, 2) == 0u, Hex(At(pixels, 2, 2)));
        // Alpha 0x80 blended over black: red near 0x80, nothing else.
        uint32_t blended = At(pixels, 48, 16);
        // The top byte was cleared on reading, so the shift leaves red alone. The expected value
        // is 255 * 128 / 255 = 128, or 0x80, with 4 either way for rounding.
        uint32_t red = blended >> 16;
        EXPECT_CTX(red >= 0x7C && red <= 0x84 && (blended & 0xFFFF) == 0, Hex(blended));
    }
    // No device, no drawing.
    EXPECT(!host::OsDrawOverlayQuads(0, texture, quads.data(), quads.size()));
    EXPECT(host::OsCreateTexture(0, 2, 2, white) == 0);
    host::OsReleaseTexture(texture);
}

// A text through the overlay's texture cache: rasterised by GDI, uploaded as
// white with coverage alpha and drawn as a tinted quad.
void CheckTextQuads(IDirect3DDevice9* device) {
    const host::D3DDevice handle = reinterpret_cast<host::D3DDevice>(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT(SUCCEEDED(device->BeginScene()));
    // The result is kept and tested after EndScene, so the scene is closed even if drawing fails.
    const bool drawn =
        DrawCachedText(handle, 10, 10, 110, 20.0f, "Mirevale", Rgba{255, 255, 0, 255}, ALIGN_LEFT, false, false);
    device->EndScene();
    EXPECT(drawn);
    // Counts on an empty cache at the start; the checks run before this one draw no text.
    EXPECT(textTextureCache.entries.size() == 1u);
    EXPECT(textTextureCache.device == handle);

    std::vector<uint32_t> pixels = ReadBackBuffer(device);
    if (EXPECT(!pixels.empty())) {
        size_t lit = 0;
        size_t notYellow = 0;
        size_t outside = 0;
        for (UINT y = 0; y < kHeight; ++y) {
            for (UINT x = 0; x < kWidth; ++x) {
                uint32_t p = At(pixels, x, y);
                if (p == 0) continue;
                ++lit;
                uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Smoothed edges dim red and green alike, so 0x808000 still counts as yellow. The
                // larger is taken first because the values are unsigned, and a difference of 2 is
                // allowed for rounding.
                if (b != 0 || (r > g ? r - g : g - r) > 2) ++notYellow;
                if (x < 10 || y < 10) ++outside;
            }
        }
        EXPECT_CTX(lit > 40, std::to_string(lit));
        // The limit is 8192 / 3 = 2730 pixels; a largely filled screen would pass it.
        EXPECT_CTX(lit < size_t{kWidth} * kHeight / 3, std::to_string(lit));
        EXPECT_CTX(notYellow == 0, std::to_string(notYellow));
        EXPECT_CTX(outside == 0, std::to_string(outside));
    }
    // The same text again comes from the cache.
    EXPECT(SUCCEEDED(device->BeginScene()));
    // The height on screen and one flag differ from the first call, yet the count must stay at 1,
    // so neither may lead to a second entry.
    EXPECT(DrawCachedText(handle, 10, 30, 110, 20.0f, "Mirevale", Rgba{255, 255, 0, 255}, ALIGN_LEFT, true, false));
    device->EndScene();
    EXPECT(textTextureCache.entries.size() == 1u);
    // The cached texture belongs to this device, so it is released before the caller frees the
    // screen.
    ReleaseTextureCache();
    EXPECT(textTextureCache.entries.empty());
    EXPECT(!DrawCachedText(0, 10, 10, 110, 20.0f, "Mirevale", Rgba{255, 255, 0, 255}, ALIGN_LEFT, false, false));
}

}  // namespace

int RunDirect3DChecks(bool required) {
    Begin();
    EXPECT(!host::OsDeviceUsable(0));
    Screen screen = MakeScreen();
    if (screen.device == nullptr) {
        if (required) {
            // Cannot hold in this branch; it is there to count one failure and print the reason.
            // Without required, the group reports the skip and adds no failure.
            EXPECT_CTX(screen.device != nullptr, screen.whyNot);
        } else {
            std::printf("win_services_test: Direct3D 9 checks skipped, no device: %s\n", screen.whyNot.c_str());
        }
        FreeScreen(screen);
        return Finish("Direct3D 9 without a device");
    }
    EXPECT(host::OsDeviceUsable(reinterpret_cast<host::D3DDevice>(screen.device)));
    CheckTextureUpload(screen.device);
    CheckQuadsAndStates(screen.device);
    CheckTextQuads(screen.device);
    // Comes last because each check above uses the device and releases its own textures first.
    FreeScreen(screen);
    return Finish("Direct3D 9 device, texture, quads and text");
}
