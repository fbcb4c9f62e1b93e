#ifndef WEBP_TEST_FILES_H
#define WEBP_TEST_FILES_H

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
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
inline Bytes Encode(const Picture& picture, bool lossless, float quality = 90) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) throw std::runtime_error("WebPConfigInit");
    config.lossless = lossless ? 1 : 0;
    config.quality = quality;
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

}  // namespace webp_test

#endif
