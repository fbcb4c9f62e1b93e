#ifndef WEBP_TEST_FILES_H
#define WEBP_TEST_FILES_H

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

// WebP files written by the packaged libwebp's encoder and muxer from model
// pixels, so that a test knows what a file holds without decoding it.
namespace webp_test {

using Bytes = std::vector<unsigned char>;

struct Picture {
    int mWidth = 0;
    int mHeight = 0;
    Bytes mRgba;  // straight alpha, rows top-down
};

// Every pixel different, alpha running through 0 to 255 with colour kept
// under it, so that a lost, swapped or premultiplied channel shows.
inline Picture ModelPicture(int width, int height) {
    Picture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &picture.mRgba[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 13 + y);
            p[1] = static_cast<unsigned char>(y * 7 + 40);
            p[2] = static_cast<unsigned char>((x ^ y) * 5);
            p[3] = static_cast<unsigned char>(x * 29 + y * 17);
        }
    }
    return picture;
}

// A picture of one colour, opaque unless `alpha` says otherwise.
inline Picture FlatPicture(int width, int height, const unsigned char (&rgb)[3],
                           unsigned char alpha = 255) {
    Picture picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        picture.mRgba.insert(picture.mRgba.end(), {rgb[0], rgb[1], rgb[2], alpha});
    }
    return picture;
}

// Lossless, or lossy at `quality` with its alpha compressed losslessly. RGB
// under transparent pixels is kept as it is (exact).
// A lossless `level` from 0 (fastest) to 9 (smallest) takes libwebp's
// preset of that level.
inline Bytes Encode(const Picture& picture, bool lossless, float quality = 90, int level = -1) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) throw std::runtime_error("WebPConfigInit");
    if (level >= 0 && !WebPConfigLosslessPreset(&config, level)) {
        throw std::runtime_error("WebPConfigLosslessPreset");
    }
    config.lossless = lossless ? 1 : 0;
    if (level < 0) config.quality = quality;
    config.exact = 1;
    config.alpha_compression = 1;
    config.alpha_quality = 100;
    WebPPicture input;
    if (!WebPPictureInit(&input)) throw std::runtime_error("WebPPictureInit");
    input.use_argb = 1;
    input.width = picture.mWidth;
    input.height = picture.mHeight;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    input.writer = WebPMemoryWrite;
    input.custom_ptr = &writer;
    const bool ok = WebPPictureImportRGBA(&input, picture.mRgba.data(), picture.mWidth * 4) &&
                    WebPEncode(&config, &input);
    WebPPictureFree(&input);
    Bytes file(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!ok) throw std::runtime_error("WebPEncode");
    return file;
}

struct Frame {
    Bytes mStill;   // a still WebP file: its bitstream becomes the frame's
    int mLeft = 0;  // even, as ANMF stores offsets halved
    int mTop = 0;
};

// An animation of `frames` on a canvas, with an opaque red background colour
// that a reader must not paint.
inline Bytes Animation(int canvasWidth, int canvasHeight, const std::vector<Frame>& frames) {
    WebPMux* mux = WebPMuxNew();
    bool ok = mux && WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK;
    WebPMuxAnimParams params = {0xffff0000u, 0};
    ok = ok && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
    for (const Frame& frame : frames) {
        WebPMuxFrameInfo info = {};
        info.bitstream = {frame.mStill.data(), frame.mStill.size()};
        info.x_offset = frame.mLeft;
        info.y_offset = frame.mTop;
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_BACKGROUND;
        info.blend_method = WEBP_MUX_BLEND;
        ok = ok && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
    }
    WebPData assembled = {nullptr, 0};
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    Bytes file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    if (!ok) throw std::runtime_error("WebPMux");
    return file;
}

inline void PutUint32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Bits from the low bit of each byte up, as VP8L packs them.
class BitWriter {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    // A prefix code's bits, first bit first.
    void PutCode(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    const Bytes& Data() const { return mBytes; }

private:
    void Bit(std::uint32_t bit) {
        if (mBits % 8 == 0) mBytes.push_back(0);
        mBytes.back() |= static_cast<unsigned char>(bit << (mBits % 8));
        ++mBits;
    }
    Bytes mBytes;
    std::size_t mBits = 0;
};

// A lossless side x side image (side a multiple of 4) whose entropy image, of
// 4 x 4 blocks, names `groups` Huffman groups one after the other, `stride`
// apart (0, stride, 2 * stride, ...), with the codes of every group up to the
// last named: a small file for which libwebp builds up to that many groups'
// tables, about 12 KiB each. Every pixel decodes to transparent black.
inline Bytes ManyGroupsLossless(int side, int groups, int stride = 1) {
    BitWriter bits;
    bits.Put(0x2f, 8);
    bits.Put(static_cast<std::uint32_t>(side - 1), 14);
    bits.Put(static_cast<std::uint32_t>(side - 1), 14);
    bits.Put(0, 4);                          // no alpha hint, version 0
    bits.Put(0, 2);                          // no transform, no colour cache
    bits.Put(1, 1);                          // an entropy image,
    bits.Put(0, 3);                          // of 4 x 4 blocks,
    bits.Put(0, 1);                          // without a colour cache
    auto eightBitCode = [&](int alphabet) {  // symbols 0 to 255 of 8 bits each
        bits.Put(0, 1);
        bits.Put(12 - 4, 4);  // code length codes for 17, 18, 0, 1, ..., 5, 16, 6, 7, 8
        for (int symbol : {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8}) {
            bits.Put(symbol == 0 || symbol == 8 ? 1 : 0, 3);
        }
        bits.Put(0, 1);  // lengths for the whole alphabet
        for (int i = 0; i < alphabet; ++i) bits.Put(i < 256 ? 1 : 0, 1);  // 1: length 8
    };
    auto oneSymbol = [&] { bits.Put(0b0001, 4); };  // simple code of symbol 0
    eightBitCode(280);                              // green
    eightBitCode(256);                              // red
    oneSymbol();                                    // blue
    oneSymbol();                                    // alpha
    oneSymbol();                                    // distance
    const int blocks = (side / 4) * (side / 4);
    for (int i = 0; i < blocks; ++i) {
        const int group = i % groups * stride;
        bits.PutCode(static_cast<std::uint32_t>(group & 0xff), 8);
        bits.PutCode(static_cast<std::uint32_t>(group >> 8), 8);
    }
    for (int i = 0; i < ((groups - 1) * stride + 1) * 5; ++i) oneSymbol();  // no pixel bits
    const Bytes& stream = bits.Data();
    Bytes file(20 + stream.size() + stream.size() % 2, 0);
    std::memcpy(file.data(), "RIFF", 4);
    std::memcpy(file.data() + 8, "WEBPVP8L", 8);
    std::copy(stream.begin(), stream.end(), file.begin() + 20);
    PutUint32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    PutUint32(file, 16, static_cast<std::uint32_t>(stream.size()));
    return file;
}

}  // namespace webp_test

#endif
