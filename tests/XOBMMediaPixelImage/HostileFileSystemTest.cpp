#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "XOBPixelImage.h"

namespace {

XOBPixelImage* Load(const std::string& path) {
    return XOBPixelImage::CreateFromFile(XOBString(path.c_str()), XOB_PIXELS_READ_ONLY,
                                         XOB_LOAD_DEFAULT);
}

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

}  // namespace
