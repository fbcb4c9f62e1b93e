#ifndef KYRUT_BENCH_DECODED_H
#define KYRUT_BENCH_DECODED_H

#include <cstdlib>
#include <memory>

#include "Corpus.h"

namespace kyrut_bench {

// RGBA8 pixels, rows top-down, from one of the decoders compared, freed the
// way that decoder wants. Null pixels: the file did not decode.
struct Decoded {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, std::free};
};

// A decoder of a whole file held in memory.
using DecodeFunction = Decoded (*)(const CorpusFile& file);

struct NamedDecoder {
    const char* name;
    DecodeFunction decode;
};

}  // namespace kyrut_bench

#endif
