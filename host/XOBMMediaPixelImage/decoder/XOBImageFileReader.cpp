#include "XOBImageFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "XOBImageDecoder.h"

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) noexcept : mDescriptor(descriptor) {}
    ~FileDescriptor() {
        if (mDescriptor >= 0) close(mDescriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const noexcept { return mDescriptor; }

private:
    int mDescriptor;
};

// Why a file could not be read, in a user's words: the few reasons a user
// meets in plain words, any other in the system's.
XOBImageLoadError FailUnreadable(const char* what, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "permission denied");
        case EISDIR:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "is a directory");
        case ELOOP:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "too many levels of symbolic links");
        default:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "%s: %s", what,
                               strerrordesc_np(error));
    }
}

// Why a path could not be reached: nothing there, or something in the way.
XOBImageLoadError FailToReach(int error) {
    if (error == ENOENT || error == ENOTDIR) return XOBImageLoadError::kNotFound;
    return FailUnreadable("cannot open", error);
}

// Only a regular file is read: a FIFO, socket or device could block or never
// end, and a directory holds no image.
XOBImageLoadError CheckIsRegularFile(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return FailUnreadable("cannot read", EISDIR);
    if (!S_ISREG(status.st_mode)) {
        return XOBFailLoad(XOBImageLoadError::kUnreadable, "not a regular file");
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes,
                                   std::unique_ptr<unsigned char[]>& bytes, std::size_t& size) {
    // Asked of the path first, so that a device is never even opened: opening
    // some acts (rewinds a tape, arms a watchdog).
    struct stat status {};
    if (stat(path, &status) != 0) return FailToReach(errno);
    XOBImageLoadError error = CheckIsRegularFile(status);
    if (error != XOBImageLoadError::kNone) return error;

    // Non-blocking, so that a FIFO put in the file's place since cannot hold
    // the open; asked again of what was opened, which is what is read.
    const FileDescriptor file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return FailToReach(errno);
    if (fstat(file.Get(), &status) != 0) return FailUnreadable("cannot examine", errno);
    error = CheckIsRegularFile(status);
    if (error != XOBImageLoadError::kNone) return error;
    const auto length = static_cast<std::size_t>(status.st_size);
    if (length > maxBytes) return XOBImageLoadError::kOverLimits;

    std::unique_ptr<unsigned char[]> buffer(new unsigned char[length > 0 ? length : 1]);
    std::size_t done = 0;
    while (done < length) {  // a file that shrinks meanwhile gives what it still holds
        const ssize_t count = read(file.Get(), buffer.get() + done, length - done);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return FailUnreadable("read error", errno);
        }
        done += static_cast<std::size_t>(count);
    }
    bytes = std::move(buffer);
    size = done;
    return XOBImageLoadError::kNone;
}
