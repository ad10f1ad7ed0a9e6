// Direct3D 9 screen quads through the host seam, on the game's own device.
//
// The only code that knows Direct3D: every drawing call captures the whole
// device state in a state block, sets the overlay's states, draws and applies
// the block again, so the game's rendering finds the device as it left it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

using D3DDevice = uintptr_t;   // IDirect3DDevice9*, 0 = none
using D3DTexture = uintptr_t;  // IDirect3DTexture9*, 0 = none

// A pre-transformed vertex with diffuse colour and one texture coordinate
// (FVF 0x144): screen pixels, z 0, rhw 1, colour A R G B from high to low byte.
struct QuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(QuadVertex) == 28, "the vertex stride the draw calls give");
constexpr uint32_t kQuadVertexFormat = 0x144;

// TestCooperativeLevel succeeds (the device exists and is not lost).
bool OsDeviceUsable(D3DDevice device);
// A width x height texture, one level, A8R8G8B8, managed pool, filled from
// `texels` (rows of `width` ARGB values, copied with the locked pitch).
// 0 when creating or locking fails; nothing is held then.
D3DTexture OsCreateTexture(D3DDevice device, uint32_t width, uint32_t height, const uint32_t* texels);
void OsReleaseTexture(D3DTexture texture);
// Draws quads of four vertices each (top-left, top-right, bottom-left,
// bottom-right) as triangle strips with DrawPrimitiveUP, stride 28, with the
// texture on stage 0, between capturing the device state (D3DSBT_ALL) and
// applying and releasing it. The overlay states: no shaders, FVF 0x144, no
// depth test or write, alpha blending SRCALPHA / INVSRCALPHA with BLENDOP ADD,
// no culling, lighting, fog, alpha test or scissor, all colour channels
// written; stage 0 modulates texture and diffuse in colour and alpha with
// texture coordinates 0 untransformed, stage 1 disabled; sampler 0 linear and
// clamped. Texture 0 draws the vertex colours alone (stage 0 selects the
// diffuse colour and alpha). False when the state block cannot be created
// (nothing is drawn).
bool OsDrawOverlayQuads(D3DDevice device, D3DTexture texture, const QuadVertex* vertices, size_t vertexCount);

}  // namespace host
