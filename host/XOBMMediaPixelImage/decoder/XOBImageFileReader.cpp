#include "XOBImageFileReader.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "XOBImageDecoder.h"
#include "XOBImageFormats.h"

namespace {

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

// A descriptor closed when this goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor) noexcept : mDescriptor(descriptor) {}
    ~Descriptor() {
        if (mDescriptor >= 0) close(mDescriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const noexcept { return mDescriptor; }

private:
    int mDescriptor;
};

// Opens what `path` names for reading into `descriptor` and examines it into
// `status`, when it is a regular file: the object checked is the object
// opened, whatever replaces it at the path meanwhile. It is first opened only
// to be named (O_PATH), which acts on no device and waits on no FIFO, then
// examined and, being regular, reopened for reading through the system's
// link to that descriptor. Without that folder (no /proc) the path is opened
// again, non-blocking, so that a FIFO put in the file's place since cannot
// hold the open, and it must be the object examined. Reads then block as
// they should on a regular file.
XOBImageLoadError OpenRegularFile(const char* path, const char* descriptorFolder, int& descriptor,
                                  struct stat& status) {
    const Descriptor named(open(path, O_PATH | O_CLOEXEC));
    if (named.Get() < 0) return FailToReach(errno);
    if (fstat(named.Get(), &status) != 0) return FailUnreadable("cannot examine", errno);
    XOBImageLoadError error = CheckIsRegularFile(status);
    if (error != XOBImageLoadError::kNone) return error;

    constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    char link[PATH_MAX];
    std::snprintf(link, sizeof link, "%s/%d", descriptorFolder, named.Get());
    descriptor = open(link, kReadFlags);
    if (descriptor < 0 && errno == ENOENT) descriptor = open(path, kReadFlags);
    if (descriptor < 0) return FailToReach(errno);
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return FailUnreadable("cannot open", errno);
    }

    struct stat opened {};
    if (fstat(descriptor, &opened) != 0) return FailUnreadable("cannot examine", errno);
    error = CheckIsRegularFile(opened);
    if (error != XOBImageLoadError::kNone) return error;
    if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        return XOBFailLoad(XOBImageLoadError::kUnreadable,
                           "the file was replaced while it was opened");
    }
    status = opened;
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

XOBImageFile::~XOBImageFile() {
    if (mDescriptor >= 0) close(mDescriptor);
}

XOBImageLoadError XOBImageFile::Read(std::uint64_t offset, unsigned char* buffer,
                                     std::size_t length) {
    if (offset > mSize || length > mSize - offset) return XOBImageLoadError::kCorrupt;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t count =
            pread(mDescriptor, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (count == 0) return XOBImageLoadError::kCorrupt;
        if (count < 0) {
            if (errno == EINTR) continue;
            return FailUnreadable("read error", errno);
        }
        done += static_cast<std::size_t>(count);
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBImageFile::ReadScattered(std::uint64_t offset, const XOBByteSpan* spans,
                                              std::size_t count) {
    std::uint64_t left = 0;
    for (std::size_t i = 0; i < count; ++i) left += spans[i].mLength;
    if (offset > mSize || left > mSize - offset) return XOBImageLoadError::kCorrupt;
    // A few hundred spans a call: a decoder's batch of rows.
    constexpr int kMaxVectors = IOV_MAX < 256 ? IOV_MAX : 256;
    struct iovec vectors[kMaxVectors];
    std::size_t next = 0;  // the first span not yet filled
    std::size_t into = 0;  // how much of it is
    while (left > 0) {
        int used = 0;
        for (std::size_t i = next; i < count && used < kMaxVectors; ++i, ++used) {
            const std::size_t skip = i == next ? into : 0;
            vectors[used] = {spans[i].mBytes + skip, spans[i].mLength - skip};
        }
        const ssize_t got = preadv(mDescriptor, vectors, used, static_cast<off_t>(offset));
        if (got == 0) return XOBImageLoadError::kCorrupt;
        if (got < 0) {
            if (errno == EINTR) continue;
            return FailUnreadable("read error", errno);
        }
        offset += static_cast<std::uint64_t>(got);
        left -= static_cast<std::uint64_t>(got);
        for (auto filled = static_cast<std::size_t>(got); filled > 0;) {
            const std::size_t room = spans[next].mLength - into;
            if (filled < room) {
                into += filled;
                break;
            }
            filled -= room;
            ++next;
            into = 0;
        }
    }
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBImageFile::ReadWhole(std::unique_ptr<unsigned char[]>& bytes,
                                          std::size_t& size) {
    const auto whole = static_cast<std::size_t>(mSize);  // within the limit, so it fits
    std::unique_ptr<unsigned char[]> read(new unsigned char[whole]);
    std::memcpy(read.get(), mHead, mHeadSize);
    std::size_t rest = 0;
    const XOBImageLoadError error =
        ReadUpTo(mDescriptor, read.get() + mHeadSize, whole - mHeadSize, rest);
    if (error != XOBImageLoadError::kNone) return error;
    bytes = std::move(read);
    size = mHeadSize + rest;
    return XOBImageLoadError::kNone;
}

XOBImageLoadError XOBOpenImageFile(const char* path, const XOBImageLimits& limits,
                                   XOBImageFile& file, const char* descriptorFolder) {
    struct stat status {};
    XOBImageLoadError error = OpenRegularFile(path, descriptorFolder, file.mDescriptor, status);
    if (error != XOBImageLoadError::kNone) return error;

    // The size the file had when it was opened bounds every read: bytes it
    // gains meanwhile are not read. A file of size 0 is read not at all, which
    // also keeps out the system's made-up files (/proc), regular but of size 0
    // whatever they hold.
    const auto length = static_cast<std::uint64_t>(status.st_size);
    if (length > limits.mMaxFileBytes) {
        return XOBFailLoad(XOBImageLoadError::kOverLimits,
                           "file is larger than the limit (%llu bytes, limit %llu)",
                           static_cast<unsigned long long>(length),
                           static_cast<unsigned long long>(limits.mMaxFileBytes));
    }
    if (length == 0) return XOBFailLoad(XOBImageLoadError::kUnknownFormat, "file is empty");
    file.mSize = length;

    // The format is told, and its header checked, from the first bytes
    // before the rest is read.
    error = ReadUpTo(file.mDescriptor, file.mHead,
                     std::min<std::uint64_t>(length, sizeof file.mHead), file.mHeadSize);
    if (error != XOBImageLoadError::kNone) return error;
    file.mFormat =
        XOBFindImageFormat(file.mHead, std::min(file.mHeadSize, kXOBImageSignatureBytes));
    if (!file.mFormat) return XOBImageLoadError::kUnknownFormat;
    if (!file.mFormat->mCheckHead) return XOBImageLoadError::kNone;
    // Within the limit, so the size fits.
    return file.mFormat->mCheckHead(file.mHead, static_cast<std::size_t>(length), limits);
}
