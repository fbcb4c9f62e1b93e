/*
 * Joins folders with paths and asks the file system what lies at the result. A join is measured by
 * Pieces and copied by Write; a probe ends in StatAndReport, which calls stat and sorts the
 * outcome. The two list searches run JoinToProbe and then ProbeJoined for one folder after another
 * until a candidate is accepted. Probe outcomes and joins that are too long for a path buffer go
 * to ReportProbe, which tells the debug trace and the one observer kept for the whole process.
 */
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

// A join, measured: the folder without its trailing separators and the path
// without its leading ones, with one "/" between them unless the folder is the
// root or the path ends up empty. An empty folder or path leaves the other one
// as it is.
struct JoinPieces {
    // Both views borrow the caller's text, so the pieces must be used while that text is alive and
    // unchanged.
    std::string_view first;
    std::string_view second;
    bool slash = false;

    std::size_t Length() const { return first.size() + (slash ? 1 : 0) + second.size(); }
};

// "a/" with "/b" gives "a", a slash and "b", length 3. "/" with "b" needs no slash and gives "/b";
// "a/" with "/" gives just "a".
JoinPieces Pieces(std::string_view folder, std::string_view path) {
    if (folder.empty() || path.empty()) return {folder.empty() ? path : folder, {}, false};
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.remove_suffix(1);
    while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
    // The folder loop stops at one character, so a folder of "//" arrives here as "/" and already
    // supplies the separator.
    const bool rootFolder = folder.size() == 1 && IsSeparator(folder[0]);
    return {folder, path, !rootFolder && !path.empty()};
}

// Writes the pieces and a NUL at `out`, which may be where the folder lies.
void Write(char* out, const JoinPieces& pieces) {
    char* cursor = out;
    const auto put = [&cursor](std::string_view text) {
        // An empty view may hold a null pointer, which memmove must not be given even for 0 bytes.
        if (text.empty()) return;
        // memmove, because the folder may already lie at `out`. The second piece is read after the
        // first is written, so it must not lie in bytes that the first piece or the slash
        // overwrites.
        std::memmove(cursor, text.data(), text.size());
        cursor += text.size();
    };
    put(pieces.first);
    if (pieces.slash) *cursor++ = '/';
    put(pieces.second);
    // Copied whole, then mended: most paths hold no "\" at all.
    for (char* c = out; (c = static_cast<char*>(std::memchr(c, '\\', cursor - c)));) *c = '/';
    *cursor = '\0';
}

// Out of line, so that a probe nobody traces pays nothing for the line.
[[gnu::noinline]] void TraceProbe(const char* path, XOBFileProbeAnswer answer) {
    XOBDebugTraceWrite("lookup", "probe " + XOBDescribeFileProbe(path, answer));
}

void ReportProbe(const char* path, XOBFileProbeKind kind, XOBFileProbeAnswer answer) {
    // The trace's topics are read once per process: so is the answer.
    static const bool traced = XOBDebugTraceEnabled("lookup");
    if (traced) TraceProbe(path, answer);
    // The observer runs before the probe returns. `path` may be a temporary string, so an observer
    // that wants to keep the text has to copy it.
    if (gObserver) gObserver(path, kind, answer, gObserverContext);
}

// Two results are kept apart: `found` says what exists, `answer` whether this kind of probe wanted
// it. A folder is always kFolder, but its answer is kFound for kVariablePath and kDirectory
// otherwise; a device is kNothing with the answer kSpecialFile. When stat fails for whatever
// reason the answer is kNotFound, and `*st` must not be read.
Found StatAndReport(const char* path, XOBFileProbeKind kind, struct stat* st) {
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
    ReportProbe(path, kind, answer);
    return found;
}

// "\" separates like "/": the file system is asked with the one it knows.
[[gnu::noinline]] Found ProbeWithSlashes(const char* path, XOBFileProbeKind kind, struct stat* st) {
    std::string mended = path;
    for (char& c : mended) c = c == '\\' ? '/' : c;
    return StatAndReport(mended.c_str(), kind, st);
}

}  // namespace

std::string Join(std::string_view folder, std::string_view path) {
    const JoinPieces pieces = Pieces(folder, path);
    std::string joined(pieces.Length(), '\0');
    Write(joined.data(), pieces);
    return joined;
}

