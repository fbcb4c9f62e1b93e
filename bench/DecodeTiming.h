#ifndef KYRUT_BENCH_DECODE_TIMING_H
#define KYRUT_BENCH_DECODE_TIMING_H

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Decoded.h"

namespace kyrut_bench {

// Each iteration decodes every file of the corpus set once and frees the
// pixels. Before timing, each file's pixels are checked against `reference`
// (within one level: 16-bit channels may be rounded or cut to 8 bits), so
// that no decoder is timed on work it does not do.

// XOBPixelImage::CreateFromFile on the files' paths: reading and decoding,
// as the library loads an image.
void TimeCreateFromFile(benchmark::State& state, const std::string& set, DecodeFunction reference);
// The same on `files`, a selection of the corpus's.
void TimeCreateFromFiles(benchmark::State& state, const std::vector<CorpusFile>& files,
                         DecodeFunction reference);
// XOBPixelImage::CreateFromMemory on each file read whole with read() into a
// buffer allocated for that load: what a caller that reads files itself pays.
void TimeReadAndCreateFromMemory(benchmark::State& state, const std::string& set,
                                 DecodeFunction reference);

// `decode` on the files' bytes, already in memory.
void TimeDecode(benchmark::State& state, const std::string& set, DecodeFunction decode,
                DecodeFunction reference);

// "png/icons" -> "icons": the part of a set's name that benchmark names carry.
std::string GroupOf(const std::string& set);

}  // namespace kyrut_bench

#endif
