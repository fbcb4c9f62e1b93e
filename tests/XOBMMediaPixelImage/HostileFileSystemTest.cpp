#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtLoadImage.h"
#include "KYRUtPngWriter.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "XOBImageFormats.h"
#include "XOBPixelImage.h"

namespace {

// Every byte that read() gives in this program, the image library's reads
// included: this program's definition takes the place of the C library's,
// which it calls. `gAfterRead`, when set, runs once after the next read;
// `gReadError`, when set, makes the next read fail with it instead.
std::atomic<std::size_t> gBytesRead{0};
std::function<void()> gAfterRead;
int gReadError = 0;

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, std::size_t count) {
    using Read = ssize_t (*)(int, void*, std::size_t);
    static const auto system = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (!system) std::abort();
    if (gReadError != 0) {
        errno = std::exchange(gReadError, 0);
        return -1;
    }
    const ssize_t got = system(descriptor, buffer, count);
    if (got > 0) gBytesRead += static_cast<std::size_t>(got);
    if (gAfterRead) std::exchange(gAfterRead, nullptr)();
    return got;
}

namespace {

using kyrut_test::Load;

// A listening Unix socket at `relative`, closed with the object.
class Socket {
public:
    Socket(const KYRUtTempTree& tree, const std::string& relative) : mPath(tree.Path(relative)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (mPath.size() >= sizeof address.sun_path) throw std::runtime_error("path too long");
        std::memcpy(address.sun_path, mPath.c_str(), mPath.size() + 1);
        mDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        if (mDescriptor < 0 ||
            bind(mDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(mDescriptor, 1) != 0) {
            throw std::runtime_error("socket failed");
        }
    }
    ~Socket() { close(mDescriptor); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    int mDescriptor = -1;
};

// Whatever lies where the image should be, only a regular file is read: the
// rest is refused at once, with the reason, and nothing blocks on it.
TEST(XOBPixelImageHostileFiles, OnlyRegularFilesAreReadAndNothingElseBlocks) {
    const KYRUtTempTree tree;
    const std::string fifo = tree.AddFifo("fifo.png");
    const Socket socket(tree, "socket.png");
    const std::string folder = tree.AddFolder("folder.png");
    const std::string good = tree.AddFile("good.png", kyrut_test::MakePng(1, 1));

    struct Case {
        const char* name;
        std::string path;
        XOBImageLoadError error;
        std::string detail;
    };
    const std::string notRegular = "not a regular file";
    const std::string loop = "too many levels of symbolic links";
    std::vector<Case> cases = {
        {"a FIFO", fifo, XOBImageLoadError::kUnreadable, notRegular},
        {"a link to a FIFO", tree.AddLink("to-fifo.png", fifo), XOBImageLoadError::kUnreadable,
         notRegular},
        {"a socket", socket.Path(), XOBImageLoadError::kUnreadable, notRegular},
        {"/dev/zero", "/dev/zero", XOBImageLoadError::kUnreadable, notRegular},
        {"/dev/null", "/dev/null", XOBImageLoadError::kUnreadable, notRegular},
        {"a link to /dev/urandom", tree.AddLink("random.png", "/dev/urandom"),
         XOBImageLoadError::kUnreadable, notRegular},
        {"a folder", folder, XOBImageLoadError::kUnreadable, "is a directory"},
        {"a link to a folder", tree.AddLink("to-folder.png", folder),
         XOBImageLoadError::kUnreadable, "is a directory"},
        {"a link to itself", tree.AddLink("self.png", tree.Path("self.png")),
         XOBImageLoadError::kUnreadable, loop},
        {"two links to each other", tree.AddLink("ping.png", tree.Path("pong.png")),
         XOBImageLoadError::kUnreadable, loop},
        {"a link to nothing", tree.AddLink("dangling.png", tree.Path("none.png")),
         XOBImageLoadError::kNotFound, "not found"},
        {"a name longer than a name can be", tree.Path(std::string(300, 'n') + ".png"),
         XOBImageLoadError::kUnreadable, "cannot open: File name too long"},
        // Regular, but of size 0 whatever they hold: nothing is read from them.
        {"a /proc file", "/proc/self/status", XOBImageLoadError::kUnknownFormat, ""},
        {"a link to a /proc file", tree.AddLink("proc.png", "/proc/self/stat"),
         XOBImageLoadError::kUnknownFormat, ""},
    };
    tree.AddLink("pong.png", tree.Path("ping.png"));
    if (geteuid() != 0) {  // root passes through any folder
        const std::string locked = tree.AddFile("locked/image.png", kyrut_test::MakePng(1, 1));
        chmod(tree.Path("locked").c_str(), 0);
        cases.push_back({"in a folder without permission", locked, XOBImageLoadError::kUnreadable,
                         "permission denied"});
    }
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        {
            const KYRUtWatchdog watchdog(item.name);
            XOBPixelImage* image = Load(item.path);
            EXPECT_EQ(image, nullptr);
            if (image) image->Release();
        }
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        if (!item.detail.empty()) {
            EXPECT_EQ(std::string(XOBPixelImage::GetLastLoadErrorDetail()), item.detail);
        }

        XOBPixelImage* loaded = Load(good);
        ASSERT_NE(loaded, nullptr);
        loaded->Release();
    }
    chmod(tree.Path("locked").c_str(), 0700);  // so that the tree can be removed
}

// A file of `size` bytes that begins with `head`; the rest is a hole, which
// takes no room on disk.
std::string AddSparseFile(const KYRUtTempTree& tree, const std::string& relative,
                          const std::string& head, std::uintmax_t size) {
    const std::string path = tree.AddFile(relative, head);
    std::filesystem::resize_file(path, size);
    return path;
}

// The size is checked before anything is read, and the format told and its
// header checked from the first bytes before the rest is read: a file too
// large, no image or an image over the limits costs a few bytes of reading at
// most, never a buffer of its size.
TEST(XOBPixelImageFileReading, TooLargeOrNoImageIsRefusedBeforeTheRestIsRead) {
    const KYRUtTempTree tree;
    const std::vector<unsigned char> png = kyrut_test::MakePng(4, 4);
    const std::string pngHead(png.begin(), png.begin() + 8);
    // The signature and IHDR of a PNG of 1,000,000 x 1,000,000 pixels, which
    // would take 4 TB: the rest of its file is never read.
    std::vector<unsigned char> hugeHeader;
    kyrut_test::PutPngSignature(hugeHeader);
    kyrut_test::PutPngChunk(hugeHeader, "IHDR", kyrut_test::PngHeaderData(1000000, 1000000));
    const std::string hugeHead(hugeHeader.begin(), hugeHeader.end());
    std::string damagedHead = hugeHead;
    damagedHead.back() ^= 1;
    struct Case {
        const char* name;
        std::string path;
        XOBImageLoadError error;
        std::string detail;  // empty: the error's description
        std::size_t bytesRead;
    };
    const Case cases[] = {
        {"a PNG of 1 GiB", AddSparseFile(tree, "huge.png", pngHead, std::uintmax_t(1) << 30),
         XOBImageLoadError::kOverLimits,
         "file is larger than the limit (1073741824 bytes, limit 268435456)", 0},
        {"one byte over the limit",
         AddSparseFile(tree, "over.png", pngHead, (std::uintmax_t(256) << 20) + 1),
         XOBImageLoadError::kOverLimits,
         "file is larger than the limit (268435457 bytes, limit 268435456)", 0},
        {"200 MiB of no image", AddSparseFile(tree, "text.png", "hello, world", 200 << 20),
         XOBImageLoadError::kUnknownFormat, "", kXOBImageHeadBytes},
        {"200 MiB of SVG", AddSparseFile(tree, "big.svg", "<svg>", 200 << 20),
         XOBImageLoadError::kUnsupported, "SVG images are not read (render them to PNG)",
         kXOBImageHeadBytes},
        {"200 MiB whose PNG header is over the limits",
         AddSparseFile(tree, "huge-header.png", hugeHead, 200 << 20),
         XOBImageLoadError::kOverLimits,
         "1000000 x 1000000 pixels is over the limits (1000000 a side, 268435456 decoded bytes)",
         kXOBImageHeadBytes},
        {"200 MiB whose PNG header fails its CRC",
         AddSparseFile(tree, "damaged-header.png", damagedHead, 200 << 20),
         XOBImageLoadError::kCorrupt, "CRC mismatch in IHDR", kXOBImageHeadBytes},
        {"one byte", tree.AddFile("one.png", "B"), XOBImageLoadError::kUnknownFormat, "", 1},
        {"an empty file", tree.AddFile("empty.png", ""), XOBImageLoadError::kUnknownFormat,
         "file is empty", 0},
        {"a /proc file", "/proc/self/status", XOBImageLoadError::kUnknownFormat, "file is empty",
         0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        gBytesRead = 0;
        EXPECT_EQ(Load(item.path), nullptr);
        EXPECT_EQ(gBytesRead, item.bytesRead);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_EQ(std::string(XOBPixelImage::GetLastLoadErrorDetail()),
                  item.detail.empty() ? XOBPixelImage::DescribeLoadError(item.error) : item.detail);
    }
}

TEST(XOBPixelImageFileReading, TheLimitIsTheLoadersAndAFileAtItLoads) {
    const KYRUtTempTree tree;
    const std::vector<unsigned char> png = kyrut_test::MakePng(4, 4);
    const std::string path = tree.AddFile("a.png", png);
    const XOBImageLimits saved = XOBPixelImage::GetLimits();
    EXPECT_EQ(saved.mMaxFileBytes, std::size_t(256) << 20);
    XOBImageLimits limits = saved;
    limits.mMaxFileBytes = png.size();
    XOBPixelImage::SetLimits(limits);
    XOBPixelImage* atTheLimit = Load(path);
    limits.mMaxFileBytes = png.size() - 1;
    XOBPixelImage::SetLimits(limits);
    XOBPixelImage* overIt = Load(path);
    const std::string detail = XOBPixelImage::GetLastLoadErrorDetail();
    // The limit is on files: the same bytes from memory are the caller's.
    XOBPixelImage* fromMemory = XOBPixelImage::CreateFromMemory(
        png.data(), png.size(), XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    XOBPixelImage::SetLimits(saved);

    ASSERT_NE(atTheLimit, nullptr);
    atTheLimit->Release();
    EXPECT_EQ(overIt, nullptr);
    EXPECT_EQ(detail, "file is larger than the limit (" + std::to_string(png.size()) +
                          " bytes, limit " + std::to_string(png.size() - 1) + ")");
    ASSERT_NE(fromMemory, nullptr);
    fromMemory->Release();
}

// A failing read is told in the system's words, wherever it fails.
TEST(XOBPixelImageFileReading, AReadErrorSaysWhy) {
    const KYRUtTempTree tree;
    const std::string path = tree.AddFile("a.png", kyrut_test::MakePng(4, 4));
    for (const bool inTheHead : {true, false}) {
        SCOPED_TRACE(inTheHead ? "reading the first bytes" : "reading the rest");
        if (inTheHead) {
            gReadError = EIO;
        } else {
            gAfterRead = [] { gReadError = EIO; };
        }
        EXPECT_EQ(Load(path), nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kUnreadable);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "read error: Input/output error");
    }
}

// The size the file had when it was opened bounds the reads: a file that grows
// meanwhile is read as it was, one that shrinks gives what it still holds,
// which the decoder refuses as cut short.
TEST(XOBPixelImageFileReading, AFileThatChangesWhileItIsReadIsReadAsItWasOpened) {
    const KYRUtTempTree tree;
    // Pixels that do not compress, so that half the file ends inside the
    // image data, well past the first bytes read before the rest.
    std::vector<std::uint32_t> noise(32 * 32);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = 0x9e3779b9u * (i + 1);
    const std::vector<unsigned char> png = kyrut_test::MakeRgbaPng(32, 32, noise);
    ASSERT_GT(png.size() / 2, kXOBImageHeadBytes);
    struct Case {
        const char* name;
        std::uintmax_t sizeAfterTheFirstRead;
        XOBImageLoadError error;
    };
    const Case cases[] = {
        {"grows", png.size() + 4096, XOBImageLoadError::kNone},
        {"shrinks", png.size() / 2, XOBImageLoadError::kCorrupt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string path = tree.AddFile("changing.png", png);
        gAfterRead = [&] { std::filesystem::resize_file(path, item.sizeAfterTheFirstRead); };
        gBytesRead = 0;
        XOBPixelImage* image = Load(path);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), item.error);
        EXPECT_LE(gBytesRead, png.size());
        EXPECT_EQ(image != nullptr, item.error == XOBImageLoadError::kNone);
        if (image) image->Release();
    }
}

}  // namespace
