#ifndef XOB_PATH_JOIN_H
#define XOB_PATH_JOIN_H

#include <cstddef>
#include <string>
#include <string_view>

#include "XOBFileProbe.h"

// Internal helpers shared by the host's path functions; not installed.
namespace xob_path {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// `folder` joined with `path` as XOBJoinPath joins them, of any length.
std::string Join(std::string_view folder, std::string_view path);

// XOBJoinPath into a path buffer for a probe of `kind`: false, with "" written
// and the too-long path told to the observers, when it does not fit.
bool JoinToProbe(char* out, std::string_view folder, std::string_view path, XOBFileProbeKind kind);

// stat()s the path, "\" read as "/", and tells the observers (the installed
// one and the debug trace) what it found.
enum class Found { kNothing, kFile, kFolder };
Found Probe(const char* path, XOBFileProbeKind kind, void* statBuffer = nullptr);

// Probe for a path that a join has just written, which holds no "\".
Found ProbeJoined(const char* path, XOBFileProbeKind kind);

}  // namespace xob_path

#endif
