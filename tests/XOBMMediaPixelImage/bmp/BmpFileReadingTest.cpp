#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BmpTestFiles.h"
#include "KYRUtLoadImage.h"
#include "KYRUtTempTree.h"
#include "XOBBmpVectorRows.h"
#include "XOBPixelImage.h"

// A bitmap read from a file is read where it lies: the headers, then its rows,
// palette indices a batch of rows at a time through a small buffer, wider
// pixels straight into the pixels. These tests read files through
// CreateFromFile and hold each result to the same bytes decoded from memory.

namespace {

// What the library asks of the file: this program's read, pread and preadv
// take the place of the C library's, which they call. `gAfterRead`, when set,
// runs once after the next read (the one of the first bytes, which tell the
// format); `gFailingRead`, when set to n, makes the n-th positioned read from
// then on fail with EIO. `gFurthestAsked` is the furthest byte a positioned
// read asked for.
std::function<void()> gAfterRead;
int gFailingRead = 0;
std::uint64_t gFurthestAsked = 0;

template <typename Function>
Function System(const char* name) {
    const auto function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!function) std::abort();
    return function;
}

bool Fails() {
    if (gFailingRead == 0 || --gFailingRead > 0) return false;
    errno = EIO;
    return true;
}

void Asked(off_t offset, std::size_t count) {
    gFurthestAsked = std::max<std::uint64_t>(gFurthestAsked, std::uint64_t(offset) + count);
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, std::size_t count) {
    static const auto system = System<ssize_t (*)(int, void*, std::size_t)>("read");
    const ssize_t got = system(descriptor, buffer, count);
    if (gAfterRead) std::exchange(gAfterRead, nullptr)();
    return got;
}

extern "C" ssize_t pread(int descriptor, void* buffer, std::size_t count, off_t offset) {
    static const auto system = System<ssize_t (*)(int, void*, std::size_t, off_t)>("pread");
    if (Fails()) return -1;
    Asked(offset, count);
    return system(descriptor, buffer, count, offset);
}

extern "C" ssize_t preadv(int descriptor, const struct iovec* vectors, int count, off_t offset) {
    static const auto system = System<ssize_t (*)(int, const struct iovec*, int, off_t)>("preadv");
    if (Fails()) return -1;
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += vectors[i].iov_len;
    Asked(offset, total);
    return system(descriptor, vectors, count, offset);
}

namespace {

using bmp_test::BmpFile;
using bmp_test::Header;
using Error = XOBImageLoadError;
using Bytes = std::vector<unsigned char>;

using kyrut_test::Load;

// What a load gave: the size and the pixels, or the error and its detail.
struct Outcome {
    bool loaded = false;
    int width = 0;
    int height = 0;
    Bytes pixels;
    Error error = Error::kNone;
    std::string detail;

    bool operator==(const Outcome& other) const {
        return loaded == other.loaded && width == other.width && height == other.height &&
               pixels == other.pixels && error == other.error && detail == other.detail;
    }
};

Outcome Take(XOBPixelImage* image) {
    Outcome outcome;
    outcome.error = XOBPixelImage::GetLastLoadError();
    outcome.detail = XOBPixelImage::GetLastLoadErrorDetail();
    if (!image) return outcome;
    outcome.loaded = true;
    image->GetSize(outcome.width, outcome.height);
    const unsigned char* pixels = image->GetPixels();
    outcome.pixels.assign(pixels, pixels + std::size_t(outcome.width) * outcome.height * 4);
    image->Release();
    return outcome;
}

Outcome FromFile(const std::string& path) { return Take(Load(path)); }

Outcome FromMemory(const Bytes& bytes) {
    return Take(XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                                XOB_LOAD_DEFAULT));
}

// Uncompressed rows of noise, `height` < 0 top-down, with a full palette for 8
// bits and fewer; `unpaddedEnd` cuts the last row's padding off the file.
Bytes NoiseBmp(std::uint32_t bitCount, std::int32_t width, std::int32_t height,
               bool unpaddedEnd = false) {
    BmpFile file = Header(40, width, height, bitCount);
    std::uint32_t noise = 0x9e3779b9u * std::uint32_t(width) + std::uint32_t(height);
    const auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return noise >> 8;
    };
    if (bitCount <= 8) {
        for (std::uint32_t i = 0; i < (1u << bitCount); ++i) file.palette.push_back(next());
    }
    const std::size_t rowBits = std::size_t(width) * bitCount;
    const std::size_t stride = (rowBits + 31) / 32 * 4;
    const std::size_t rows = std::size_t(height < 0 ? -height : height);
    for (std::size_t i = 0; i < stride * rows; ++i) {
        file.pixels.push_back(static_cast<unsigned char>(next()));
    }
    Bytes bytes = bmp_test::WriteBmp(file);
    if (unpaddedEnd) bytes.resize(bytes.size() - (stride - (rowBits + 7) / 8));
    return bytes;
}

