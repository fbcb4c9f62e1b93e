#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

#include "InterruptCleanup.h"

namespace kyrut_image {

namespace {

constexpr const char* kTemporaryPrefix = ".kyrut-image-";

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
    // Straight to the descriptor, after whatever stdio holds: a failure is
    // told once, here, and not again when stdout is flushed at the end.
    std::cout.flush();
    std::fflush(stdout);
    const int error = WriteAll(STDOUT_FILENO, static_cast<const char*>(bytes), size);
    return error == 0 ? std::nullopt : std::optional(Reason(error));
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

// `target`'s folder: "." for a bare name.
std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : target.substr(0, slash);
}

// Creates a new file in `target`'s folder that no one else has, and has
// `cleanup` remove it on an interrupt: its descriptor, or -1 with errno set.
// The name is short and fixed rather than made from the target's, so it fits
// wherever the target's name does.
int CreateTemporaryBeside(const std::string& target, std::string& temporary,
                          InterruptCleanup& cleanup) {
    const std::string folder = target.find('/') == std::string::npos ? "" : FolderOf(target);
    static std::mt19937 random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
        temporary = folder.empty() || folder == "/" ? folder : folder + "/";
        temporary.append(kTemporaryPrefix).append(suffix).append(".tmp");
        if (temporary.size() > InterruptCleanup::kMaxPath) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const InterruptCleanup::Hold hold;
        // 0666: the umask decides, as for any file the user creates.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd >= 0) cleanup.Remember(temporary);
        if (fd >= 0 || error != EEXIST) {
            errno = error;
            return fd;
        }
    }
    return -1;
}

// Why no file could be made beside `target`, naming the folder that is
// missing, when that is why.
std::string CreateFailure(const std::string& target, int error) {
    const std::string folder = FolderOf(target);
    struct stat st;
    if ((error == ENOENT || error == ENOTDIR) && ::stat(folder.c_str(), &st) != 0) {
        return "the folder \"" + folder + "\" does not exist";
    }
    if (error == ENOTDIR) return "\"" + folder + "\" is not a folder";
    return "cannot create a file beside it: " + Reason(error);
}

// The replaced file's permission bits, and its owner and group where this
// process may give them (as root; a group the user belongs to): set before a
// byte is written, so a sheet kept private is never readable meanwhile.
int KeepOwnerAndMode(int fd, const struct stat& replaced) {
    // Group and owner apart: the group is kept even where the owner cannot be.
    // Ownership is kept where it can be, as cp does; a failure is no error.
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));
    static_cast<void>(::fchown(fd, replaced.st_uid, static_cast<gid_t>(-1)));
    return ::fchmod(fd, replaced.st_mode & 0777) == 0 ? 0 : errno;
}

// For the tool's tests of interruption alone: "KYRUT_IMAGE_TEST_HOLD_MS=N"
// waits N milliseconds (10 s at most) with the complete temporary file in
// place, before it is renamed. Nothing else changes; unset, nothing waits.
void HoldForTests() {
    const char* value = std::getenv("KYRUT_IMAGE_TEST_HOLD_MS");
    if (!value) return;
    const long milliseconds = std::min(std::max(std::strtol(value, nullptr, 10), 0L), 10000L);
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

// `replaced` is the existing file that the target names, or null when there
// is none yet.
std::optional<std::string> ReplaceRegularFile(const std::string& target, const char* bytes,
                                              std::size_t size, const struct stat* replaced) {
    InterruptCleanup cleanup;
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary, cleanup);
    if (fd < 0) return CreateFailure(target, errno);
    int error = replaced ? KeepOwnerAndMode(fd, *replaced) : 0;
    if (error == 0) error = WriteAll(fd, bytes, size);
    // On disk before it takes the old file's place: a crash leaves one or the other.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) HoldForTests();
    const InterruptCleanup::Hold hold;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    cleanup.Forget();
    return error == 0 ? std::nullopt : std::optional(Reason(error));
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
        // A file where a folder should be is told by the creation below.
        if (errno != ENOENT && errno != ENOTDIR) return Reason(errno);
        struct stat link;
        if (::lstat(path.c_str(), &link) == 0) {
            return std::string("a symbolic link to a file that does not exist; not replaced");
        }
        return ReplaceRegularFile(path, data, size, nullptr);
    }
    if (!S_ISREG(file.st_mode)) return WriteInPlace(path, data, size);
    // Through a link, the file it names is replaced and the link stays.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return Reason(errno);
    // A file the user may not write is not replaced either, as cp would not
    // overwrite it (root may write any).
    if (::faccessat(AT_FDCWD, resolved, W_OK, AT_EACCESS) != 0) {
        return "the file may not be written (" + Reason(errno) + "), so it is not replaced";
    }
    return ReplaceRegularFile(resolved, data, size, &file);
}

}  // namespace kyrut_image
