#include "LoadFailure.h"

#include <filesystem>

#include "Command.h"
#include "XOBPixelImage.h"

namespace kyrut_image {

namespace {

// Why the last load on this thread failed, in a user's words.
std::string LastLoadReason() { return XOBPixelImage::GetLastLoadErrorDetail(); }

// A FIFO, device or folder where the file should be is no image file at all,
// as the search that passed it by says: what stands there is not found.
bool IsRegularFile(const std::string& path) {
    std::error_code ignored;  // whatever cannot be asked about is no file either
    return std::filesystem::is_regular_file(path, ignored);
}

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
    if (error == XOBImageLoadError::kUnreadable && !IsRegularFile(*located)) {
        return {"not found", *located + ": not found (" + reason + ")" + TooLongNote(probes),
                kExitNotFound};
    }
    return {reason, *located + ": " + reason, kExitFailure};
}

}  // namespace kyrut_image
