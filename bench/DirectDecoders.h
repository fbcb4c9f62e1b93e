#ifndef KYRUT_BENCH_DIRECT_DECODERS_H
#define KYRUT_BENCH_DIRECT_DECODERS_H

#include <vector>

#include "Decoded.h"

namespace kyrut_bench {

// The image library's own decoders, called without XOBPixelImage around them,
// so that the PNG decoders can run side by side in one program whichever of
// them the library was built with.
const std::vector<NamedDecoder>& OurPngDecoders();
Decoded DecodeWithXobBmp(const CorpusFile& file);

}  // namespace kyrut_bench

#endif
