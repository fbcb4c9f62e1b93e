#include "LoadFailure.h"

#include "Command.h"
#include "XOBPixelImage.h"

namespace kyrut_image {

LoadFailure DescribeLoadFailure(const std::optional<std::string>& located,
                                const std::string& fileName, const std::string& folder) {
    if (!located) {
        return {"not found",
                fileName + ": not found in " + folder + " under any graphic search folder",
                kExitNotFound};
    }
    const XOBImageLoadError error = XOBPixelImage::GetLastLoadError();
    if (error == XOBImageLoadError::kNotFound || error == XOBImageLoadError::kNone) {
        return {"not found", *located + ": not found", kExitNotFound};
    }
    const std::string reason = XOBPixelImage::DescribeLoadError(error);
    return {reason, *located + ": " + reason, kExitFailure};
}

}  // namespace kyrut_image
