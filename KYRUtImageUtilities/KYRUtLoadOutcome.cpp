#include "KYRUtLoadOutcome.h"

#include <string>

#include "KYRUtPathServices.h"
#include "KYRUtPathText.h"
#include "XOBDebugTrace.h"
#include "XOBEnvironment.h"
#include "XOBPath.h"
#include "XOBPixelImage.h"

namespace {

constexpr std::string_view kTraceTopic = "lookup";

// `name` in `folder` as the lookup joins them, whatever its length.
std::string RelativePath(std::string_view folder, std::string_view name) {
    std::string path(XOBJoinPath(folder, name, nullptr, 0), '\0');
    XOBJoinPath(folder, name, path.data(), path.size() + 1);
    return path;
}

// Why "XOBGraphicPath" gives no folder to look under, to follow its name; null
// when it lists one.
const char* GraphicPathProblem() {
    const char* value = XOBGetOfficialVariable(KYRUtPathServices::kGraphicPathVariable);
    if (!value) return " is not set";
    if (std::string_view(value).find_first_not_of(';') == std::string_view::npos) {
        return " lists no folder";
    }
    return nullptr;
}

// Out of line, so that a refusal nobody traces pays nothing for the line.
[[gnu::noinline]] void Trace(const KYRUtImageRequest& request, const char* detail) {
    std::string line = request.mCall;
    line += " \"";
    line.append(request.mName);
    line += '"';
    if (request.mFolder) {
        line += " in \"";
        line.append(*request.mFolder);
        line += '"';
    }
    line += ": ";
    line += detail;
    XOBDebugTraceWrite(kTraceTopic, line);
}

}  // namespace

XOBPixelImage* KYRUtGiveCachedImage(XOBPixelImage* image) noexcept {
    XOBPixelImage::SetLastLoadError(XOBImageLoadError::kNone, "");
    return image;
}

XOBPixelImage* KYRUtRefuseImage(const KYRUtImageRequest& request, XOBImageLoadError error,
                                const char* detail) {
    XOBPixelImage::SetLastLoadError(error, detail);
    // The trace's topics are read once per process: so is the answer.
    static const bool traced = XOBDebugTraceEnabled(kTraceTopic);
    if (traced) Trace(request, detail);
    return nullptr;
}

XOBPixelImage* KYRUtRefuseUnresolved(const KYRUtImageRequest& request, std::string_view folder,
                                     std::string_view name) {
    if (const char* problem = GraphicPathProblem()) {
        const KYRUtPathText detail({KYRUtPathServices::kGraphicPathVariable, problem});
        return KYRUtRefuseImage(request, XOBImageLoadError::kNotFound, detail.Chars());
    }
    const KYRUtPathText detail({RelativePath(folder, name), " is under no graphic search folder"});
    return KYRUtRefuseImage(request, XOBImageLoadError::kNotFound, detail.Chars());
}

XOBPixelImage* KYRUtRefuseTooLong(const KYRUtImageRequest& request, std::string_view folder,
                                  std::string_view name) {
    // The reason first: a long detail is cut at its end (XOBPixelImage::SetLastLoadError).
    const std::string limit = std::to_string(XOB_MAX_PATH - 1);
    const KYRUtPathText detail(
        {"the full path is longer than ", limit, " bytes: ", RelativePath(folder, name)});
    return KYRUtRefuseImage(request, XOBImageLoadError::kNotFound, detail.Chars());
}
