#include <gtest/gtest.h>
#include <malloc.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KYRUtReadFile.h"
#include "WebPTestFiles.h"
#include "XOBLoadErrorDetail.h"
#include "XOBWebPDecoder.h"
#include "XOBWebPLosslessGroups.h"
#include "XOBWebPWorkingMemory.h"

// The heap that libwebp holds at its peak while it decodes, counted from the
// process's allocator: by the sanitizer's hooks in a sanitized build, else by
// this program's own malloc and free, which hand each call on to the C
// library's.
namespace {

bool gCounting = false;
long long gLive = 0;
long long gPeak = 0;

void Count(long long bytes) {
    if (!gCounting) return;
    gLive += bytes;
    if (gLive > gPeak) gPeak = gLive;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (its header is not installed
// with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

void OnMalloc(const volatile void*, std::size_t size) { Count(static_cast<long long>(size)); }
void OnFree(const volatile void* pointer) {
    Count(-static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}
const int kHooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    void* pointer = __libc_malloc(size);
    if (pointer) Count(static_cast<long long>(malloc_usable_size(pointer)));
    return pointer;
}
void* calloc(std::size_t count, std::size_t size) {
    void* pointer = __libc_calloc(count, size);
    if (pointer) Count(static_cast<long long>(malloc_usable_size(pointer)));
    return pointer;
}
void* realloc(void* old, std::size_t size) {
    if (old) Count(-static_cast<long long>(malloc_usable_size(old)));
    void* pointer = __libc_realloc(old, size);
    if (pointer) Count(static_cast<long long>(malloc_usable_size(pointer)));
    return pointer;
}
void free(void* pointer) {
    if (pointer) Count(-static_cast<long long>(malloc_usable_size(pointer)));
    __libc_free(pointer);
}
}
#endif

namespace {

using webp_test::Bytes;
using webp_test::Encode;

// Keeps the pixels out of the count: they are charged apart.
class UncountedTarget final : public XOBDecodeTarget {
public:
    explicit UncountedTarget(const XOBImageLimits& limits) : XOBDecodeTarget(limits) {}
    unsigned char* AllocateBuffer(int, int, std::size_t bytes) override {
        const bool counting = gCounting;
        gCounting = false;
        mPixels.resize(bytes);
        gCounting = counting;
        ++mAllocations;
        return mPixels.data();
    }
    void TrimPixels() noexcept override {}
    void SetResolution(float, float) override {}

    std::vector<unsigned char> mPixels;
    int mAllocations = 0;
};

// Decodes `file` and gives the peak of libwebp's heap, or -1 on failure.
long long PeakBytes(const Bytes& file, const XOBImageLimits& limits, XOBImageLoadError& error) {
    UncountedTarget target(limits);
    gLive = gPeak = 0;
    gCounting = true;
    error = XOBDecodeWebP(file.data(), file.size(), limits, target);
    gCounting = false;
    return gPeak;
}

// What the decoder charges: the bitstream's bound, or for an animation the
// larger of the demuxer's and frame 1's, which are held one after the other.
std::size_t ChargedBytes(const Bytes& file) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) return 0;
    if (!features.has_animation) return XOBWebPWorkingBytes(features, file.data(), file.size());
    // The frames of these files are of the canvas's size.
    WebPData whole = {file.data(), file.size()};
    WebPDemuxer* demuxer = WebPDemux(&whole);
    WebPIterator frame;
    std::size_t frameBytes = 0;
    if (demuxer && WebPDemuxGetFrame(demuxer, 1, &frame)) {
        WebPBitstreamFeatures frameFeatures;
        if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &frameFeatures) ==
            VP8_STATUS_OK) {
            frameBytes =
                XOBWebPWorkingBytes(frameFeatures, frame.fragment.bytes, frame.fragment.size);
        }
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demuxer);
    return std::max(XOBWebPDemuxBytes(file.size()), frameBytes);
}

webp_test::Picture Noise(int width, int height) {
    webp_test::Picture picture = webp_test::ModelPicture(width, height);
    std::uint32_t state = 7;
    for (unsigned char& byte : picture.mRgba) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return picture;
}

