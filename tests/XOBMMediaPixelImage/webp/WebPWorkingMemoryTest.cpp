#include <gtest/gtest.h>
#include <malloc.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PixelTestFiles.h"
#include "WebPTestFiles.h"
#include "XOBLoadErrorDetail.h"
#include "XOBWebPDecoder.h"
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
    if (!features.has_animation) return XOBWebPWorkingBytes(features, file.size());
    // Frame 1 is at most the canvas, its bitstream at most the file.
    return std::max(XOBWebPDemuxBytes(file.size()), XOBWebPWorkingBytes(features, file.size()));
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
        {"animated, lossy frame at an offset",
         webp_test::Animation(1200, 900,
                              {{Encode(model, false), 100, 50},
                               {Encode(webp_test::ModelPicture(8, 8), true), 0, 0}})},
    };
    for (const char* name : {"photo-lossy", "photo-lossless", "photo-alpha", "photo-animated",
                             "photo-animated-offset"}) {
        files.emplace_back(
            name, pixel_test::ReadBytes(std::string(KYRUT_WEBP_DATA_DIR) + "/" + name + ".webp"));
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

// A refusal over the limits comes before libwebp allocates anything.
TEST(WebPWorkingMemory, RefusalsAllocateNothing) {
    XOBImageLimits small;
    small.mMaxSide = 100;
    XOBImageLoadError error = XOBImageLoadError::kNone;
    EXPECT_EQ(PeakBytes(Encode(webp_test::ModelPicture(120, 8), false), small, error), 0);
    EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
    XOBImageLimits fewBytes;
    fewBytes.mMaxDecodedBytes = 300 * 200 * 4;
    EXPECT_EQ(PeakBytes(Encode(Noise(300, 200), true), fewBytes, error), 0);
    EXPECT_EQ(error, XOBImageLoadError::kOverLimits);
}

}  // namespace
