#ifndef KYRUT_BENCH_BASELINES_H
#define KYRUT_BENCH_BASELINES_H

#include <vector>

#include "Decoded.h"

namespace kyrut_bench {

// The packaged decoders that ours are measured against, each used the way an
// application typically uses it, decoding from memory to RGBA8.
Decoded DecodeWithLibpng(const CorpusFile& file);  // the low-level API
Decoded DecodeWithStb(const CorpusFile& file);     // PNG and BMP
Decoded DecodeWithSpng(const CorpusFile& file);

// The zlib stream of a PNG file: its IDAT payloads joined, which is all that
// inflating the image data reads.
std::vector<unsigned char> ZlibStreamOf(const CorpusFile& png);

}  // namespace kyrut_bench

#endif
