#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Corpus.h"
#include "HostileFiles.h"
#include "XOBPixelImage.h"

// The CPU bound of XOBImageLimits.h: a load costs at most 20 times the time
// of touching its bytes once. Each case is timed beside its touch floor in
// the same run: reading the file's bytes (a sum over them in memory, or
// read() of the file), writing the image data at the depth the file stores
// it and writing the pixels, each a pass over a buffer allocated beforehand.
namespace kyrut_bench {

namespace {

namespace fs = std::filesystem;

// The bytes a load must touch at the least, as lists of sizes: the files
// are read, the stored image data and the pixels written.
struct Work {
    std::vector<const std::vector<unsigned char>*> files;
    std::vector<std::string> paths;          // where a load from a file reads them
    std::vector<std::pair<int, int>> sizes;  // the image each gives; 0 x 0: refused
    bool refused = false;                    // the one file of a made case is refused
    std::vector<std::size_t> storedBytes;    // each file's
    std::vector<std::size_t> outputBytes;
};

std::size_t Largest(const std::vector<std::size_t>& sizes) {
    return std::max<std::size_t>(1, *std::max_element(sizes.begin(), sizes.end()));
}

// Writing the stored image data and the pixels, into buffers allocated and
// touched beforehand.
class WriteFloor {
public:
    explicit WriteFloor(const Work& work)
        : mStored(Largest(work.storedBytes), 1),
          mOutput(Largest(work.outputBytes), 1),
          mWork(work) {}
    void Run() {
        for (std::size_t i = 0; i < mWork.files.size(); ++i) {
            std::memset(mStored.data(), 0x11, mWork.storedBytes[i]);
            std::memset(mOutput.data(), 0x22, mWork.outputBytes[i]);
            benchmark::ClobberMemory();
        }
    }

private:
    std::vector<unsigned char> mStored;
    std::vector<unsigned char> mOutput;
    const Work& mWork;
};

std::uint64_t Sum(const std::vector<unsigned char>& bytes) {
    // Eight bytes at a time, as a load reads them at the least.
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        sum += word;
    }
    for (; i < bytes.size(); ++i) sum += bytes[i];
    return sum;
}

void TimeMemoryFloor(benchmark::State& state, const Work& work) {
    WriteFloor writes(work);
    for (auto _ : state) {
        for (const std::vector<unsigned char>* file : work.files) {
            benchmark::DoNotOptimize(Sum(*file));
        }
        writes.Run();
    }
}

void TimeFileFloor(benchmark::State& state, const Work& work) {
    WriteFloor writes(work);
    std::size_t largest = 0;
    for (const std::vector<unsigned char>* file : work.files) {
        largest = std::max(largest, file->size());
    }
    std::vector<unsigned char> buffer(largest + 1, 1);
    for (auto _ : state) {
        for (const std::string& path : work.paths) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            while (read(fd, buffer.data(), buffer.size()) > 0) {
            }
            close(fd);
        }
        writes.Run();
    }
}

// Loads every file of `work` once, checking that each gives the image it
// should (or is refused when it should be); false, with the reason given to
// state, otherwise.
template <typename Load>
bool Loads(benchmark::State& state, const Work& work, Load load) {
    for (std::size_t i = 0; i < work.files.size(); ++i) {
        XOBPixelImage* image = load(i);
        const bool decoded = image != nullptr;
        int width = 0;
        int height = 0;
        if (image) image->GetSize(width, height);
        if (image) image->Release();
        const bool expected = work.refused
                                  ? !decoded
                                  : width == work.sizes[i].first && height == work.sizes[i].second;
        if (!expected) {
            state.SkipWithError(("unexpected outcome: " + std::to_string(width) + " x " +
                                 std::to_string(height) + ", " +
                                 XOBPixelImage::GetLastLoadErrorDetail())
                                    .c_str());
            return false;
        }
    }
    if (work.refused) {
        state.SetLabel(std::string("refused: ") + XOBPixelImage::GetLastLoadErrorDetail());
    }
    return true;
}

