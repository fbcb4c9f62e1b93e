/*
 * Encodes one RGBA image as a JPEG, GIF, ICO or WebP file. The JPEG, ICO and WebP writers build
 * the whole file in memory and hand it to a shared byte writer, while giflib writes the GIF to its
 * path itself, after the pixels have been reduced to palette indices. A failure that a writer
 * detects is thrown as std::runtime_error.
 */
#include "FormatWriters.h"

#include <gif_lib.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <fstream>
#include <stdexcept>

#include "KYRUtIcoWriter.h"

namespace kyrut_bench {

namespace {

void WriteBytes(const std::string& path, const unsigned char* bytes, std::size_t size) {
    std::ofstream stream(path, std::ios::binary);
    // A stream that failed to open stays failed through write(), so the one check below covers
    // both steps.
    stream.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    if (!stream) throw std::runtime_error("cannot write " + path);
}

// The last slot of a 256-colour map. The quantiser is offered 255 colours, so it hands out indices
// 0 to 254 and this one stays free.
constexpr int kGifTransparentIndex = 255;

// giflib's quantiser over the colour planes of `image`, transparent pixels
// taken out afterwards.
std::vector<GifByteType> Quantise(const RgbaImage& image, std::vector<GifColorType>& colours) {
    // Widened before multiplying, so the product is not computed in int.
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = image.pixels[i * 4];
        green[i] = image.pixels[i * 4 + 1];
        blue[i] = image.pixels[i * 4 + 2];
    }
    // All 256 entries exist although at most 255 are quantised: GifMakeMapObject accepts only a
    // power of two.
    colours.assign(256, GifColorType{0, 0, 0});
    // In and out: the most colours allowed on entry, the number found on return.
    int size = kGifTransparentIndex;
    if (GifQuantizeBuffer(unsigned(image.width), unsigned(image.height), &size, red.data(),
                          green.data(), blue.data(), indices.data(), colours.data()) != GIF_OK) {
        throw std::runtime_error("giflib cannot quantise the image");
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Alpha 127 becomes transparent and 128 keeps its colour. The hidden pixels' colours have
        // still taken part in the quantising above.
        if (image.pixels[i * 4 + 3] < 128) indices[i] = kGifTransparentIndex;
    }
    return indices;
}

}  // namespace

void WriteJpeg(const std::string& path, const RgbaImage& image, JpegVariant variant) {
    // JPEG stores no alpha, so the blending has to come before compression.
    const RgbaImage opaque = OverWhite(image);
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int sampling = variant == JpegVariant::kBaseline444 ? TJSAMP_444 : TJSAMP_420;
    const int flags = variant == JpegVariant::kProgressive420 ? TJFLAG_PROGRESSIVE : 0;
    // A pitch of 0 means tightly packed rows. With `out` null, TurboJPEG allocates the buffer
    // itself, which is why tjFree releases it.
    const int result = tjCompress2(compressor, opaque.pixels.data(), opaque.width, 0, opaque.height,
                                   TJPF_RGBA, &out, &size, sampling, 90, flags);
    // The buffer does not belong to the handle, so it can still be written out after this.
    tjDestroy(compressor);
    if (result != 0) {
        tjFree(out);
        throw std::runtime_error("TurboJPEG cannot compress " + path);
    }
    WriteBytes(path, out, size);
    tjFree(out);
}

void WriteGif(const std::string& path, const RgbaImage& image) {
    std::vector<GifColorType> colours;
    const std::vector<GifByteType> indices = Quantise(image, colours);
    int error = 0;
    // The false lets giflib overwrite an existing file.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) throw std::runtime_error("giflib cannot open " + path);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    GraphicsControlBlock control{};
    control.TransparentColor = kGifTransparentIndex;
    GifByteType extension[4];
    const std::size_t extensionBytes = EGifGCBToExtension(&control, extension);
    // Must come before the screen descriptor, because giflib writes the version header along with
    // it.
    EGifSetGifVersion(gif, true);
    // The chain stops at the first failure. Its order is the file's order: the control extension
    // applies to the image that follows it, and the null map makes that image use the global
    // colours.
    bool ok =
        map && EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extensionBytes), extension) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height; ++y) {
        ok = EGifPutLine(gif, const_cast<GifByteType*>(&indices[std::size_t(y) * image.width]),
                         image.width) == GIF_OK;
    }
    // Closing comes first in the expression so that it also happens after a failed write; `ok &&`
    // in front would skip it.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // giflib copied the map for the screen descriptor, so this one is still ours to free.
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib cannot write " + path);
}

void WriteIco(const std::string& path, const RgbaImage& image,
              const std::vector<unsigned char>& png) {
    kyrut_test::IcoFile icon;
    for (int side : {16, 32, 48}) {
        const RgbaImage scaled = Scaled(image, side, side);
        kyrut_test::BmpFile bitmap;
        bitmap.width = side;
        bitmap.height = 2 * side;  // the colour rows, then the mask's
        bitmap.bitCount = 32;
        // Bitmap rows run from the bottom up, with each pixel as blue, green, red, alpha. The mask
        // rows appended afterwards are padded to 4 bytes: side 48 takes (48 + 31) / 32 * 4 = 8
        // bytes a row, 384 in all.
        for (int y = side - 1; y >= 0; --y) {
            for (int x = 0; x < side; ++x) {
                const unsigned char* pixel = scaled.At(x, y);
                bitmap.pixels.insert(bitmap.pixels.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
            }
        }
        // The mask marks nothing: the alpha channel says what shows.
        bitmap.pixels.resize(bitmap.pixels.size() + std::size_t(side) * ((side + 31) / 32 * 4), 0);
        kyrut_test::IcoEntry entry;
        entry.image = kyrut_test::IconBitmap(bitmap);
        entry.width = std::uint32_t(side);
        entry.height = std::uint32_t(side);
        entry.bitCount = 32;
        icon.entries.push_back(entry);
    }
    kyrut_test::IcoEntry largest;
    // The PNG bytes go in as given; their size is not checked here.
    largest.image = png;
    largest.bitCount = 32;  // width and height 0: 256
    icon.entries.push_back(largest);
    const std::vector<unsigned char> out = kyrut_test::WriteIco(icon);
    WriteBytes(path, out.data(), out.size());
}

void WriteWebp(const std::string& path, const RgbaImage& image, bool lossless) {
    std::uint8_t* out = nullptr;
    const int stride = image.width * 4;
    // Both encoders allocate `out` and return its size, 0 meaning failure. Alpha is kept, unlike
    // in the JPEG.
    const std::size_t size =
        lossless
            ? WebPEncodeLosslessRGBA(image.pixels.data(), image.width, image.height, stride, &out)
            : WebPEncodeRGBA(image.pixels.data(), image.width, image.height, stride, 80, &out);
    if (size == 0) throw std::runtime_error("libwebp cannot encode " + path);
    WriteBytes(path, out, size);
    WebPFree(out);
}

}  // namespace kyrut_bench
