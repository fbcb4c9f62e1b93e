#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Baselines.h"
#include "Benchmarks.h"
#include "CacheData.h"
#include "Corpus.h"
#include "DirectDecoders.h"
#include "KYRUtHeapWatch.h"
#include "KYRUtImageUtils.h"
#include "XOBPixelImage.h"

// Heap use, reported as counters; the times of these runs mean nothing.

namespace kyrut_bench {

namespace {

// The heap that `count` entries keep, once the caller's own names are gone:
// each entry's share of the container and its own copy of the key.
void MeasureCacheEntry(benchmark::State& state) {
    const std::size_t count = std::size_t(state.range(0));
    const ImageSet images(count);
    const std::vector<std::string> names = IconPathNames(count);
    long long bytes = 0;
    for (auto _ : state) {
        {
            const KYRUtHeapWatch watch;
            for (std::size_t i = 0; i < count; ++i) {
                KYRUtImageUtils::StoreImage(images[i], XOBUnicodeString(names[i].c_str()));
            }
            bytes = watch.Growth();
        }
        KYRUtImageUtils::ClearImageCache();
    }
    state.counters["bytes_per_entry"] = double(bytes) / double(count);
}

void MeasureMapEntry(benchmark::State& state) {
    const std::size_t count = std::size_t(state.range(0));
    const ImageSet images(count);
    const std::vector<std::string> names = IconPathNames(count);
    long long bytes = 0;
    for (auto _ : state) {
        std::map<std::string, XOBPixelImage*> map;
        {
            const KYRUtHeapWatch watch;
            for (std::size_t i = 0; i < count; ++i) {
                if (map.emplace(names[i], images[i]).second) images[i]->AddRef();
            }
            bytes = watch.Growth();
        }
        for (auto& entry : map) entry.second->Release();
    }
    state.counters["bytes_per_entry"] = double(bytes) / double(count);
}

// The highest of one measure over a set's files, and the file it came from.
struct Highest {
    double value = 0;
    std::string file;

    void Add(double measured, const std::string& path) {
        if (measured <= value) return;
        value = measured;
        file = path.substr(path.rfind('/') + 1);
    }
};

// The worst files of a set: the peak heap while decoding, against the bound
// that a decode keeps to, 1.25 x (decoded size + file size) + 256 KiB
// ("peak_bound", within it at most 1), and against the decoded size plus the
// file's size alone ("peak_ratio"); and for images that the library keeps,
// the bytes held besides the w * h * 4 pixels. The allocator's rounding of the
// pixel buffer (up to a page for a large one) is the allocator's, not the
// image's. The label names the worst file of each peak, "BOUND ; RATIO".
struct Worst {
    static constexpr double kPeakScale = 1.25;
    static constexpr double kPeakAllowance = 256 << 10;

    Highest peakBound;
    Highest peakRatio;
    long long overhead = 0;

    void Report(benchmark::State& state, bool withOverhead) const {
        state.counters["peak_bound"] = peakBound.value;
        state.counters["peak_ratio"] = peakRatio.value;
        if (withOverhead) state.counters["image_overhead_bytes"] = double(overhead);
        state.SetLabel(peakBound.file + " ; " + peakRatio.file);
    }
    // Takes counts already read from the watch, since it allocates itself.
    void Add(const CorpusFile& file, long long peak, long long held) {
        const double bytes = double(file.DecodedBytes() + file.bytes.size());
        peakBound.Add(double(peak) / (kPeakScale * bytes + kPeakAllowance), file.path);
        peakRatio.Add(double(peak) / bytes, file.path);
        overhead = std::max(overhead, held);
    }
};

// Each file of a set is decoded once before anything is counted: what a
// decoder makes once per process or thread (limits, error state, the reused
// inflaters, one for whole images and one for images inflated in pieces) is
// no single image's cost.
void MeasureCreateFromFile(benchmark::State& state, const std::string& set) {
    const std::vector<CorpusFile>& files = CorpusSet(set);
    std::vector<XOBString> paths;
    for (const CorpusFile& file : files) paths.emplace_back(file.path.c_str());
    const auto load = [](const XOBString& path) {
        return XOBPixelImage::CreateFromFile(path, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    };
    for (const XOBString& path : paths) {
        if (XOBPixelImage* image = load(path)) image->Release();
    }
    Worst worst;
    for (auto _ : state) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const KYRUtHeapWatch watch;
            XOBPixelImage* image = load(paths[i]);
            if (!image) {
                state.SkipWithError(("cannot load " + files[i].path).c_str());
                return;
            }
            const long long peak = watch.Peak();
            const long long held = watch.Growth() - KYRUtHeapWatch::BlockBytes(image->GetPixels());
            image->Release();
            worst.Add(files[i], peak, held);
        }
    }
    worst.Report(state, true);
}

void MeasureDecoder(benchmark::State& state, const std::string& set, DecodeFunction decode) {
    const std::vector<CorpusFile>& files = CorpusSet(set);
    for (const CorpusFile& file : files) decode(file);
    Worst worst;
    for (auto _ : state) {
        for (const CorpusFile& file : files) {
            const KYRUtHeapWatch watch;
            const Decoded decoded = decode(file);
            worst.Add(file, watch.Peak(), 0);
        }
    }
    worst.Report(state, false);
}

void Once(benchmark::internal::Benchmark* benchmark) { benchmark->Iterations(1)->Repetitions(1); }

}  // namespace

void RegisterMemoryBenchmarks() {
    for (const auto& [name, function] : {std::pair{"Memory/CacheEntry/KYRUt", &MeasureCacheEntry},
                                         std::pair{"Memory/CacheEntry/StdMap", &MeasureMapEntry}}) {
        benchmark::RegisterBenchmark(name, function)->Arg(1000)->Arg(100000)->Apply(Once);
    }
    std::vector<std::string> sets(std::begin(kPngSets), std::end(kPngSets));
    sets.insert(sets.end(), std::begin(kBmpSets), std::end(kBmpSets));
    for (const std::string& set : sets) {
        benchmark::RegisterBenchmark(("Memory/CreateFromFile/" + set).c_str(),
                                     MeasureCreateFromFile, set)
            ->Apply(Once);
    }
    std::vector<NamedDecoder> pngDecoders = OurPngDecoders();
    pngDecoders.insert(
        pngDecoders.end(),
        {{"libpng", DecodeWithLibpng}, {"stb_image", DecodeWithStb}, {"libspng", DecodeWithSpng}});
    for (const char* set : kPngSets) {
        for (const NamedDecoder& decoder : pngDecoders) {
            benchmark::RegisterBenchmark(
                ("Memory/" + std::string(decoder.name) + "/" + set).c_str(), MeasureDecoder,
                std::string(set), decoder.decode)
                ->Apply(Once);
        }
    }
}

}  // namespace kyrut_bench