void TimeCreateFromMemory(benchmark::State& state, const Work& work) {
    const auto load = [&](std::size_t i) {
        return XOBPixelImage::CreateFromMemory(work.files[i]->data(), work.files[i]->size(),
                                               XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    };
    if (!Loads(state, work, load)) return;
    for (auto _ : state) {
        for (std::size_t i = 0; i < work.files.size(); ++i) {
            XOBPixelImage* image = load(i);
            benchmark::DoNotOptimize(image);
            if (image) image->Release();
        }
    }
}

void TimeCreateFromFile(benchmark::State& state, const Work& work) {
    std::vector<XOBString> paths;
    for (const std::string& path : work.paths) paths.emplace_back(path.c_str());
    const auto load = [&](std::size_t i) {
        return XOBPixelImage::CreateFromFile(paths[i], XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    };
    if (!Loads(state, work, load)) return;
    for (auto _ : state) {
        for (const XOBString& path : paths) {
            XOBPixelImage* image =
                XOBPixelImage::CreateFromFile(path, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
            benchmark::DoNotOptimize(image);
            if (image) image->Release();
        }
    }
}

// Where the made files are written for the loads from a file: a folder of
// this process's, removed with everything in it when the process ends.
const fs::path& HostileFolder() {
    struct Folder {
        fs::path path = fs::temp_directory_path() /
                        ("kyrut-bench-hostile-" + std::to_string(static_cast<long>(getpid())));
        Folder() { fs::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A made case's work: its file, written out when its path is timed.
Work WorkOf(const HostileCase& hostile) {
    const HostileFile& file = HostileFileOf(hostile);
    Work work;
    work.files = {&file.bytes};
    work.sizes = {{file.width, file.height}};
    work.refused = file.refused;
    work.storedBytes = {file.storedBytes};
    work.outputBytes = {file.outputBytes};
    if (hostile.fromFile) {
        work.paths = {(HostileFolder() / hostile.name).string()};
        std::ofstream(work.paths[0], std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()),
                   static_cast<std::streamsize>(file.bytes.size()));
    }
    return work;
}

// The large files of a corpus set, as the other decoding benchmarks use them.
Work WorkOf(const std::string& set) {
    Work work;
    for (const CorpusFile& file : CorpusSet(set)) {
        work.files.push_back(&file.bytes);
        work.paths.push_back(file.path);
        work.sizes.emplace_back(file.width, file.height);
        work.storedBytes.push_back(StoredBytesOf(file.bytes));
        work.outputBytes.push_back(file.DecodedBytes());
    }
    return work;
}

// Registers the case's benchmarks under Hostile/NAME/; `make` gives its work
// on first use, so that a filter that leaves the case out never makes it.
template <typename Make>
void Register(const std::string& name, Make make, bool fromFile) {
    const auto work = [make, cached = std::make_shared<std::unique_ptr<Work>>()]() -> const Work& {
        if (!*cached) *cached = std::make_unique<Work>(make());
        return **cached;
    };
    const auto add = [&](const char* what, void (*time)(benchmark::State&, const Work&)) {
        benchmark::RegisterBenchmark(("Hostile/" + name + "/" + what).c_str(),
                                     [work, time](benchmark::State& state) { time(state, work()); })
            ->Unit(benchmark::kMillisecond);
    };
    add("CreateFromMemory", TimeCreateFromMemory);
    add("touch-floor", TimeMemoryFloor);
    if (!fromFile) return;
    add("CreateFromFile", TimeCreateFromFile);
    add("file-touch-floor", TimeFileFloor);
}

}  // namespace

void RegisterHostileBenchmarks() {
    for (const HostileCase& hostile : HostileCases()) {
        Register(
            hostile.name, [&hostile] { return WorkOf(hostile); }, hostile.fromFile);
    }
    for (const char* set : {"png/large", "bmp8/large", "bmp24/large", "bmp32/large"}) {
        std::string name = std::string("corpus-") + set;
        name[name.find('/')] = '-';
        Register(
            name, [set] { return WorkOf(set); }, true);
    }
}

}  // namespace kyrut_bench
