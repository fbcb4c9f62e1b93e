#ifndef KYRUT_LOAD_OUTCOME_H
#define KYRUT_LOAD_OUTCOME_H

#include <optional>
#include <string_view>

#include "XOBImageLoadError.h"

class XOBPixelImage;

// How the loading entry points (both GetImage, StoreImage by name) leave this
// thread's load error (XOBPixelImage::GetLastLoadError and its detail) when
// they answer without the image factory, so that it always tells about the
// call just made: an image from the cache is a success (kNone, ""); a refusal
// records its kind and reason and, with XOB_DEBUG=lookup, writes one trace
// line that names the request (a deliberate departure, README). A load that
// the factory tries records and traces its own outcome.

// What a refusal names in the trace: the entry point, the name it looked for
// (a file name with ".png" added where asked for) and, for a search, the
// folder.
struct KYRUtImageRequest {
    const char* mCall;
    std::string_view mName;
    std::optional<std::string_view> mFolder;
};

// Records a success without a load; gives `image`.
XOBPixelImage* KYRUtGiveCachedImage(XOBPixelImage* image) noexcept;

// Records `error` with `detail` for `request` and traces it; gives null.
XOBPixelImage* KYRUtRefuseImage(const KYRUtImageRequest& request, XOBImageLoadError error,
                                const char* detail);

// Refuses `request`, whose `name` in `folder` lies under no folder of
// "XOBGraphicPath": the variable is not set, lists no folder, or none of its
// folders holds it (kNotFound). Gives null.
XOBPixelImage* KYRUtRefuseUnresolved(const KYRUtImageRequest& request, std::string_view folder,
                                     std::string_view name);

// Refuses `request`, whose `name` in `folder` lies at a path too long for a
// path buffer (kNotFound). Gives null.
XOBPixelImage* KYRUtRefuseTooLong(const KYRUtImageRequest& request, std::string_view folder,
                                  std::string_view name);

#endif
