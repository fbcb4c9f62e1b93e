#ifndef XOB_PATH_H
#define XOB_PATH_H

#include <cstddef>
#include <string_view>

#include "QN7GROUPExport.h"
#include "XOBUnicodeString.h"

/// Path functions of the host. Both "\" and "/" separate path parts in what
/// these functions read; what they write uses "/" alone.
///
/// Every character output buffer is XOB_MAX_PATH bytes: one path of at most 259
/// characters and its NUL. A result that would need more is a failure: the
/// buffer receives an empty string and the function gives a failure code.
/// Nothing is ever written past byte XOB_MAX_PATH.
constexpr int XOB_MAX_PATH = 260;

/// What XOBGetFileInfo reports about a file; 48 bytes, as callers reserve.
struct XOBFileInfo {
    unsigned long long mSize;
    long long mModifiedSeconds;
    long long mModifiedNanoseconds;
    unsigned int mMode;
    unsigned int mReserved[5];
};
static_assert(sizeof(XOBFileInfo) == 48, "callers reserve 48 bytes for the record");

/// Joins `folder` and `path` with exactly one "/" into `out`, `capacity` bytes
/// (no separator when either is empty), telling no probe observer: a join for
/// later probes, not a probe. Gives the joined length without the NUL; when
/// that is `capacity` or more, `out` receives "" (if it has a byte) and the
/// caller may join again with room.
QN7GROUP_EXPORT std::size_t XOBJoinPath(std::string_view folder, std::string_view path, char* out,
                                        std::size_t capacity);

/// XOBJoinPath into a path buffer, as a result code: S_OK, or
/// XOB_E_PATHTOOLONG (the probe observers are told of the path too long) /
/// XOB_E_INVALIDARG with `out` empty.
QN7GROUP_EXPORT long XOBMakePath(const char* folder, const char* path, char* out);

/// `*folder` becomes `*folder` joined with `*path`; `*path` is unchanged. No
/// length limit applies to strings.
QN7GROUP_EXPORT long XOBMakePath(XOBUnicodeString* folder, XOBUnicodeString* path);

/// The full path of the first existing regular file `fileName` among the
/// ";"-separated `folderList` (empty entries skipped, too-long candidates not
/// found), or null. The text is the host's, valid on this thread until the next
/// call.
QN7GROUP_EXPORT const char* XOBFindPath(const char* fileName, const char* folderList);

/// 0 when `path` names an existing regular file (or a link to one), `*info`
/// then filled when not null; a failure code otherwise (folders included).
QN7GROUP_EXPORT int XOBGetFileInfo(const char* path, XOBFileInfo* info);

/// Writes into `out` the first folder of the ";"-separated variable under which
/// `relativePath` exists (file or folder), joined with it, and gives S_OK. With
/// none (candidates that would not fit count as none), writes "" and gives a
/// failure code.
QN7GROUP_EXPORT long XOBGetFilePathFromOfficialVariable(const char* relativePath,
                                                        const char* variableName, char* out);

#endif