// libwebp's peak heap stays within the charge on every kind of file, from
// small to wide, tall and noisy; the figures are printed for the record.
TEST(WebPWorkingMemory, LibwebpStaysWithinTheCharge) {
    const webp_test::Picture model = webp_test::ModelPicture(1000, 700);
    const webp_test::Picture noise = Noise(300, 200);
    std::vector<std::pair<std::string, Bytes>> files = {
        {"lossless 1000 x 700", Encode(model, true)},
        {"lossless noise 300 x 200", Encode(noise, true)},
        {"lossless 4001 x 17", Encode(webp_test::ModelPicture(4001, 17), true)},
        {"lossy 1000 x 700", Encode(model, false)},
        {"lossy noise 300 x 200", Encode(noise, false)},
        {"lossy 4001 x 17", Encode(webp_test::ModelPicture(4001, 17), false)},
        {"lossy 17 x 4001", Encode(webp_test::ModelPicture(17, 4001), false)},
        {"lossless 64 x 64 of 256 groups", webp_test::ManyGroupsLossless(64, 256)},
        {"lossless 256 x 256 of 4096 groups", webp_test::ManyGroupsLossless(256, 4096)},
        // libwebp builds all 901 groups, or, past 1000, only the two named.
        {"lossless 64 x 64 naming groups 0 and 900", webp_test::ManyGroupsLossless(64, 2, 900)},
        {"lossless 64 x 64 naming groups 0 and 65535", webp_test::ManyGroupsLossless(64, 2, 65535)},
        {"animated, lossy frame at an offset",
         webp_test::Animation(1200, 900,
                              {{Encode(model, false), 100, 50},
                               {Encode(webp_test::ModelPicture(8, 8), true), 0, 0}})},
    };
    const std::vector<webp_test::Frame> tinyFrames(
        3000, webp_test::Frame{Encode(webp_test::ModelPicture(2, 2), true), 0, 0});
    files.emplace_back("animated, 3000 frames of 2 x 2", webp_test::Animation(4, 4, tinyFrames));
    for (const char* name : {"photo-lossy", "photo-lossless", "photo-alpha", "photo-animated",
                             "photo-animated-offset"}) {
        files.emplace_back(name, kyrut_test::ReadFile(std::string(KYRUT_TEST_DATA_DIR) + "/webp/" +
                                                      name + ".webp"));
    }
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        XOBImageLoadError error = XOBImageLoadError::kNone;
        const long long peak = PeakBytes(file, XOBImageLimits(), error);
        ASSERT_EQ(error, XOBImageLoadError::kNone) << XOBLoadErrorDetail();
        const std::size_t charged = ChargedBytes(file);
        std::printf("%-40s peak %10lld  charged %10zu\n", name.c_str(), peak, charged);
        EXPECT_LE(peak, static_cast<long long>(charged));
    }
}

// The payload of the first chunk `tag` of a still file, empty when none.
Bytes ChunkPayload(const Bytes& file, const char* tag) {
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::size_t length =
            file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | std::size_t(file[at + 7]) << 24;
        if (std::memcmp(&file[at], tag, 4) == 0) {
            return Bytes(file.begin() + static_cast<long>(at + 8),
                         file.begin() + static_cast<long>(at + 8 + length));
        }
        at += 8 + length + length % 2;
    }
    return {};
}

// The group counter reads as far as the groups every stream the encoder
// writes at every effort: transforms (predictor, cross colour, subtract
// green, a palette of 2, 4, 16 and 256 colours), colour caches and entropy
// images, and alpha planes (compressed losslessly, filtered or not). A stream
// it could not read would be charged as the worst it could be.
TEST(WebPWorkingMemory, GroupCounterReadsEveryEncoderStream) {
    std::vector<std::pair<std::string, webp_test::Picture>> pictures = {
        {"model", webp_test::ModelPicture(257, 129)}, {"noise", Noise(130, 70)}};
    for (int colours : {2, 4, 16, 256}) {
        webp_test::Picture palette = webp_test::ModelPicture(150, 90);
        for (std::size_t i = 0; i < palette.mRgba.size(); i += 4) {
            const auto index = static_cast<unsigned char>((i / 4 * 7 + i / 600) % colours);
            for (int c = 0; c < 4; ++c)
                palette.mRgba[i + c] = static_cast<unsigned char>(index * (c + 3));
        }
        pictures.emplace_back(std::to_string(colours) + " colours", palette);
    }
    for (const auto& [name, picture] : pictures) {
        for (int level : {0, 3, 6, 9}) {
            SCOPED_TRACE(name + ", level " + std::to_string(level));
            const Bytes lossless = ChunkPayload(Encode(picture, true, 0, level), "VP8L");
            ASSERT_GT(lossless.size(), 5u);
            XOBWebPLosslessGroups groups;
            EXPECT_TRUE(XOBCountWebPLosslessGroups(lossless.data() + 5, lossless.size() - 5,
                                                   picture.mWidth, picture.mHeight, groups));
        }
        SCOPED_TRACE(name + ", alpha");
        const Bytes alpha = ChunkPayload(Encode(picture, false), "ALPH");
        ASSERT_GT(alpha.size(), 1u);
        XOBWebPLosslessGroups groups;
        EXPECT_TRUE(XOBCountWebPLosslessGroups(alpha.data() + 1, alpha.size() - 1, picture.mWidth,
                                               picture.mHeight, groups));
    }
    XOBWebPLosslessGroups groups;
    const Bytes many = webp_test::ManyGroupsLossless(64, 256);
    ASSERT_TRUE(XOBCountWebPLosslessGroups(many.data() + 25, many.size() - 25, 64, 64, groups));
    EXPECT_EQ(groups.mGroups, 256u);
}

// A refusal over the limits comes before libwebp allocates anything.
TEST(WebPWorkingMemory, RefusalsAllocateNothing) {
    XOBImageLimits small;
    small.mMaxSide = 100;
    XOBImageLoadError error = XOBImageLoadError::kNone;
    EXPECT_EQ(PeakBytes(Encode(webp_test::ModelPicture(120, 8), false), small, error), 0);
    EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
    XOBImageLimits fewBytes;
    fewBytes.mMaxDecodedBytes = 64 * 64 * 4;
    EXPECT_EQ(PeakBytes(webp_test::ManyGroupsLossless(64, 256), fewBytes, error), 0);
    EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
}

}  // namespace
