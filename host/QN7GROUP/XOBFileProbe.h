#ifndef XOB_FILE_PROBE_H
#define XOB_FILE_PROBE_H

#include <string>

#include "QN7GROUPExport.h"

/// Every file-system probe that the host's path functions make can be watched:
/// tracing tools show which paths a lookup tried, in what order, and why each
/// was taken or passed over.
enum class XOBFileProbeKind {
    kFileInfo,      // XOBGetFileInfo: is it a regular file?
    kFindPath,      // XOBFindPath: one candidate of the folder list
    kVariablePath,  // XOBGetFilePathFromOfficialVariable: does it exist at all?
    kMakePath,      // XOBMakePath: told only when the joined path is too long
};

/// What a probe found at its path.
enum class XOBFileProbeAnswer {
    kFound,        // what the probe looks for: a regular file, or for kVariablePath a folder too
    kNotFound,     // nothing there, or nothing the caller may look at
    kDirectory,    // a folder where a regular file is sought: skipped
    kSpecialFile,  // a device, FIFO or socket: skipped, never opened
    kTooLong,      // longer than a path buffer holds (XOB_MAX_PATH - 1 bytes): skipped unasked
};

/// The answer in a user's words: "found", "not found", "directory, skipped", ...
QN7GROUP_EXPORT const char* XOBDescribeFileProbeAnswer(XOBFileProbeAnswer answer);

/// One line for a trace: the answer, padded so that paths line up, then the
/// path; a path too long also tells its length and the limit.
QN7GROUP_EXPORT std::string XOBDescribeFileProbe(const char* path, XOBFileProbeAnswer answer);

using XOBFileProbeObserver = void (*)(const char* path, XOBFileProbeKind kind,
                                      XOBFileProbeAnswer answer, void* context);

/// Installs `observer` with its `context` for the whole process, replacing any
/// other; null removes it. It is called after each probe, on the probing thread.
/// The debug trace (XOB_DEBUG=lookup) is told as well, whatever observer is
/// installed.
QN7GROUP_EXPORT void XOBSetFileProbeObserver(XOBFileProbeObserver observer, void* context);

#endif
