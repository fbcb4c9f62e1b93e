#include "DecodeTiming.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Corpus.h"
#include "XOBPixelImage.h"

namespace kyrut_bench {

namespace {

bool SamePixels(const unsigned char* pixels, int width, int height, const Decoded& reference) {
    if (!pixels || !reference.pixels || width != reference.width || height != reference.height) {
        return false;
    }
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    for (std::size_t i = 0; i < bytes; ++i) {
        if (std::abs(int(pixels[i]) - int(reference.pixels.get()[i])) > 1) return false;
    }
    return true;
}

void CountWork(benchmark::State& state, const std::vector<CorpusFile>& files) {
    std::size_t decodedBytes = 0;
    for (const CorpusFile& file : files) decodedBytes += file.DecodedBytes();
    state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(decodedBytes));
}

}  // namespace

std::string GroupOf(const std::string& set) { return set.substr(set.find('/') + 1); }

void TimeCreateFromFile(benchmark::State& state, const std::string& set, DecodeFunction reference) {
    TimeCreateFromFiles(state, CorpusSet(set), reference);
}

void TimeCreateFromFiles(benchmark::State& state, const std::vector<CorpusFile>& files,
                         DecodeFunction reference) {
    std::vector<XOBString> paths;
    for (const CorpusFile& file : files) {
        paths.emplace_back(file.path.c_str());
        XOBPixelImage* image =
            XOBPixelImage::CreateFromFile(paths.back(), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
        int width = 0;
        int height = 0;
        if (image) image->GetSize(width, height);
        const bool same =
            SamePixels(image ? image->GetPixels() : nullptr, width, height, reference(file));
        if (image) image->Release();
        if (!same) {
            state.SkipWithError(("wrong pixels from " + file.path).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (const XOBString& path : paths) {
            XOBPixelImage* image =
                XOBPixelImage::CreateFromFile(path, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
            benchmark::DoNotOptimize(image);
            image->Release();
        }
    }
    CountWork(state, files);
}

void TimeDecode(benchmark::State& state, const std::string& set, DecodeFunction decode,
                DecodeFunction reference) {
    const std::vector<CorpusFile>& files = CorpusSet(set);
    for (const CorpusFile& file : files) {
        const Decoded decoded = decode(file);
        if (!SamePixels(decoded.pixels.get(), decoded.width, decoded.height, reference(file))) {
            state.SkipWithError(("wrong pixels from " + file.path).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (const CorpusFile& file : files) {
            Decoded decoded = decode(file);
            benchmark::DoNotOptimize(decoded.pixels.get());
        }
    }
    CountWork(state, files);
}

}  // namespace kyrut_bench
