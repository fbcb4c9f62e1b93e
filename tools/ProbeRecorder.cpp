/*
 * Records the file probes made while a ProbeRecorder lives, and turns the list into a trace, a
 * JSON array, a note on skipped paths or the last file found. The constructor registers the
 * object's own address as the callback's context, so it must stay where it is until the destructor
 * clears the observer. The list keeps the order of the probes, which the other functions rely on.
 */
#include "ProbeRecorder.h"

#include <algorithm>
#include <iostream>

#include "JsonObject.h"
#include "XOBDebugTrace.h"
#include "XOBPath.h"

namespace kyrut_image {

ProbeRecorder::ProbeRecorder() { XOBSetFileProbeObserver(&ProbeRecorder::Record, this); }

// Clears the observer instead of restoring an earlier one, so the lifetimes of two recorders must
// not overlap.
ProbeRecorder::~ProbeRecorder() { XOBSetFileProbeObserver(nullptr, nullptr); }

void ProbeRecorder::Record(const char* path, XOBFileProbeKind kind, XOBFileProbeAnswer answer,
                           void* context) {
    static_cast<ProbeRecorder*>(context)->mProbes.push_back({path, kind, answer});
}

// Searches from the end, so the latest match wins. The pointer is into `probes` and holds only
// while that vector is unchanged; null when nothing matches.
const Probe* LastFileFound(const std::vector<Probe>& probes) {
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        if (probe->Found() && probe->kind != XOBFileProbeKind::kVariablePath) return &*probe;
    }
    return nullptr;
}

// Starts with "; " because it is appended to a message, and is empty when no path was too long.
std::string TooLongNote(const std::vector<Probe>& probes) {
    const auto tooLong = std::count_if(probes.begin(), probes.end(), [](const Probe& probe) {
        return probe.answer == XOBFileProbeAnswer::kTooLong;
    });
    if (tooLong == 0) return "";
    return "; " + std::to_string(tooLong) + " path" + (tooLong == 1 ? "" : "s") +
           " longer than the " + std::to_string(XOB_MAX_PATH - 1) + "-byte limit skipped";
}

void PrintTrace(const std::vector<Probe>& probes, const std::optional<std::string>& winner) {
    for (const Probe& probe : probes) {
        // Control bytes are escaped so that a newline in a path cannot split a probe over two
        // lines.
        std::cerr << XOBEscapeControlBytes("probe " +
                                           XOBDescribeFileProbe(probe.path.c_str(), probe.answer))
                  << '\n';
    }
    std::cerr << (winner ? "winner " + XOBEscapeControlBytes(*winner) : "no file found") << '\n';
}

std::string ProbesAsJson(const std::vector<Probe>& probes) {
    std::string json = "[";
    for (const Probe& probe : probes) {
        // Longer than the opening bracket means that an entry is already there; no probes give
        // "[]".
        if (json.size() > 1) json += ',';
        json += JsonObject()
                    .Add("path", probe.path)
                    .Add("answer", XOBDescribeFileProbeAnswer(probe.answer))
                    .Text();
    }
    return json + "]";
}

}  // namespace kyrut_image
