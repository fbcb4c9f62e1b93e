#include "XOBPath.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "XOBDebugTrace.h"
#include "XOBForEachListEntry.h"
#include "XOBResult.h"
#include "internal/XOBPathJoin.h"

namespace xob_path {

namespace {

XOBFileProbeObserver gObserver = nullptr;
void* gObserverContext = nullptr;

// The folder without its trailing separators and the path without its
// leading ones: the join puts exactly one "/" between them.
void Trim(std::string_view& folder, std::string_view& path) {
    while (!folder.empty() && IsSeparator(folder.back()) && folder.size() > 1) {
        folder.remove_suffix(1);
    }
    while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
}

void Tell(const char* path, XOBFileProbeKind kind, XOBFileProbeAnswer answer) {
    // The trace's topics are read once per process: so is the answer.
    static const bool traced = XOBDebugTraceEnabled("lookup");
    if (traced) {
        XOBDebugTraceWrite("lookup", "probe " + XOBDescribeFileProbe(path, answer));
    }
    if (gObserver) gObserver(path, kind, answer, gObserverContext);
}

}  // namespace

std::size_t JoinedLength(std::string_view folder, std::string_view path) {
    if (folder.empty()) return path.size();
    if (path.empty()) return folder.size();
    Trim(folder, path);
    const bool rootFolder = folder.size() == 1 && IsSeparator(folder[0]);
    return folder.size() + (rootFolder || path.empty() ? 0 : 1) + path.size();
}

void JoinInto(char* out, std::string_view folder, std::string_view path) {
    char* cursor = out;
    // Copied whole, then mended: most paths hold no "\\" at all.
    const auto put = [&cursor](std::string_view text) {
        if (text.empty()) return;
        std::memmove(cursor, text.data(), text.size());  // `out` may be `folder`
        char* const end = cursor + text.size();
        for (char* c = cursor; (c = static_cast<char*>(std::memchr(c, '\\', end - c)));) *c = '/';
        cursor = end;
    };
    if (folder.empty() || path.empty()) {
        put(folder.empty() ? path : folder);
    } else {
        Trim(folder, path);
        put(folder);
        const bool rootFolder = folder.size() == 1 && IsSeparator(folder[0]);
        if (!rootFolder && !path.empty()) *cursor++ = '/';
        put(path);
    }
    *cursor = '\0';
}

bool JoinIntoBuffer(char* out, std::size_t capacity, std::string_view folder,
                    std::string_view path) {
    if (JoinedLength(folder, path) >= capacity) {
        out[0] = '\0';
        return false;
    }
    JoinInto(out, folder, path);
    return true;
}

std::string Join(std::string_view folder, std::string_view path) {
    std::string joined(JoinedLength(folder, path), '\0');
    JoinInto(joined.data(), folder, path);
    return joined;
}

bool JoinToProbe(char* out, std::string_view folder, std::string_view path, XOBFileProbeKind kind) {
    if (JoinIntoBuffer(out, XOB_MAX_PATH, folder, path)) return true;
    Tell(Join(folder, path).c_str(), kind, XOBFileProbeAnswer::kTooLong);
    return false;
}

Found Probe(const char* path, XOBFileProbeKind kind, void* statBuffer) {
    // "\" separates like "/": ask the file system with the one it knows.
    std::string normalized;
    if (std::strchr(path, '\\')) {
        normalized = path;
        for (char& c : normalized) c = c == '\\' ? '/' : c;
        path = normalized.c_str();
    }
    struct stat local;
    struct stat* st = statBuffer ? static_cast<struct stat*>(statBuffer) : &local;
    Found found = Found::kNothing;
    XOBFileProbeAnswer answer = XOBFileProbeAnswer::kNotFound;
    if (::stat(path, st) == 0) {
        found = S_ISREG(st->st_mode)   ? Found::kFile
                : S_ISDIR(st->st_mode) ? Found::kFolder
                                       : Found::kNothing;
        const bool sought = found == Found::kFile ||
                            (found == Found::kFolder && kind == XOBFileProbeKind::kVariablePath);
        answer = sought                    ? XOBFileProbeAnswer::kFound
                 : found == Found::kFolder ? XOBFileProbeAnswer::kDirectory
                                           : XOBFileProbeAnswer::kSpecialFile;
    }
    Tell(path, kind, answer);
    return found;
}

void SetObserver(XOBFileProbeObserver observer, void* context) {
    gObserver = observer;
    gObserverContext = observer ? context : nullptr;
}

}  // namespace xob_path

