#ifndef KYRUT_BENCH_DIRECT_DECODERS_H
#define KYRUT_BENCH_DIRECT_DECODERS_H

#include <cstddef>
#include <vector>

#include "Decoded.h"

namespace kyrut_bench {

// The image library's own decoders, called without XOBPixelImage around them,
// so that the PNG decoders can run side by side in one program whichever of
// them the library was built with.
const std::vector<NamedDecoder>& OurPngDecoders();
Decoded DecodeWithXobBmp(const CorpusFile& file);
Decoded DecodeWithXobJpeg(const CorpusFile& file);
Decoded DecodeWithXobGif(const CorpusFile& file);
Decoded DecodeWithXobIco(const CorpusFile& file);
Decoded DecodeWithXobWebP(const CorpusFile& file);
// The PNG decoder on a PNG file within other bytes (an icon's entry).
Decoded DecodePngBytesWithXob(const unsigned char* data, std::size_t size);

}  // namespace kyrut_bench

#endif
