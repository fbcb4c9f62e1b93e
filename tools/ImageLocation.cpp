/*
 * Works out from a lookup's recorded probes which file it went on to load, and turns paths into
 * absolute ones.
 */
#include "ImageLocation.h"

#include <filesystem>

#include "KYRUtImageUtils.h"

namespace kyrut_image {

std::optional<std::string> LocatedImagePath(const std::vector<Probe>& probes,
                                            const std::string& fileName) {
    if (const Probe* file = LastFileFound(probes)) return file->path;
    // Where the fallback found the folder, or "" when it found it nowhere.
    std::string folderPath;
    // Searches backwards so that the last folder found wins over earlier ones.
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        if (probe->Found() && probe->kind == XOBFileProbeKind::kVariablePath) {
            folderPath = probe->path;
            break;
        }
    }
    // Runs with an empty folder path too; the library then decides whether there is a fallback.
    const XOBUnicodeString fallback =
        KYRUtImageUtils::GetFallbackPath(XOBUnicodeString(folderPath.data(), folderPath.size()),
                                         XOBUnicodeString(fileName.data(), fileName.size()));
    if (fallback.IsEmpty()) return std::nullopt;
    return std::string(fallback.CastToCharPtr(), fallback.GetLengthInBytes());
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ignored;  // no working folder: the path stays as it is
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // An empty result means the call failed. Normalising is purely textual: "/a/./b/../c" becomes
    // "/a/c".
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace kyrut_image
