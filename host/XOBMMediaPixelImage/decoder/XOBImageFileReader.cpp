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

// Why a file could not be read, in a user's words.
XOBImageLoadError FailUnreadable(const char* what, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "permission denied");
        case EISDIR:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "is a directory");
        default:
            return XOBFailLoad(XOBImageLoadError::kUnreadable, "%s: %s", what,
                               strerrordesc_np(error));
    }
}

}  // namespace

XOBImageLoadError XOBReadImageFile(const char* path, std::size_t maxBytes,
                                   std::unique_ptr<unsigned char[]>& bytes, std::size_t& size) {
    const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return XOBImageLoadError::kNotFound;
        return FailUnreadable("cannot open", errno);
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) return FailUnreadable("cannot examine", errno);
    if (S_ISDIR(status.st_mode)) return FailUnreadable("cannot read", EISDIR);
    if (!S_ISREG(status.st_mode)) {
        return XOBFailLoad(XOBImageLoadError::kUnreadable, "not a regular file");
    }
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