struct NamedFile {
    std::string name;
    Bytes bytes;
};

// Files of more than 64 KiB: smaller ones are read whole, not row by row.
std::int32_t RowsOver64KiB(std::uint32_t bitCount, std::int32_t width) {
    const std::size_t stride = (std::size_t(width) * bitCount + 31) / 32 * 4;
    return static_cast<std::int32_t>((std::size_t(64) << 10) / stride + 1);
}

// Rows read straight into the pixels in every depth that is, at widths around
// the converters' multi-pixel steps, both row orders, ends with and without
// padding, and many reads of rows: long rows, and more rows than one read
// takes.
std::vector<NamedFile> StraightReadFiles() {
    std::vector<NamedFile> files;
    for (std::uint32_t bitCount : {1u, 4u, 8u, 24u, 32u}) {
        for (std::int32_t width : {1, 2, 3, 5, 7, 16, 37, 63, 64, 65, 130}) {
            for (bool topDown : {false, true}) {
                for (bool unpaddedEnd : {false, true}) {
                    const std::int32_t rows = RowsOver64KiB(bitCount, width);
                    files.push_back(
                        {std::to_string(bitCount) + "-bit, width " + std::to_string(width) +
                             (topDown ? ", top-down" : "") + (unpaddedEnd ? ", unpadded" : ""),
                         NoiseBmp(bitCount, width, topDown ? -rows : rows, unpaddedEnd)});
                }
            }
        }
    }
    files.push_back({"24-bit, long rows", NoiseBmp(24, 1001, 300)});
    // Palette rows in several batches, the last one short, and rows each
    // longer than a batch holds.
    files.push_back({"8-bit, many reads, unpadded", NoiseBmp(8, 1001, 300, true)});
    files.push_back({"4-bit, top-down, many reads", NoiseBmp(4, 2001, -300)});
    files.push_back({"8-bit, rows longer than a read", NoiseBmp(8, 140001, 3, true)});
    files.push_back({"32-bit, top-down long rows", NoiseBmp(32, 700, -200)});
    // Read whole into memory: 16-bit pixels, and a file small enough.
    files.push_back({"16-bit", NoiseBmp(16, 40, RowsOver64KiB(16, 40))});
    files.push_back({"8-bit, small", NoiseBmp(8, 9, 5)});
    return files;
}

TEST(BmpFileReading, EveryFileGivesThePixelsItGivesFromMemory) {
    const KYRUtTempTree tree;
    std::vector<NamedFile> files = StraightReadFiles();
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        files.push_back({item.name, bmp_test::WriteBmp(item.file)});
    }
    // Rows converted in place by the vector converters where the processor
    // has them, and by the plain ones.
    for (const bool vectorRows : {true, false}) {
#ifdef XOB_BMP_VECTOR_ROWS
        XOBUseBmpVectorRows(vectorRows);
#endif
        SCOPED_TRACE(vectorRows ? "vector rows where there are any" : "plain rows");
        for (const NamedFile& file : files) {
            SCOPED_TRACE(file.name);
            const Outcome fromFile = FromFile(tree.AddFile("a.bmp", file.bytes));
            EXPECT_TRUE(fromFile.loaded) << fromFile.detail;
            EXPECT_TRUE(fromFile == FromMemory(file.bytes));
        }
    }
#ifdef XOB_BMP_VECTOR_ROWS
    XOBUseBmpVectorRows(true);
#endif
}

// Cut anywhere, a file is refused exactly as the same bytes are from memory:
// the same error and detail, and never an image the memory decode would not
// give. Small files are cut at every length; large ones at every length
// through their headers and palette, then every 509th, and the last 40.
TEST(BmpFileReading, AFileCutAnywhereIsRefusedAsFromMemory) {
    const KYRUtTempTree tree;
    struct CutFile {
        NamedFile file;
        std::size_t head;  // cut at every length up to here
    };
    std::vector<CutFile> files = {
        {{"24-bit bottom-up", NoiseBmp(24, 7, RowsOver64KiB(24, 7))}, 80},
        {{"8-bit top-down", NoiseBmp(8, 9, -RowsOver64KiB(8, 9))}, 1100},
        {{"32-bit", NoiseBmp(32, 5, RowsOver64KiB(32, 5))}, 80},
        {{"24-bit rows read into the pixels", NoiseBmp(24, 400, RowsOver64KiB(24, 400))}, 80},
        {{"16-bit, read whole", NoiseBmp(16, 40, RowsOver64KiB(16, 40))}, 80},
    };
    for (const bmp_test::ValidCase& item : bmp_test::ValidCases()) {
        const Bytes bytes = bmp_test::WriteBmp(item.file);
        files.push_back({{item.name, bytes}, bytes.size()});
    }
    for (const CutFile& item : files) {
        const Bytes& bytes = item.file.bytes;
        const std::size_t tail = bytes.size() - std::min<std::size_t>(bytes.size(), 40);
        for (std::size_t length = 2; length < bytes.size();
             length += length < item.head || length >= tail ? 1 : 509) {
            SCOPED_TRACE(item.file.name + ", cut to " + std::to_string(length) + " bytes");
            const Bytes cut(bytes.begin(), bytes.begin() + length);
            const Outcome fromFile = FromFile(tree.AddFile("cut.bmp", cut));
            const Outcome fromMemory = FromMemory(cut);
            ASSERT_TRUE(fromFile == fromMemory) << fromFile.detail << " | " << fromMemory.detail;
            if (!fromFile.loaded) {
                EXPECT_EQ(fromFile.error, Error::kCorrupt);
            }
        }
    }
}

