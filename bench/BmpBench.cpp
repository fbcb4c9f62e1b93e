#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Baselines.h"
#include "Benchmarks.h"
#include "Corpus.h"
#include "DecodeTiming.h"
#include "DirectDecoders.h"

namespace kyrut_bench {

namespace {

// The floor of any BMP decoder: copying the decoded size of each file, w * h * 4
// bytes, between buffers allocated beforehand.
void TimeCopyFloor(benchmark::State& state, const std::string& set) {
    const std::vector<CorpusFile>& files = CorpusSet(set);
    std::size_t capacity = 0;
    for (const CorpusFile& file : files) capacity = std::max(capacity, file.DecodedBytes());
    std::vector<unsigned char> from(capacity, 0x5a);
    std::vector<unsigned char> to(capacity);
    for (auto _ : state) {
        for (const CorpusFile& file : files) {
            std::memcpy(to.data(), from.data(), file.DecodedBytes());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
}

}  // namespace

void RegisterBmpBenchmarks() {
    for (const char* set : kBmpSets) {
        // "bmp24/large" -> "BMP/<who>/24/large"
        const std::string suffix = std::string(set).substr(3);
        benchmark::RegisterBenchmark(("BMP/CreateFromFile/" + suffix).c_str(), TimeCreateFromFile,
                                     std::string(set), DecodeWithStb);
        benchmark::RegisterBenchmark(("BMP/XOBDecodeBmp/" + suffix).c_str(), TimeDecode,
                                     std::string(set), DecodeWithXobBmp, DecodeWithStb);
        benchmark::RegisterBenchmark(("BMP/stb_image/" + suffix).c_str(), TimeDecode,
                                     std::string(set), DecodeWithStb, DecodeWithStb);
        benchmark::RegisterBenchmark(("BMP/copy-floor/" + suffix).c_str(), TimeCopyFloor,
                                     std::string(set));
        // What loading a large file from the file is held to: the caller's own
        // read, then decoding from memory.
        if (GroupOf(set) == "large") {
            benchmark::RegisterBenchmark(("BMP/read-then-CreateFromMemory/" + suffix).c_str(),
                                         TimeReadAndCreateFromMemory, std::string(set),
                                         DecodeWithStb);
        }
    }
}

}  // namespace kyrut_bench
