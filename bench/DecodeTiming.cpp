/*
 * Measures how fast images are loaded or decoded, after proving that the results are right. Both
 * timing loops, TimeLoads for library calls that take a path and TimeDecode for decoders of bytes
 * in memory, first run over the whole set untimed and compare each picture with a reference
 * decoder's. One mismatch stops the benchmark with an error naming the file. Otherwise the timed
 * loop runs, and CountWork turns its iterations into rates.
 */
#include "DecodeTiming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Corpus.h"
#include "XOBPixelImage.h"

namespace kyrut_bench {

namespace {

// The sizes are compared first, so that one byte count holds for both buffers. A missing picture
// on either side is a mismatch, even when both are missing. One level of difference passes, in
// alpha too: a 16-bit value of 255 becomes 0 when cut to its high byte but 1 when rounded.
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

// Called after the timed loop, when the iteration count is final: 10 iterations over 3 files are
// reported as 30 items.
void CountWork(benchmark::State& state, const std::vector<CorpusFile>& files) {
    std::size_t decodedBytes = 0;
    for (const CorpusFile& file : files) decodedBytes += file.DecodedBytes();
    state.SetItemsProcessed(state.iterations() * std::int64_t(files.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(decodedBytes));
}

// As a caller that reads the file itself loads it: read() of the whole file
// into a buffer allocated for this load, left uninitialised as new[] leaves
// it, then decoded from there. Null when the file cannot be read or decoded.
XOBPixelImage* ReadAndCreateFromMemory(const XOBString& path) {
    const int fd = open(path.GetCharPtr(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    XOBPixelImage* image = nullptr;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = std::size_t(info.st_size);
        const std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t bytesRead = read(fd, bytes.get() + got, size - got);
            // read() may deliver less than was asked for, so the loop goes on from where it
            // stopped. An error or an early end of the file leaves got short of size, and the
            // result stays null.
            if (bytesRead <= 0) break;
            got += std::size_t(bytesRead);
        }
        if (got == size) {
            image = XOBPixelImage::CreateFromMemory(bytes.get(), size, XOB_PIXELS_READ_ONLY,
                                                    XOB_LOAD_DEFAULT);
        }
    }
    close(fd);
    return image;
}

// `load` on the files' paths, each load's pixels checked first.
template <typename Load>
void TimeLoads(benchmark::State& state, const std::vector<CorpusFile>& files,
               DecodeFunction reference, Load load) {
    // Built before the timed loop, so that making the strings is not part of the measured time.
    std::vector<XOBString> paths;
    for (const CorpusFile& file : files) {
        paths.emplace_back(file.path.c_str());
        XOBPixelImage* image = load(paths.back());
        int width = 0;
        int height = 0;
        if (image) image->GetSize(width, height);
        // Compared before Release(), while the image still holds its pixels. The reference's own
        // picture is a temporary that lasts until SamePixels has returned.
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
            XOBPixelImage* image = load(path);
            benchmark::DoNotOptimize(image);
            // Released inside the loop, so the time includes freeing the image and only one is
            // held at a time.
            image->Release();
        }
    }
    CountWork(state, files);
}

}  // namespace

// A name without a slash comes back whole: find() gives npos, and npos + 1 wraps round to 0.
std::string GroupOf(const std::string& set) { return set.substr(set.find('/') + 1); }

void TimeCreateFromFile(benchmark::State& state, const std::string& set, DecodeFunction reference) {
    TimeCreateFromFiles(state, CorpusSet(set), reference);
}

void TimeCreateFromFiles(benchmark::State& state, const std::vector<CorpusFile>& files,
                         DecodeFunction reference) {
    TimeLoads(state, files, reference, [](const XOBString& path) {
        return XOBPixelImage::CreateFromFile(path, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    });
}

void TimeReadAndCreateFromMemory(benchmark::State& state, const std::string& set,
                                 DecodeFunction reference) {
    TimeLoads(state, CorpusSet(set), reference, ReadAndCreateFromMemory);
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
            // Destroyed at the end of each pass, so freeing the pixels with the decoder's own
            // deleter is timed as well.
            Decoded decoded = decode(file);
            benchmark::DoNotOptimize(decoded.pixels.get());
        }
    }
    CountWork(state, files);
}

}  // namespace kyrut_bench
