#ifndef XOB_FILE_PROBE_H
#define XOB_FILE_PROBE_H

// Every file-system probe that the host's path functions make can be watched:
// tracing tools show which paths a lookup tried and in what order.
enum class XOBFileProbeKind {
    kFileInfo,      // XOBGetFileInfo: is it a regular file?
    kFindPath,      // XOBFindPath: one candidate of the folder list
    kVariablePath,  // XOBGetFilePathFromOfficialVariable: does it exist at all?
};

using XOBFileProbeObserver = void (*)(const char* path, XOBFileProbeKind kind, bool found,
                                      void* context);

// Installs `observer` with its `context` for the whole process, replacing any
// other; null removes it. It is called after each probe, on the probing thread.
void XOBSetFileProbeObserver(XOBFileProbeObserver observer, void* context);

#endif