void XOBSetFileProbeObserver(XOBFileProbeObserver observer, void* context) {
    xob_path::SetObserver(observer, context);
}

long XOBMakePath(const char* folder, const char* path, char* out) {
    if (!out) return XOB_E_INVALIDARG;
    if (!folder || !path) {
        out[0] = '\0';
        return XOB_E_INVALIDARG;
    }
    return xob_path::JoinToProbe(out, folder, path, XOBFileProbeKind::kMakePath)
               ? S_OK
               : XOB_E_PATHTOOLONG;
}

std::size_t XOBJoinPath(std::string_view folder, std::string_view path, char* out,
                        std::size_t capacity) {
    const std::size_t length = xob_path::JoinedLength(folder, path);
    if (length < capacity) {
        xob_path::JoinInto(out, folder, path);
    } else if (capacity > 0) {
        out[0] = '\0';
    }
    return length;
}

long XOBMakePath(XOBUnicodeString* folder, XOBUnicodeString* path) {
    if (!folder || !path) return XOB_E_INVALIDARG;
    const std::string joined = xob_path::Join(folder->CastToCharPtr(), path->CastToCharPtr());
    *folder = XOBUnicodeString(joined.data(), joined.size());
    return S_OK;
}

const char* XOBFindPath(const char* fileName, const char* folderList) {
    if (!fileName || !*fileName || !folderList) return nullptr;
    thread_local char found[XOB_MAX_PATH];
    const std::string_view name(fileName);
    const bool hit = XOBForEachListEntry(folderList, [&](std::string_view folder) {
        return xob_path::JoinToProbe(found, folder, name, XOBFileProbeKind::kFindPath) &&
               xob_path::Probe(found, XOBFileProbeKind::kFindPath) == xob_path::Found::kFile;
    });
    return hit ? found : nullptr;
}

int XOBGetFileInfo(const char* path, XOBFileInfo* info) {
    if (!path || !*path) return static_cast<int>(XOB_E_INVALIDARG);
    struct stat st;
    if (xob_path::Probe(path, XOBFileProbeKind::kFileInfo, &st) != xob_path::Found::kFile) {
        return static_cast<int>(XOB_E_NOTFOUND);
    }
    if (info) {
        std::memset(info, 0, sizeof *info);
        info->mSize = static_cast<unsigned long long>(st.st_size);
        info->mModifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
        info->mModifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
        info->mMode = static_cast<unsigned int>(st.st_mode);
    }
    return 0;
}

long XOBGetFilePathFromOfficialVariable(const char* relativePath, const char* variableName,
                                        char* out) {
    if (!out) return XOB_E_INVALIDARG;
    out[0] = '\0';
    if (!relativePath || !variableName) return XOB_E_INVALIDARG;
    const char* folders = std::getenv(variableName);
    if (!folders) return XOB_E_NOTFOUND;
    const bool hit = XOBForEachListEntry(folders, [&](std::string_view folder) {
        return xob_path::JoinToProbe(out, folder, relativePath, XOBFileProbeKind::kVariablePath) &&
               xob_path::Probe(out, XOBFileProbeKind::kVariablePath) != xob_path::Found::kNothing;
    });
    if (!hit) out[0] = '\0';
    return hit ? S_OK : XOB_E_NOTFOUND;
}
