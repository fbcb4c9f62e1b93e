#ifndef KYRUT_BENCH_CORPUS_H
#define KYRUT_BENCH_CORPUS_H

#include <cstddef>
#include <string>
#include <vector>

namespace kyrut_bench {

// One image file of the corpus, read into memory once.
struct CorpusFile {
    std::string path;
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;

    std::size_t DecodedBytes() const { return std::size_t(width) * std::size_t(height) * 4; }
};

// The folder that PrepareCorpus filled; set once, before any set is asked for.
void SetCorpusFolder(const std::string& folder);

// The files of one set of the corpus ("png/icons", "bmp24/large", ...), in
// name order, loaded on first use and kept for the life of the process.
// Throws std::runtime_error for a set that is missing or empty.
const std::vector<CorpusFile>& CorpusSet(const std::string& name);

// The sets that the decoding benchmarks run on.
extern const char* const kPngSets[2];
extern const char* const kBmpSets[6];

}  // namespace kyrut_bench

#endif
