#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtLoadImage.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "XOBImageFileReader.h"
#include "XOBLoadErrorDetail.h"
#include "XOBPixelImage.h"

namespace {

// Runs once before the next open() of this program that opens for reading
// (not O_PATH), the file reader's included: this program's definition takes
// the place of the C library's, which it calls. Set, it stands for whatever
// replaces the file at its path between the check and the open.
std::function<void()> gBeforeReadOpen;

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    using Open = int (*)(const char*, int, ...);
    static const auto system = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    if (!system) std::abort();
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (!(flags & O_PATH) && gBeforeReadOpen) std::exchange(gBeforeReadOpen, nullptr)();
    return system(path, flags, mode);
}

namespace {

// A folder that is not there: the reader then opens as on a system without
// /proc.
constexpr char kNoDescriptorFolder[] = "/nonexistent/self/fd";

// Points the link at `target` in one step, as rename replaces a name.
void Repoint(const std::string& link, const std::string& target) {
    const std::string next = link + ".next";
    unlink(next.c_str());
    if (symlink(target.c_str(), next.c_str()) != 0 || rename(next.c_str(), link.c_str()) != 0) {
        std::abort();
    }
}

struct Opened {
    XOBImageLoadError mError;
    std::string mDetail;
    std::uint64_t mSize;
    const char* mFormat;
};

Opened OpenFile(const std::string& path, const char* descriptorFolder) {
    XOBClearLoadErrorDetail();
    XOBImageFile file;
    const XOBImageLoadError error =
        XOBOpenImageFile(path.c_str(), XOBImageLimits(), file, descriptorFolder);
    return {error, XOBLoadErrorDetail(), file.Size(), file.Format() ? file.Format()->mName : ""};
}

// What is checked is what is opened: a file replaced at its path after it
// was checked is still the one read through the system's descriptor links;
// without them, the path is opened again without waiting, and what it opens
// must be the object checked, else it is refused with the reason.
TEST(XOBImageFileReader, OpensTheObjectItChecked) {
    const KYRUtTempTree tree;
    const std::vector<unsigned char> png = kyrut_test::MakePng(3, 2);
    const std::string good = tree.AddFile("good.png", png);
    const std::string other = tree.AddFile("other.png", kyrut_test::MakePng(5, 5));
    const std::string fifo = tree.AddFifo("fifo.png");
    struct Case {
        const char* mName;
        const char* mDescriptorFolder;
        std::string mReplacement;  // "" for none
        XOBImageLoadError mError;
        std::string mDetail;
    };
    const std::string notRegular = "not a regular file";
    const std::string replaced = "the file was replaced while it was opened";
    const Case cases[] = {
        {"as it is", kXOBDescriptorFolder, "", XOBImageLoadError::kNone, ""},
        {"replaced by a FIFO", kXOBDescriptorFolder, fifo, XOBImageLoadError::kNone, ""},
        {"replaced by another file", kXOBDescriptorFolder, other, XOBImageLoadError::kNone, ""},
        {"as it is, no /proc", kNoDescriptorFolder, "", XOBImageLoadError::kNone, ""},
        {"replaced by a FIFO, no /proc", kNoDescriptorFolder, fifo, XOBImageLoadError::kUnreadable,
         notRegular},
        {"replaced by another file, no /proc", kNoDescriptorFolder, other,
         XOBImageLoadError::kUnreadable, replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::string link = tree.Path("link.png");
        Repoint(link, good);
        if (!c.mReplacement.empty()) gBeforeReadOpen = [&] { Repoint(link, c.mReplacement); };
        const KYRUtWatchdog watchdog(c.mName);
        const Opened opened = OpenFile(link, c.mDescriptorFolder);
        gBeforeReadOpen = nullptr;
        EXPECT_EQ(opened.mError, c.mError);
        EXPECT_EQ(opened.mDetail, c.mDetail);
        if (c.mError == XOBImageLoadError::kNone) {
            EXPECT_EQ(opened.mSize, png.size());
            EXPECT_STREQ(opened.mFormat, "PNG");
        }
    }
}

// A link swapped between a PNG and a FIFO while it is loaded, again and
// again: no load blocks, and every one that succeeds gives the PNG.
TEST(XOBImageFileReader, ALinkSwappedToAFifoNeverBlocksALoad) {
    const KYRUtTempTree tree;
    const std::vector<unsigned char> png = kyrut_test::MakePng(3, 2, 0x11223344u);
    const std::string good = tree.AddFile("good.png", png);
    const std::string fifo = tree.AddFifo("fifo.png");
    const std::string link = tree.Path("link.png");
    Repoint(link, good);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (bool toFifo = true; !stop; toFifo = !toFifo) Repoint(link, toFifo ? fifo : good);
    });
    constexpr int kLoads = 2000;
    int loaded = 0;
    {
        const KYRUtWatchdog watchdog("loads through a link swapped to a FIFO");
        for (int i = 0; i < kLoads; ++i) {
            XOBPixelImage* image = kyrut_test::Load(link);
            if (image) {
                ++loaded;
                int width = 0;
                int height = 0;
                image->GetSize(width, height);
                EXPECT_EQ(width, 3);
                EXPECT_EQ(height, 2);
                EXPECT_EQ(image->GetPixels()[0], 0x11);
                image->Release();
            } else {
                EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kUnreadable);
                EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), "not a regular file");
            }
            // The reader's way without /proc too: it must not block either.
            const Opened opened = OpenFile(link, kNoDescriptorFolder);
            if (opened.mError == XOBImageLoadError::kNone) {
                EXPECT_EQ(opened.mSize, png.size());
            } else {
                EXPECT_EQ(opened.mError, XOBImageLoadError::kUnreadable);
            }
        }
    }
    stop = true;
    swapper.join();
    EXPECT_GT(loaded, 0);
}

}  // namespace
