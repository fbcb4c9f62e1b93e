#ifndef KYRUT_IMAGE_PROBE_RECORDER_H
#define KYRUT_IMAGE_PROBE_RECORDER_H

#include <ostream>
#include <string>
#include <vector>

#include "XOBFileProbe.h"

namespace kyrut_image {

// One file-system probe of the host's path functions, with its answer.
struct Probe {
    std::string path;
    XOBFileProbeKind kind;
    bool found;
};

// Records every probe that the host's path functions make while it lives, so
// the tool can show what a lookup tried without knowing how it looks. One
// recorder at a time: it is the process's only file-probe observer.
class ProbeRecorder {
public:
    ProbeRecorder();
    ~ProbeRecorder();
    ProbeRecorder(const ProbeRecorder&) = delete;
    ProbeRecorder& operator=(const ProbeRecorder&) = delete;

    const std::vector<Probe>& Probes() const { return mProbes; }

private:
    static void Record(const char* path, XOBFileProbeKind kind, bool found, void* context);

    std::vector<Probe> mProbes;
};

// The last probe that found a regular file, or null.
const Probe* LastFileFound(const std::vector<Probe>& probes);

// Prints each probe on a line of its own, in order ("probe KIND found|missing
// PATH", in aligned columns), then "winner PATH", or "winner none" when
// `winner` is empty.
void PrintTrace(std::ostream& out, const std::vector<Probe>& probes, const std::string& winner);

}  // namespace kyrut_image

#endif