// The size a file had when it was opened bounds every read: one that shrinks
// after its first bytes are read is corrupt wherever it was cut, and gives no
// image; one that grows is read as it was.
TEST(BmpFileReading, AFileThatChangesOnceOpenedIsReadAsItWasOpened) {
    const KYRUtTempTree tree;
    const Bytes rows = NoiseBmp(24, 1001, 300);                   // rows come in several reads
    const std::size_t pixelOffset = 54;                           // rows of 3004 bytes from here
    const Bytes indices = NoiseBmp(8, 1001, 300);                 // several reads through a buffer
    const Bytes whole = NoiseBmp(16, 40, RowsOver64KiB(16, 40));  // read whole after the headers
    const Bytes small = NoiseBmp(24, 5, 5);                       // read whole at once
    const char* const rowsEnd = "BMP pixel data ends before the last row";
    const char* const shrunk = "BMP file ends before the size it had when it was opened";
    struct Case {
        const char* name;
        const Bytes& file;
        std::uintmax_t sizeOnceOpened;
        std::string detail;  // empty: it loads
    };
    const Case cases[] = {
        {"cut in the headers", rows, 30, shrunk},
        {"cut in the first row", rows, pixelOffset + 2000, rowsEnd},
        {"cut after many reads", rows, rows.size() - 200000, rowsEnd},
        {"cut in the last row's pixels", rows, rows.size() - 2, rowsEnd},
        {"8-bit, cut after a read", indices, indices.size() - 100000, rowsEnd},
        {"8-bit, cut in the last row", indices, indices.size() - 5, rowsEnd},
        {"16-bit, cut", whole, whole.size() - 1, shrunk},
        {"small, cut", small, small.size() - 1, shrunk},
        {"grows", rows, rows.size() + 4096, ""},
        {"16-bit, grows", whole, whole.size() + 4096, ""},
        {"small, grows", small, small.size() + 4096, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string path = tree.AddFile("changing.bmp", item.file);
        gAfterRead = [&] { std::filesystem::resize_file(path, item.sizeOnceOpened); };
        gFurthestAsked = 0;
        const Outcome outcome = FromFile(path);
        EXPECT_LE(gFurthestAsked, item.file.size());
        EXPECT_GT(gFurthestAsked, 0u);
        if (item.detail.empty()) {
            EXPECT_TRUE(outcome == FromMemory(item.file)) << outcome.detail;
        } else {
            EXPECT_FALSE(outcome.loaded);
            EXPECT_EQ(outcome.error, Error::kCorrupt);
            EXPECT_EQ(outcome.detail, item.detail);
        }
    }
}

// A failing read is told in the system's words, wherever it fails.
TEST(BmpFileReading, AReadErrorSaysWhy) {
    const KYRUtTempTree tree;
    const Bytes rows = NoiseBmp(24, 1001, 300);
    const struct {
        const char* name;
        Bytes file;
        int failingRead;  // 1: the first read after the format was told
    } cases[] = {
        {"the headers", rows, 1},
        {"the first rows", rows, 2},
        {"a later batch of rows", rows, 3},
        {"a later batch of 8-bit rows", NoiseBmp(8, 1001, 300), 3},
        {"a 16-bit file, read whole", NoiseBmp(16, 40, RowsOver64KiB(16, 40)), 2},
        {"a small file, read whole", NoiseBmp(24, 5, 5), 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string path = tree.AddFile("a.bmp", item.file);
        gFailingRead = item.failingRead;
        const Outcome outcome = FromFile(path);
        EXPECT_EQ(gFailingRead, 0);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.error, Error::kUnreadable);
        EXPECT_EQ(outcome.detail, "read error: Input/output error");
        gFailingRead = 0;
    }
}

}  // namespace
