/*
 * Runs the image library's decoders straight on bytes in memory and returns their pixels as
 * Decoded values. Each call goes through DecodeBytes, which gives the decoder a MallocTarget; the
 * decoder asks that target for its buffer, and the target stores buffer and size in the Decoded
 * being returned. The limits are those XOBPixelImage has at the time of the call.
 */
#include "DirectDecoders.h"

#include "XOBBmpDecoder.h"
#include "XOBGifDecoder.h"
#include "XOBIcoDecoder.h"
#include "XOBImageDecoder.h"
#include "XOBJpegDecoder.h"
#include "XOBPixelImage.h"
#include "XOBPngDecoder.h"
#include "XOBPngOracleDecoder.h"
#include "XOBWebPDecoder.h"

namespace kyrut_bench {

namespace {

// Hands the decoder a malloc'ed buffer, as the baselines' own buffers are.
class MallocTarget final : public XOBDecodeTarget {
public:
    MallocTarget(Decoded& decoded, const XOBImageLimits& limits)
        : XOBDecodeTarget(limits), mDecoded(decoded) {}

    // The size is kept because PixelBytes() works out the trimmed length from it. When malloc
    // fails, the decoder is handed null.
    unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) override {
        mDecoded.width = width;
        mDecoded.height = height;
        mDecoded.pixels.reset(static_cast<unsigned char*>(std::malloc(bytes)));
        return mDecoded.pixels.get();
    }
    // As XOBPixelImage's own target does: realloc, keeping the block on failure.
    void TrimPixels() noexcept override {
        if (void* trimmed = std::realloc(mDecoded.pixels.get(), PixelBytes())) {
            (void)mDecoded.pixels.release();
            // The old pointer was released first because realloc has already dealt with that
            // block; reset() would otherwise free it a second time.
            mDecoded.pixels.reset(static_cast<unsigned char*>(trimmed));
        }
    }
    void SetResolution(float, float) override {}

private:
    std::size_t PixelBytes() const {
        return std::size_t(mDecoded.width) * std::size_t(mDecoded.height) * 4;
    }

    Decoded& mDecoded;
};

Decoded DecodeBytes(XOBDecodeFunction decode, const unsigned char* data, std::size_t size) {
    Decoded decoded;
    const XOBImageLimits limits = XOBPixelImage::GetLimits();
    MallocTarget target(decoded, limits);
    // A decoder may fail after it has asked for its buffer, so the pixels are dropped here: null
    // pixels are how callers see a failure.
    if (decode(data, size, limits, target) != XOBImageLoadError::kNone) decoded.pixels.reset();
    return decoded;
}

// The decoder is a template argument, so each instantiation is a plain function of the file alone
// and fits DecodeFunction.
template <XOBDecodeFunction decode>
Decoded DecodeDirectly(const CorpusFile& file) {
    return DecodeBytes(decode, file.bytes.data(), file.bytes.size());
}

}  // namespace

const std::vector<NamedDecoder>& OurPngDecoders() {
    static const std::vector<NamedDecoder> decoders = {
        {"XOBDecodePngOracle", &DecodeDirectly<XOBDecodePngOracle>},
        {"XOBDecodePng", &DecodeDirectly<XOBDecodePng>},
    };
    return decoders;
}

Decoded DecodeWithXobBmp(const CorpusFile& file) { return DecodeDirectly<XOBDecodeBmp>(file); }
Decoded DecodeWithXobJpeg(const CorpusFile& file) { return DecodeDirectly<XOBDecodeJpeg>(file); }
Decoded DecodeWithXobGif(const CorpusFile& file) { return DecodeDirectly<XOBDecodeGif>(file); }
Decoded DecodeWithXobIco(const CorpusFile& file) { return DecodeDirectly<XOBDecodeIco>(file); }
Decoded DecodeWithXobWebP(const CorpusFile& file) { return DecodeDirectly<XOBDecodeWebP>(file); }

Decoded DecodePngBytesWithXob(const unsigned char* data, std::size_t size) {
    return DecodeBytes(XOBDecodePng, data, size);
}

}  // namespace kyrut_bench
