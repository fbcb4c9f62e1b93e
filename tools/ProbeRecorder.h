#ifndef KYRUT_IMAGE_PROBE_RECORDER_H
#define KYRUT_IMAGE_PROBE_RECORDER_H

#include <optional>
#include <string>
#include <vector>

#include "XOBFileProbe.h"

namespace kyrut_image {

// One file-system probe of the host's path functions, with its answer.
struct Probe {
    std::string path;
    XOBFileProbeKind kind;
    XOBFileProbeAnswer answer;

    bool Found() const { return answer == XOBFileProbeAnswer::kFound; }
};

// Records every probe that the host's path functions make while it lives, so
// the tool can show what a lookup tried without knowing how it looks. One
// recorder at a time: it is the process's installed file-probe observer (the
// host's own debug trace is told besides).
class ProbeRecorder {
public:
    ProbeRecorder();
    ~ProbeRecorder();
    ProbeRecorder(const ProbeRecorder&) = delete;
    ProbeRecorder& operator=(const ProbeRecorder&) = delete;

    const std::vector<Probe>& Probes() const { return mProbes; }

private:
    static void Record(const char* path, XOBFileProbeKind kind, XOBFileProbeAnswer answer,
                       void* context);

    std::vector<Probe> mProbes;
};

// The last probe that found a regular file, or null. (A variable-path probe
// also finds folders, so it never counts.)
const Probe* LastFileFound(const std::vector<Probe>& probes);

// "; N paths longer than the 259-byte limit skipped" for the end of a
// not-found message, or "" when no probe skipped a path as too long.
std::string TooLongNote(const std::vector<Probe>& probes);

// Prints the trace on stderr: each probe on a line of its own, in order
// ("probe ANSWER PATH", paths aligned), then "winner PATH", or "no file found"
// when there is no winner.
void PrintTrace(const std::vector<Probe>& probes, const std::optional<std::string>& winner);

// The probes as a JSON array of {"path": ..., "answer": "not found"} objects.
std::string ProbesAsJson(const std::vector<Probe>& probes);

}  // namespace kyrut_image

#endif
