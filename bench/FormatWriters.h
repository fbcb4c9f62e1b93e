#ifndef KYRUT_BENCH_FORMAT_WRITERS_H
#define KYRUT_BENCH_FORMAT_WRITERS_H

#include <string>
#include <vector>

#include "CorpusImages.h"

namespace kyrut_bench {

// The JPEG variants of the corpus, as cameras and programs save photographs.
enum class JpegVariant { kBaseline420, kProgressive420, kBaseline444 };

// Writes `image`, blended over white, with TurboJPEG's compressor at quality 90.
void WriteJpeg(const std::string& path, const RgbaImage& image, JpegVariant variant);

// Writes `image` with giflib as a one-frame GIF89a: its colours quantised by
// giflib to 255, the 256th the transparent index of pixels of alpha below 128.
void WriteGif(const std::string& path, const RgbaImage& image);

// Writes an icon file as icon editors save one: 16, 32 and 48-pixel 32-bit
// bitmaps scaled from `image`, then `png` (the PNG file of `image`, 256
// pixels a side) as the largest entry, which a decoder picks.
void WriteIco(const std::string& path, const RgbaImage& image,
              const std::vector<unsigned char>& png);

// Writes `image` with libwebp's encoder: lossy at quality 80, or lossless.
void WriteWebp(const std::string& path, const RgbaImage& image, bool lossless);

}  // namespace kyrut_bench

#endif
