#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "PngTestFile.h"
#include "PngTestTarget.h"
#include "XOBPngDecoder.h"

namespace {

using png_test::Bytes;

// A w x h RGBA image of one colour, with 8-bit samples or with 16-bit samples
// of the form b * 257, whose 8-bit value is b exactly.
Bytes UniformPng(std::uint32_t width, std::uint32_t height, const unsigned char (&rgba)[4],
                 int bitDepth) {
    Bytes rows;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        for (unsigned char sample : rgba) {
            rows.push_back(sample);
            if (bitDepth == 16) rows.push_back(sample);
        }
    }
    return png_test::SimpleFile(width, height, bitDepth, 6, rows);
}

bool AllPixelsAre(const PngTestTarget& target, const unsigned char (&rgba)[4]) {
    const std::size_t bytes = target.PixelBytes();
    if (bytes == 0 || target.mPixels.size() < bytes) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        if (target.mPixels[i] != rgba[i % 4]) return false;
    }
    return true;
}

// The inflaters are kept for the process, not per thread: threads decoding at
// once, each in both ways (the 8-bit image in one call, the 16-bit one
// streamed), must each get an inflater to itself, and their own pixels.
TEST(PngConcurrentDecode, ThreadsDecodingAtOnceEachGetTheirOwnPixels) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            const unsigned char rgba[4] = {static_cast<unsigned char>(t * 31),
                                           static_cast<unsigned char>(255 - t),
                                           static_cast<unsigned char>(t * 7 + 3), 0xc8};
            const Bytes files[] = {UniformPng(24, 17, rgba, 8), UniformPng(19, 23, rgba, 16)};
            for (int round = 0; round < kRounds; ++round) {
                for (const Bytes& file : files) {
                    PngTestTarget target;
                    const XOBImageLoadError error =
                        XOBDecodePng(file.data(), file.size(), XOBImageLimits(), target);
                    if (error != XOBImageLoadError::kNone || !AllPixelsAre(target, rgba)) {
                        ++failures[t];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
