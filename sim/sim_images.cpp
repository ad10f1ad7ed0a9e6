// Image files of the simulated platform: the PNG files the project draws for
// its tests and pictures (8-bit greyscale, RGB or RGBA, not interlaced),
// decoded with zlib and scaled by nearest pixel.
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "runtime/host/images.h"
#include "sim/sim.h"

namespace {

// The caller must make sure four bytes exist at `at`. Each byte goes through uint8_t first,
// because a signed char such as 0x89 would widen with its upper bits set and spoil the other
// three.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// Picks whichever neighbour lies nearest to a + b - c, with ties going to a, then b, then c; that
// order is part of the PNG format. For a=10, b=20, c=15 the estimate is 15, so c is returned.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

struct Png {
    uint32_t width = 0;
    uint32_t height = 0;
    // 0xAARRGGBB, row by row from the top; stays empty when only the size was asked for.
    std::vector<uint32_t> argb;
};

bool DecodePng(const std::u16string& path, Png& png, bool sizeOnly) {
    std::ifstream in(sim::HostPathOnDisk(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (12 bytes of framing and 13 of
    // data).
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::string idat;
    uint8_t depth = 0, colourType = 0, interlace = 0;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = BigEndian32(bytes, at);
        // The loop condition keeps this subtraction from wrapping, and past this check the chunk's
        // data and its trailing checksum lie inside the file.
        if (length > bytes.size() - at - 12) return false;
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR" && length >= 13) {
            png.width = BigEndian32(bytes, at + 8);
            png.height = BigEndian32(bytes, at + 12);
            depth = static_cast<uint8_t>(bytes[at + 16]);
            colourType = static_cast<uint8_t>(bytes[at + 17]);
            interlace = static_cast<uint8_t>(bytes[at + 20]);
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // inflating.
            idat.append(bytes, at + 8, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    const uint32_t channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 0 ? 1 : 0;
    // A file without an IHDR still has zero width here and is refused too. The 16384 limit bounds
    // the buffers sized below.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384 || depth != 8 || channels == 0 ||
        interlace != 0) {
        return false;
    }
    if (sizeOnly) return true;
    const size_t stride = static_cast<size_t>(png.width) * channels;
    // Every row is preceded by its filter byte: a 2x2 RGB image has a stride of 6 and inflates to
    // 14 bytes.
    std::vector<uint8_t> raw((stride + 1) * png.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size()) {
        return false;
    }
    // The row above the first one counts as zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    png.argb.assign(static_cast<size_t>(png.width) * png.height, 0);
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* line = raw.data() + y * (stride + 1);
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel one pixel to the left, b the one above, c the one above left.
            // They come from rows already rebuilt, so bytes must be handled in order.
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= channels ? previous[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = Paeth(a, b, c);
                    break;
                default:
                    return false;
            }
            // The sum wraps at 256, as the filters require: 200 + 100 gives 44.
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        for (uint32_t x = 0; x < png.width; ++x) {
            const uint8_t* p = row.data() + x * channels;
            const uint32_t r = p[0];
            const uint32_t g = channels >= 3 ? p[1] : p[0];
            const uint32_t bl = channels >= 3 ? p[2] : p[0];
            const uint32_t al = channels == 4 ? p[3] : 255;
            png.argb[static_cast<size_t>(y) * png.width + x] = al << 24 | r << 16 | g << 8 | bl;
        }
        previous = row;
    }
    return true;
}

}  // namespace

namespace host {

bool OsReadImageSize(const std::u16string& path, uint32_t& width, uint32_t& height) {
    // Counted before decoding, so a failed attempt counts as well.
    ++sim::OsState().imageDecodes;
    Png png;
    if (!DecodePng(path, png, true)) return false;
    width = png.width;
    height = png.height;
    return true;
}

bool OsDecodeImage(const std::u16string& path, uint32_t width, uint32_t height, std::vector<uint32_t>& argb) {
    ++sim::OsState().imageDecodes;
    Png png;
    if (width == 0 || height == 0 || !DecodePng(path, png, false)) return false;
    argb.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        // Rounds down, so the source row stays below png.height: 2 rows scaled to 4 are read as 0,
        // 0, 1, 1. The product is taken in 64 bits because the requested height has no upper limit
        // here.
        const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * png.height / height);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * png.width / width);
            argb[static_cast<size_t>(y) * width + x] = png.argb[static_cast<size_t>(sy) * png.width + sx];
        }
    }
    return true;
}

}  // namespace host
