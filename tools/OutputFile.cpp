#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace kyrut_image {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes everything to `fd`; the errno of the failure, or 0.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::optional<std::string> WriteToStandardOutput(const void* bytes, std::size_t size) {
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, stdout) == size;
    if (written && std::fflush(stdout) == 0) return std::nullopt;
    return "cannot write standard output: " + (errno ? Reason(errno) : std::string("write error"));
}

std::optional<std::string> WriteInPlace(const std::string& path, const char* bytes,
                                        std::size_t size) {
    // Non-blocking only to open: a FIFO without a reader fails at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENXIO ? std::string("no process is reading from it") : Reason(errno);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    int error = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? errno : 0;
    if (error == 0) error = WriteAll(fd, bytes, size);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Reason(error);
    return std::nullopt;
}

// Creates a new file beside `target`, named after it, that no one else has:
// its descriptor, or -1 with errno set.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::mt19937 random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
        temporary = folder;
        temporary.append(".").append(base).append(".").append(suffix).append(".tmp");
        // 0666: the umask decides, as for any file the user creates.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::optional<std::string> ReplaceRegularFile(const std::string& target, const char* bytes,
                                              std::size_t size) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) return "cannot create a file beside it: " + Reason(errno);
    int error = WriteAll(fd, bytes, size);
    // On disk before it takes the old file's place: a crash leaves one or the other.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return std::nullopt;
    ::unlink(temporary.c_str());
    return Reason(error);
}

}  // namespace

bool IsStandardOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat file;
    struct stat out;
    return ::stat(path.c_str(), &file) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

std::optional<std::string> WriteOutputFile(const std::string& path, const void* bytes,
                                           std::size_t size) {
    const char* data = static_cast<const char*>(bytes);
    if (IsStandardOutput(path)) return WriteToStandardOutput(bytes, size);
    struct stat file;
    if (::stat(path.c_str(), &file) != 0) {
        if (errno != ENOENT) return Reason(errno);
        struct stat link;
        if (::lstat(path.c_str(), &link) == 0) {
            return std::string("a symbolic link to a file that does not exist; not replaced");
        }
        return ReplaceRegularFile(path, data, size);
    }
    if (!S_ISREG(file.st_mode)) return WriteInPlace(path, data, size);
    // Through a link, the file it names is replaced and the link stays.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return Reason(errno);
    return ReplaceRegularFile(resolved, data, size);
}

}  // namespace kyrut_image
