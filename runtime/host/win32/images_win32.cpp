// Image files through the Windows imaging component (WIC): decoder from the
// file name, frame 0, the Fant scaler when the size changes, conversion to
// 32bpp BGRA (which, read as little-endian dwords, is ARGB).
#include "runtime/host/images.h"

#include <windows.h>

#include <wincodec.h>

namespace host {
namespace {

// Releases a COM object when the scope ends.
template <typename T>
struct ComHolder {
    T* p = nullptr;
    ~ComHolder() {
        if (p != nullptr) p->Release();
    }
};

// The factory, with the frame of the file opened; false on any failure.
bool OpenFrame(const std::u16string& path, ComHolder<IWICImagingFactory>& factory,
               ComHolder<IWICBitmapDecoder>& decoder, ComHolder<IWICBitmapFrameDecode>& frame) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // already initialised is fine
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory.p))) &&
        FAILED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory.p)))) {
        return false;
    }
    if (FAILED(factory.p->CreateDecoderFromFilename(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr,
                                                    GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder.p))) {
        return false;
    }
    return SUCCEEDED(decoder.p->GetFrame(0, &frame.p));
}

}  // namespace

bool OsReadImageSize(const std::u16string& path, uint32_t& width, uint32_t& height) {
    ComHolder<IWICImagingFactory> factory;
    ComHolder<IWICBitmapDecoder> decoder;
    ComHolder<IWICBitmapFrameDecode> frame;
    if (!OpenFrame(path, factory, decoder, frame)) return false;
    UINT w = 0, h = 0;
    if (FAILED(frame.p->GetSize(&w, &h)) || w == 0 || h == 0) return false;
    width = w;
    height = h;
    return true;
}

bool OsDecodeImage(const std::u16string& path, uint32_t width, uint32_t height, std::vector<uint32_t>& argb) {
    if (width == 0 || height == 0) return false;
    ComHolder<IWICImagingFactory> factory;
    ComHolder<IWICBitmapDecoder> decoder;
    ComHolder<IWICBitmapFrameDecode> frame;
    if (!OpenFrame(path, factory, decoder, frame)) return false;
    UINT w = 0, h = 0;
    if (FAILED(frame.p->GetSize(&w, &h)) || w == 0 || h == 0) return false;
    IWICBitmapSource* source = frame.p;
    ComHolder<IWICBitmapScaler> scaler;
    if (w != width || h != height) {
        if (FAILED(factory.p->CreateBitmapScaler(&scaler.p)) ||
            FAILED(scaler.p->Initialize(frame.p, width, height, WICBitmapInterpolationModeFant))) {
            return false;
        }
        source = scaler.p;
    }
    ComHolder<IWICFormatConverter> converter;
    if (FAILED(factory.p->CreateFormatConverter(&converter.p)) ||
        FAILED(converter.p->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom))) {
        return false;
    }
    argb.assign(static_cast<size_t>(width) * height, 0);
    return SUCCEEDED(converter.p->CopyPixels(nullptr, width * 4, static_cast<UINT>(argb.size() * 4),
                                             reinterpret_cast<BYTE*>(argb.data())));
}

}  // namespace host
