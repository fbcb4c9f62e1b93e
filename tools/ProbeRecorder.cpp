#include "ProbeRecorder.h"

#include <cstring>

namespace kyrut_image {

namespace {

constexpr std::size_t kKindWidth = 14;  // the longest kind name and a space

const char* KindName(XOBFileProbeKind kind) {
    switch (kind) {
        case XOBFileProbeKind::kFileInfo:
            return "file-info";
        case XOBFileProbeKind::kFindPath:
            return "find-path";
        case XOBFileProbeKind::kVariablePath:
            return "variable-path";
    }
    return "unknown";
}

}  // namespace

ProbeRecorder::ProbeRecorder() { XOBSetFileProbeObserver(&ProbeRecorder::Record, this); }

ProbeRecorder::~ProbeRecorder() { XOBSetFileProbeObserver(nullptr, nullptr); }

void ProbeRecorder::Record(const char* path, XOBFileProbeKind kind, bool found, void* context) {
    static_cast<ProbeRecorder*>(context)->mProbes.push_back({path, kind, found});
}

const Probe* LastFileFound(const std::vector<Probe>& probes) {
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        // A variable-path probe answers for folders too.
        if (probe->found && probe->kind != XOBFileProbeKind::kVariablePath) return &*probe;
    }
    return nullptr;
}

void PrintTrace(std::ostream& out, const std::vector<Probe>& probes, const std::string& winner) {
    for (const Probe& probe : probes) {
        const char* kind = KindName(probe.kind);
        out << "probe " << kind << std::string(kKindWidth - std::strlen(kind), ' ')
            << (probe.found ? "found   " : "missing ") << probe.path << '\n';
    }
    out << "winner " << (winner.empty() ? "none" : winner) << '\n';
}

}  // namespace kyrut_image
