#include "LoadFailure.h"

#include "Command.h"
#include "XOBPixelImage.h"

namespace kyrut_image {

namespace {

// Why the last load on this thread failed, in a user's words.
std::string LastLoadReason() { return XOBPixelImage::GetLastLoadErrorDetail(); }

}  // namespace

LoadFailure DescribeLoadFailure(const std::optional<std::string>& located,
                                const std::string& fileName, const std::string& folder,
                                const std::vector<Probe>& probes) {
    if (!located) {
        return {"not found",
                fileName + ": not found in " + folder + " under any graphic search folder" +
                    TooLongNote(probes),
                kExitNotFound};
    }
    const XOBImageLoadError error = XOBPixelImage::GetLastLoadError();
    if (error == XOBImageLoadError::kNotFound || error == XOBImageLoadError::kNone) {
        return {"not found", *located + ": not found" + TooLongNote(probes), kExitNotFound};
    }
    const std::string reason = LastLoadReason();
    return {reason, *located + ": " + reason, kExitFailure};
}

}  // namespace kyrut_image
