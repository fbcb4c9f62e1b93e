#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Corpus.h"
#include "GraphicTree.h"
#include "KYRUtImageUtils.h"
#include "XOBFileProbe.h"
#include "XOBPixelImage.h"

// Lookups along the graphic search path against their floor: bare stat calls
// on exactly the paths that the lookup probes, recorded from the lookup itself.

namespace kyrut_bench {

namespace {

template <class Lookup>
std::vector<std::string> ProbedPaths(const Lookup& lookup) {
    std::vector<std::string> paths;
    XOBSetFileProbeObserver(
        [](const char* path, XOBFileProbeKind, XOBFileProbeAnswer, void* context) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(path);
        },
        &paths);
    const bool found = lookup();
    XOBSetFileProbeObserver(nullptr, nullptr);
    if (!found) paths.clear();
    return paths;
}

// Times `lookup`, or with `floor` the stat calls it makes; `lookup` gives
// whether it found its file.
template <class Lookup>
void TimeLookup(benchmark::State& state, bool floor, const Lookup& lookup) {
    const std::vector<std::string> probes = ProbedPaths(lookup);
    if (probes.empty()) {
        state.SkipWithError("the lookup finds nothing");
        return;
    }
    if (floor) {
        struct stat status;
        for (auto _ : state) {
            for (const std::string& path : probes) {
                benchmark::DoNotOptimize(::stat(path.c_str(), &status));
            }
        }
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(lookup());
    }
    state.counters["probes"] = double(probes.size());
}

// A search-mode hit: the icon lies in the last of the three graphic folders,
// so the search probes all three before the cache gives the image.
void TimeSearchGetImage(benchmark::State& state, bool floor) {
    const GraphicTree tree;
    tree.AddFile("g3/icons/bench-icon.png", CorpusSet("png/icons").front().bytes);
    const XOBUnicodeString name("bench-icon");
    const auto lookup = [&name] {
        XOBPixelImage* image =
            KYRUtImageUtils::GetImage(name, KYRUtImageUtils::mIconsFolder, true, false);
        if (image) image->Release();
        return image != nullptr;
    };
    lookup();  // loads the icon into the cache: every timed call is a hit
    TimeLookup(state, floor, lookup);
    KYRUtImageUtils::ClearImageCache();
}

// Two extensions, three size folders, three graphic folders: the file is a
// ".bmp" in the last size folder of the last graphic folder, so the lookup
// tries every one of the 18 combinations.
void TimeFindImage(benchmark::State& state, bool floor) {
    const GraphicTree tree;
    tree.AddFile("g3/icons/small/bench-icon.bmp", CorpusSet("bmp24/icons").front().bytes);
    const XOBUnicodeString name("bench-icon");
    XOBListValXOBUnicodeString folders;
    folders.Append(KYRUtImageUtils::mLargeIconsFolder);
    folders.Append(KYRUtImageUtils::mNormalIconsFolder);
    folders.Append(KYRUtImageUtils::mSmallIconsFolder);
    XOBListValXOBUnicodeString extensions;
    extensions.Append(KYRUtImageUtils::mPngExt);
    extensions.Append(KYRUtImageUtils::mBmpExt);
    XOBUnicodeString relativePath;
    const auto lookup = [&] {
        return KYRUtImageUtils::FindImage(name, folders, extensions, relativePath) == S_OK;
    };
    TimeLookup(state, floor, lookup);
}

}  // namespace

void RegisterLookupBenchmarks() {
    benchmark::RegisterBenchmark("Lookup/GetImageSearch", TimeSearchGetImage, false);
    benchmark::RegisterBenchmark("Lookup/GetImageSearch/stat-floor", TimeSearchGetImage, true);
    benchmark::RegisterBenchmark("Lookup/FindImage", TimeFindImage, false);
    benchmark::RegisterBenchmark("Lookup/FindImage/stat-floor", TimeFindImage, true);
}

}  // namespace kyrut_bench
