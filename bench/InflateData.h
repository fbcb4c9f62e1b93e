#ifndef KYRUT_BENCH_INFLATE_DATA_H
#define KYRUT_BENCH_INFLATE_DATA_H

#include <cstddef>
#include <string>
#include <vector>

#include "Corpus.h"
#include "XOBPngChunks.h"

namespace kyrut_bench {

// The image data of one PNG file, as each inflater is handed it: the IDAT
// chunks where they lie in the file, or joined into one zlib stream.
struct ImageData {
    std::vector<unsigned char> file;  // the chunks below point into it
    XOBPngChunks chunks;
    std::vector<unsigned char> stream;  // the IDAT payloads joined
    std::size_t pieceBytes = 0;         // what XOBPngStreamedPieceBytes gives the image
};

// The sets that the inflaters are compared on, by name, made on first use
// and kept for the life of the process (the made ones take a few seconds):
//   icons           the corpus's icons
//   icons16         16-bit RGBA 48 x 48 icons, made from the corpus's
//   large           the corpus's large images
//   split4096       a 4096 x 4096 RGB picture in IDAT chunks of 8 KiB
const std::vector<ImageData>& InflateSet(const std::string& name);
extern const char* const kInflateSets[4];

}  // namespace kyrut_bench

#endif
