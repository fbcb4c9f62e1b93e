/*
 * Decodes JPEG, GIF and WebP files with TurboJPEG, giflib and libwebp, and the PNG inside an icon
 * with the library's own PNG decoder, as yardsticks for the timings. Each function takes a whole
 * file in memory and returns RGBA pixels, null on failure, together with the deleter that suits
 * their allocator. GIF takes the most steps: giflib pulls its bytes through ReadGif, and Composite
 * then turns the first frame's indices into colours.
 */
#include "FormatBaselines.h"

#include <gif_lib.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstring>

#include "DirectDecoders.h"
#include "XOBByteOrder.h"
#include "XOBIcoFormat.h"
#include "XOBPngDecoder.h"

namespace kyrut_bench {

namespace {

// The read position of one GIF in memory. It does not own the bytes, and offset never passes size,
// so the subtraction in ReadGif cannot wrap.
struct GifInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

int ReadGif(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    // Near the end only what is left is copied: with 100 bytes remaining, a request for 255
    // returns 100 and the next one returns 0.
    const std::size_t count = std::min(std::size_t(length), input->size - input->offset);
    std::memcpy(out, input->data + input->offset, count);
    input->offset += count;
    return int(count);
}

// The first frame's colours as RGBA words: an index past the table opaque
// black, the transparent one clear.
void FramePalette(const ColorMapObject* colours, int transparent, std::uint32_t (&palette)[256]) {
    for (int i = 0; i < 256; ++i) {
        unsigned char rgba[4] = {0, 0, 0, 255};
        if (colours && i < colours->ColorCount) {
            rgba[0] = colours->Colors[i].Red;
            rgba[1] = colours->Colors[i].Green;
            rgba[2] = colours->Colors[i].Blue;
        }
        if (i == transparent) rgba[3] = 0;
        // Copied as bytes, so that red comes first in memory on machines of either byte order.
        std::memcpy(&palette[i], rgba, 4);
    }
}

bool Composite(const GifFileType* gif, Decoded& decoded) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    GraphicsControlBlock control{};
    // Preset because a frame without a graphics control block leaves control as it is; this value
    // matches no index, so every colour stays opaque.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), 0, &control);
    std::uint32_t palette[256];
    FramePalette(desc.ColorMap ? desc.ColorMap : gif->SColorMap, control.TransparentColor, palette);
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    // Zeroed, so whatever the frame does not cover stays transparent.
    decoded.pixels.reset(static_cast<unsigned char*>(
        std::calloc(std::size_t(decoded.width) * std::size_t(decoded.height), 4)));
    if (!decoded.pixels) return false;
    for (int y = 0; y < desc.Height && desc.Top + y < decoded.height; ++y) {
        const GifByteType* indices = frame.RasterBits + std::size_t(y) * std::size_t(desc.Width);
        auto* row = reinterpret_cast<std::uint32_t*>(decoded.pixels.get()) +
                    std::size_t(desc.Top + y) * std::size_t(decoded.width) + desc.Left;
        // The frame may reach past the canvas: at Left 90 and Width 20 on a canvas 100 wide, 10
        // pixels of each row are drawn. The indices still advance by the full Width.
        const int visible = std::min(desc.Width, decoded.width - desc.Left);
        for (int x = 0; x < visible; ++x) row[x] = palette[indices[x]];
    }
    return true;
}

}  // namespace

Decoded DecodeWithTurboJpeg(const CorpusFile& file) {
    struct Handle {
        tjhandle handle = tjInitDecompress();
        ~Handle() { tjDestroy(handle); }
    };
    // Made on a thread's first call and destroyed when the thread ends, so later decodes do not
    // pay for setting it up.
    static thread_local Handle decompressor;
    Decoded decoded;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(decompressor.handle, file.bytes.data(), file.bytes.size(),
                            &decoded.width, &decoded.height, &subsampling, &colourspace) != 0) {
        return decoded;
    }
    decoded.pixels.reset(static_cast<unsigned char*>(
        std::malloc(std::size_t(decoded.width) * std::size_t(decoded.height) * 4)));
    if (decoded.pixels &&
        tjDecompress2(decompressor.handle, file.bytes.data(), file.bytes.size(),
                      decoded.pixels.get(), decoded.width, 0, decoded.height, TJPF_RGBA, 0) != 0) {
        decoded.pixels.reset();
    }
    return decoded;
}

Decoded DecodeWithGiflib(const CorpusFile& file) {
    Decoded decoded;
    GifInput input{file.bytes.data(), file.bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadGif, &error);
    if (!gif) return decoded;
    // The order matters: Composite reads SavedImages[0], which is there only once the slurp has
    // succeeded and counted an image.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || !Composite(gif, decoded)) {
        decoded.pixels.reset();
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// Takes the first entry in directory order whose data is a PNG and passes over the others; an icon
// without one gives null pixels.
Decoded DecodeIcoPngEntry(const CorpusFile& file) {
    const unsigned char* data = file.bytes.data();
    const unsigned count = XOBReadLittleEndian16(data + XOBIcoField::kCount);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = data + kXOBIcoHeaderSize + std::size_t(i) * kXOBIcoEntrySize;
        const std::uint32_t bytes = XOBReadLittleEndian32(entry + XOBIcoField::kBytes);
        const std::uint32_t offset = XOBReadLittleEndian32(entry + XOBIcoField::kOffset);
        if (XOBSniffPng(data + offset, bytes)) return DecodePngBytesWithXob(data + offset, bytes);
    }
    return {};
}

Decoded DecodeWithLibwebp(const CorpusFile& file) {
    Decoded decoded;
    // Assigns a new pointer rather than calling reset(), which would keep std::free as the deleter
    // for memory that libwebp allocated.
    decoded.pixels = {
        WebPDecodeRGBA(file.bytes.data(), file.bytes.size(), &decoded.width, &decoded.height),
        WebPFree};
    return decoded;
}

}  // namespace kyrut_bench