bool JoinToProbe(char* out, std::string_view folder, std::string_view path, XOBFileProbeKind kind) {
    // The length leaves out the NUL: 259 still fits the 260 bytes, 260 does not.
    if (XOBJoinPath(folder, path, out, XOB_MAX_PATH) < XOB_MAX_PATH) return true;
    // `out` holds "" by now, so the path is joined again at full length for the observers to see.
    ReportProbe(Join(folder, path).c_str(), kind, XOBFileProbeAnswer::kTooLong);
    return false;
}

Found ProbeJoined(const char* path, XOBFileProbeKind kind) {
    struct stat st;
    return StatAndReport(path, kind, &st);
}

Found Probe(const char* path, XOBFileProbeKind kind, void* statBuffer) {
    struct stat local;
    struct stat* const st = statBuffer ? static_cast<struct stat*>(statBuffer) : &local;
    // The copy with mended separators is made only for a path that holds a "\".
    return std::strchr(path, '\\') ? ProbeWithSlashes(path, kind, st)
                                   : StatAndReport(path, kind, st);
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
    const xob_path::JoinPieces pieces = xob_path::Pieces(folder, path);
    const std::size_t length = pieces.Length();
    // Strictly less, so that one byte is left for the NUL.
    if (length < capacity) {
        xob_path::Write(out, pieces);
    } else if (capacity > 0) {
        out[0] = '\0';
    }
    return length;
}

long XOBMakePath(XOBUnicodeString* folder, XOBUnicodeString* path) {
    if (!folder || !path) return XOB_E_INVALIDARG;
    // The joined text is complete in a string of its own before `*folder` is replaced, so both
    // arguments may be the same object.
    const std::string joined = xob_path::Join(folder->CastToCharPtr(), path->CastToCharPtr());
    *folder = XOBUnicodeString(joined.data(), joined.size());
    return S_OK;
}

const char* XOBFindPath(const char* fileName, const char* folderList) {
    if (!fileName || !*fileName || !folderList) return nullptr;
    // A plain char array per thread: no destructor has to run when the thread ends.
    thread_local char found[XOB_MAX_PATH];
    const std::string_view name(fileName);
    const bool hit = XOBForEachListEntry(folderList, [&](std::string_view folder) {
        // The join has to come first: when it fails, `found` holds "" and there is nothing to
        // probe. With "/a;;/b" and "x" the candidates are "/a/x" and "/b/x".
        return xob_path::JoinToProbe(found, folder, name, XOBFileProbeKind::kFindPath) &&
               xob_path::ProbeJoined(found, XOBFileProbeKind::kFindPath) == xob_path::Found::kFile;
    });
    return hit ? found : nullptr;
}

int XOBGetFileInfo(const char* path, XOBFileInfo* info) {
    if (!path || !*path) return static_cast<int>(XOB_E_INVALIDARG);
    struct stat st;
    // `st` is filled whenever the result is kFile, so the fields below are read only after this
    // test.
    if (xob_path::Probe(path, XOBFileProbeKind::kFileInfo, &st) != xob_path::Found::kFile) {
        return static_cast<int>(XOB_E_NOTFOUND);
    }
    if (info) {
        // Clears mReserved too, so the caller gets no leftover bytes in the record.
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
    // Emptied before the other checks, so that the early failures below leave "" as well.
    out[0] = '\0';
    if (!relativePath || !variableName) return XOB_E_INVALIDARG;
    const char* folders = std::getenv(variableName);
    if (!folders) return XOB_E_NOTFOUND;
    const bool hit = XOBForEachListEntry(folders, [&](std::string_view folder) {
        // An empty `relativePath` joins to the folder itself, so the first listed folder that
        // exists is then the hit. A device or socket counts as kNothing and the search goes on.
        return xob_path::JoinToProbe(out, folder, relativePath, XOBFileProbeKind::kVariablePath) &&
               xob_path::ProbeJoined(out, XOBFileProbeKind::kVariablePath) !=
                   xob_path::Found::kNothing;
    });
    // A candidate that was joined but not found is still in `out`.
    if (!hit) out[0] = '\0';
    return hit ? S_OK : XOB_E_NOTFOUND;
}
