#ifndef KYRUT_BENCH_BMP_WRITER_H
#define KYRUT_BENCH_BMP_WRITER_H

#include <string>

#include "CorpusImages.h"

namespace kyrut_bench {

// Writes `image` as a bottom-up BMP of 8, 24 or 32 bits a pixel, the kinds
// that programs commonly save: 8 bits with a fixed 3-3-2 palette and 24 bits
// with a 40-byte header, both opaque (blended over white); 32 bits with a
// 108-byte header whose bit fields keep the alpha.
void WriteBmp(const std::string& path, const RgbaImage& image, int bitsPerPixel);

}  // namespace kyrut_bench

#endif
