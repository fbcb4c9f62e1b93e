#include "XOBImageFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "XOBImageDecoder.h"
#include "XOBImageFormats.h"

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

// Reads up to `length` bytes into `buffer`, fewer only where the file ends
// first; `done` tells how many came.
XOBImageLoadError ReadUpTo(int descriptor, unsigned char* buffer, std::size_t length,
                           std::size_t& done) {
    done = 0;
    while (done < length) {
        const ssize_t count = read(descriptor, buffer + done, length - done);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return FailUnreadable("read error", errno);
        }
        done += static_cast<std::size_t>(count);
    }
    return XOBImageLoadError::kNone;
}

}  // namespace

XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes, XOBImageFile& file) {
    // Asked of the path first, so that a device is never even opened: opening
    // some acts (rewinds a tape, arms a watchdog).
    struct stat status {};
    if (stat(path, &status) != 0) return FailToReach(errno);
    XOBImageLoadError error = CheckIsRegularFile(status);
    if (error != XOBImageLoadError::kNone) return error;

    // Non-blocking, so that a FIFO put in the file's place since cannot hold
    // the open; asked again of what was opened, which is what is read.
    const FileDescriptor descriptor(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.Get() < 0) return FailToReach(errno);
    if (fstat(descriptor.Get(), &status) != 0) return FailUnreadable("cannot examine", errno);
    error = CheckIsRegularFile(status);
    if (error != XOBImageLoadError::kNone) return error;

    // The size the file had when it was opened bounds every read: bytes it
    // gains meanwhile are not read, and one that shrinks gives what it still
    // holds. A file of size 0 is read not at all, which also keeps out the
    // system's made-up files (/proc), regular but of size 0 whatever they hold.
    const auto length = static_cast<std::uint64_t>(status.st_size);
    if (length > maxBytes) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "file is larger than the limit (%llu bytes, limit %llu)",
                           static_cast<unsigned long long>(length),
                           static_cast<unsigned long long>(maxBytes));
    }
    if (length == 0) return XOBFailLoad(XOBImageLoadError::kUnknownFormat, "file is empty");

    // The format is told from the first bytes before the rest is read.
    unsigned char head[kXOBImageSignatureBytes];
    std::size_t headSize = 0;
    error =
        ReadUpTo(descriptor.Get(), head, std::min<std::uint64_t>(length, sizeof head), headSize);
    if (error != XOBImageLoadError::kNone) return error;
    const XOBImageFormat* format = XOBFindImageFormat(head, headSize);
    if (!format) return XOBImageLoadError::kUnknownFormat;

    const auto size = static_cast<std::size_t>(length);  // within maxBytes, so it fits
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    std::memcpy(bytes.get(), head, headSize);
    std::size_t rest = 0;
    error = ReadUpTo(descriptor.Get(), bytes.get() + headSize, size - headSize, rest);
    if (error != XOBImageLoadError::kNone) return error;
    file.mBytes = std::move(bytes);
    file.mSize = headSize + rest;
    file.mFormat = format;
    return XOBImageLoadError::kNone;
}
