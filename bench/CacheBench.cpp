#include <benchmark/benchmark.h>

#include <debug/map>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "CacheData.h"
#include "KYRUtImageUtils.h"
#include "XOBPixelImage.h"

// The cache against ordered maps of the same names and images: std::map, and
// libstdc++'s debug map, whose iterators register with their container as
// the cache's do. Each image that a lookup gives gets its reference back at
// once, and the maps' lookups take and give back one too, so that both sides
// pay the same two reference-count operations.

namespace kyrut_bench {

namespace {

std::size_t Count(const benchmark::State& state) { return std::size_t(state.range(0)); }

// The names as a caller would pass them: strings of its own, not the cache's.
template <class Text>
std::vector<Text> ShuffledQueries(std::size_t count) {
    const std::vector<std::string> names = IconPathNames(count);
    std::vector<Text> queries;
    for (std::size_t index : ShuffledOrder(count)) queries.emplace_back(names[index].c_str());
    return queries;
}

void TimeGetImage(benchmark::State& state) {
    const ImageSet images(Count(state));
    const std::vector<std::string> names = IconPathNames(Count(state));
    for (std::size_t i = 0; i < names.size(); ++i) {
        KYRUtImageUtils::StoreImage(images[i], XOBUnicodeString(names[i].c_str()));
    }
    const std::vector<XOBUnicodeString> queries = ShuffledQueries<XOBUnicodeString>(Count(state));
    std::size_t next = 0;
    for (auto _ : state) {
        XOBPixelImage* image = KYRUtImageUtils::GetImage(queries[next]);
        benchmark::DoNotOptimize(image);
        image->Release();
        if (++next == queries.size()) next = 0;
    }
    KYRUtImageUtils::ClearImageCache();
}

template <class Map>
void TimeMapFind(benchmark::State& state) {
    const ImageSet images(Count(state));
    const std::vector<std::string> names = IconPathNames(Count(state));
    Map map;
    for (std::size_t i = 0; i < names.size(); ++i) {
        map.emplace(names[i], images[i]);
        images[i]->AddRef();
    }
    const std::vector<std::string> queries = ShuffledQueries<std::string>(Count(state));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto found = map.find(queries[next]);
        XOBPixelImage* image = found->second;
        image->AddRef();
        benchmark::DoNotOptimize(image);
        image->Release();
        if (++next == queries.size()) next = 0;
    }
    for (auto& entry : map) entry.second->Release();
}

// A cache of `count` entries under generated names; each iteration replaces
// the oldest entry with one under a new name, so the size stays put.
void TimeReplaceImage(benchmark::State& state) {
    const ImageSet images(Count(state));
    std::vector<XOBUnicodeString> ring;
    for (std::size_t i = 0; i < Count(state); ++i) {
        ring.push_back(KYRUtImageUtils::StoreImage(images[i]));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        ring[next] = KYRUtImageUtils::ReplaceImage(images[next], ring[next]);
        if (++next == ring.size()) next = 0;
    }
    KYRUtImageUtils::ClearImageCache();
}

void TimeMapReplace(benchmark::State& state) {
    const ImageSet images(Count(state));
    std::map<std::string, XOBPixelImage*> map;
    std::vector<std::string> ring;
    unsigned counter = 0;
    for (std::size_t i = 0; i < Count(state); ++i) {
        ring.push_back(std::to_string(counter++));
        map.emplace(ring.back(), images[i]);
        images[i]->AddRef();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const auto old = map.find(ring[next]);
        old->second->Release();
        map.erase(old);
        std::string name = std::to_string(counter++);
        if (map.emplace(name, images[next]).second) images[next]->AddRef();
        ring[next] = std::move(name);
        if (++next == ring.size()) next = 0;
    }
    for (auto& entry : map) entry.second->Release();
}

// Each iteration fills the cache with `count` named images and empties it.
void TimeStoreAndClear(benchmark::State& state) {
    const ImageSet images(Count(state));
    std::vector<XOBUnicodeString> names;
    for (const std::string& name : IconPathNames(Count(state))) names.emplace_back(name.c_str());
    for (auto _ : state) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            KYRUtImageUtils::StoreImage(images[i], names[i]);
        }
        KYRUtImageUtils::ClearImageCache();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(names.size()));
}

void TimeMapInsertAndClear(benchmark::State& state) {
    const ImageSet images(Count(state));
    const std::vector<std::string> names = IconPathNames(Count(state));
    std::map<std::string, XOBPixelImage*> map;
    for (auto _ : state) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (map.emplace(names[i], images[i]).second) images[i]->AddRef();
        }
        for (auto& entry : map) entry.second->Release();
        map.clear();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(names.size()));
}

}  // namespace

void RegisterCacheBenchmarks() {
    using StdMap = std::map<std::string, XOBPixelImage*>;
    using DebugMap = __gnu_debug::map<std::string, XOBPixelImage*>;
    for (const auto& [name, function] : {
             std::pair{"Cache/GetImage", &TimeGetImage},
             std::pair{"Cache/StdMapFind", &TimeMapFind<StdMap>},
             std::pair{"Cache/DebugMapFind", &TimeMapFind<DebugMap>},
             std::pair{"Cache/ReplaceImage", &TimeReplaceImage},
             std::pair{"Cache/StdMapReplace", &TimeMapReplace},
         }) {
        benchmark::RegisterBenchmark(name, function)->Arg(1000)->Arg(100000);
    }
    for (const auto& [name, function] : {
             std::pair{"Cache/StoreImageAndClear", &TimeStoreAndClear},
             std::pair{"Cache/StdMapInsertAndClear", &TimeMapInsertAndClear},
         }) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(1000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace kyrut_bench
