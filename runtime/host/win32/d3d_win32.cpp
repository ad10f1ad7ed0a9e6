// Direct3D 9 screen quads on the game's own device. The device's methods are
// called through its COM interface, so nothing of d3d9.dll is imported.
#include "runtime/host/d3d.h"

#include <windows.h>

#include <d3d9.h>

#include <cstring>

namespace host {
namespace {

IDirect3DDevice9* Device(D3DDevice device) { return reinterpret_cast<IDirect3DDevice9*>(device); }

// Every state the overlay's quads need; whatever the game had set is in the
// state block and comes back when the block is applied.
void SetOverlayQuadStates(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
    // Without shaders the device uses its fixed-function pipeline, the one that obeys the texture
    // stage states set below.
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    device->SetFVF(kQuadVertexFormat);
    device->SetTexture(0, texture);

    // Neither tests nor writes depth, so quads cover the scene in the order they are drawn and
    // leave the depth buffer as it was.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Ordinary transparency: source times alpha plus target times (1 - alpha). A white quad with
    // alpha 128 over black gives a grey of about 128.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With culling off, the winding of a quad's corners does not matter.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // 15 is 1 + 2 + 4 + 8, the write bits of red, green, blue and alpha together.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);

    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    if (texture != nullptr) {
        // Texel times vertex colour, for colour and alpha alike, so the vertices can tint and fade
        // a texture: texel alpha 255 with vertex alpha 128 gives 128.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
        // Untextured quads (the backdrop's gradients): the vertex colour alone.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Ends the chain after stage 0, so stages the game had set up do not alter the result.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Clamping keeps linear filtering at a quad's border from blending in texels of the opposite
    // edge.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

}  // namespace

// TestCooperativeLevel fails while the device is lost or waits for a reset, so false can be a
// passing condition.
bool OsDeviceUsable(D3DDevice device) { return device != 0 && SUCCEEDED(Device(device)->TestCooperativeLevel()); }

// `texels` holds width x height ARGB values without gaps between rows. The caller owns the
// returned texture and gives it back through OsReleaseTexture; 0 means failure.
D3DTexture OsCreateTexture(D3DDevice device, uint32_t width, uint32_t height, const uint32_t* texels) {
    if (device == 0) return 0;
    IDirect3DTexture9* texture = nullptr;
    // One mip level only. The managed pool keeps a system-memory copy, so the texture outlives a
    // device reset without a new upload.
    if (FAILED(
            Device(device)->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) ||
        texture == nullptr) {
        return 0;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return 0;
    }
    // Copied row by row because Pitch, the texture's row length in bytes, may exceed width * 4.
    // With width 3 and a pitch of 16, row 2 starts at byte 32 of the texture but at texel 6 of the
    // source.
    for (uint32_t row = 0; row < height; ++row) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    texels + static_cast<size_t>(row) * width, static_cast<size_t>(width) * sizeof(uint32_t));
    }
    texture->UnlockRect(0);
    return reinterpret_cast<D3DTexture>(texture);
}

void OsReleaseTexture(D3DTexture texture) {
    if (texture != 0) reinterpret_cast<IDirect3DTexture9*>(texture)->Release();
}

// Belongs between the device's BeginScene and EndScene, as every draw call does. A `texture` of 0
// draws with the vertex colours alone.
bool OsDrawOverlayQuads(D3DDevice device, D3DTexture texture, const QuadVertex* vertices, size_t vertexCount) {
    if (device == 0) return false;
    IDirect3DDevice9* d = Device(device);
    IDirect3DStateBlock9* saved = nullptr;
    // Creating the block captures the current state, so it has to come before
    // SetOverlayQuadStates.
    if (FAILED(d->CreateStateBlock(D3DSBT_ALL, &saved)) || saved == nullptr) return false;
    SetOverlayQuadStates(d, reinterpret_cast<IDirect3DTexture9*>(texture));
    // Every four vertices form a strip of two triangles, 0-1-2 and 1-2-3, so the corners must run
    // in zigzag order. An incomplete last group is left out: 10 vertices draw the quads at 0 and
    // 4.
    for (size_t i = 0; i + 3 < vertexCount; i += 4) {
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &vertices[i], sizeof(QuadVertex));
    }
    saved->Apply();
    saved->Release();
    return true;
}

}  // namespace host
