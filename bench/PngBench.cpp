/*
 * Registers the PNG benchmarks and holds one of them, the inflate-only floor that the decoders can
 * be compared with. For each set of files, RegisterPngBenchmarks adds a run that loads from files,
 * our own decoders, three baseline libraries and the floor, with names ending in the same group so
 * that the results line up. Registration only records a function and its arguments; the timing
 * happens when the benchmark library runs it.
 */
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Baselines.h"
#include "Benchmarks.h"
#include "Corpus.h"
#include "DecodeTiming.h"
#include "DirectDecoders.h"

namespace kyrut_bench {

namespace {

// The floor of any PNG decoder: inflating the image data alone, from streams
// gathered beforehand into a buffer allocated beforehand, with no unfiltering,
// no conversion and no allocation.
void TimeInflateFloor(benchmark::State& state, const std::string& set) {
    const std::vector<CorpusFile>& files = CorpusSet(set);
    std::vector<std::vector<unsigned char>> streams;
    std::size_t capacity = 0;
    for (const CorpusFile& file : files) {
        streams.push_back(ZlibStreamOf(file));
        // Enough for 16-bit RGBA with Adam7's extra filter bytes.
        capacity = std::max(capacity, 2 * file.DecodedBytes() + 4 * std::size_t(file.height) + 64);
    }
    std::vector<unsigned char> out(capacity);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<std::size_t> sizes(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // This untimed pass checks that the streams inflate and records their exact sizes. The
        // timed loop passes those as the output size, so it needs no size reported back.
        if (libdeflate_zlib_decompress(inflater, streams[i].data(), streams[i].size(), out.data(),
                                       out.size(), &sizes[i]) != LIBDEFLATE_SUCCESS) {
            // An error set before the timed loop makes that loop run no iterations, so sizes still
            // at zero are not used. The break leaves only this loop, and the inflater is still
            // freed below.
            state.SkipWithError(("cannot inflate " + files[i].path).c_str());
            break;
        }
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            libdeflate_zlib_decompress(inflater, streams[i].data(), streams[i].size(), out.data(),
                                       sizes[i], nullptr);
            benchmark::ClobberMemory();
        }
    }
    libdeflate_free_decompressor(inflater);
    // One iteration inflates the whole set, so the items are files: 10 iterations over 30 files
    // count as 300.
    state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
}

}  // namespace

void RegisterPngBenchmarks() {
    const NamedDecoder baselines[] = {
        {"libpng", DecodeWithLibpng},
        {"stb_image", DecodeWithStb},
        {"libspng", DecodeWithSpng},
    };
    for (const char* set : kPngSets) {
        const std::string group = GroupOf(set);
        benchmark::RegisterBenchmark(("PNG/CreateFromFile/" + group).c_str(), TimeCreateFromFile,
                                     std::string(set), DecodeWithLibpng);
        for (const NamedDecoder& decoder : OurPngDecoders()) {
            benchmark::RegisterBenchmark(("PNG/" + std::string(decoder.name) + "/" + group).c_str(),
                                         TimeDecode, std::string(set), decoder.decode,
                                         DecodeWithLibpng);
        }
        for (const NamedDecoder& baseline : baselines) {
            benchmark::RegisterBenchmark(
                ("PNG/" + std::string(baseline.name) + "/" + group).c_str(), TimeDecode,
                std::string(set), baseline.decode, DecodeWithLibpng);
        }
        benchmark::RegisterBenchmark(("PNG/inflate-floor/" + group).c_str(), TimeInflateFloor,
                                     std::string(set));
    }
}

}  // namespace kyrut_bench
