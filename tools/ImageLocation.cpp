#include "ImageLocation.h"

#include <filesystem>

#include "XOBPath.h"

namespace kyrut_image {

std::optional<std::string> LocatedImagePath(const std::vector<Probe>& probes,
                                            const std::string& fileName) {
    if (const Probe* file = LastFileFound(probes)) return file->path;
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        if (probe->Found() && probe->kind == XOBFileProbeKind::kVariablePath) {
            // A fallback longer than a path buffer is not loaded.
            const std::string fallback = probe->path + "/" + fileName;
            if (fallback.size() >= static_cast<std::size_t>(XOB_MAX_PATH)) return std::nullopt;
            return fallback;
        }
    }
    return std::nullopt;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ignored;  // no working folder: the path stays as it is
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace kyrut_image
