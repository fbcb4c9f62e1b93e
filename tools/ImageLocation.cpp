#include "ImageLocation.h"

namespace kyrut_image {

std::optional<std::string> LocatedImagePath(const std::vector<Probe>& probes,
                                            const std::string& fileName) {
    if (const Probe* file = LastFileFound(probes)) return file->path;
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        if (probe->found && probe->kind == XOBFileProbeKind::kVariablePath) {
            return probe->path + "/" + fileName;
        }
    }
    return std::nullopt;
}

}  // namespace kyrut_image
