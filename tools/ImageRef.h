#ifndef KYRUT_IMAGE_IMAGE_REF_H
#define KYRUT_IMAGE_IMAGE_REF_H

#include <memory>

#include "XOBPixelImage.h"

namespace kyrut_image {

struct ReleaseImage {
    void operator()(XOBPixelImage* image) const noexcept { image->Release(); }
};

// Owns the one reference that GetImage hands to its caller; null for no image.
using ImageRef = std::unique_ptr<XOBPixelImage, ReleaseImage>;

}  // namespace kyrut_image

#endif
