#ifndef KYRUT_IMAGE_REFERENCE_H
#define KYRUT_IMAGE_REFERENCE_H

#include <memory>

#include "XOBPixelImage.h"

// Holds one reference to an image and gives it up when it goes, so a
// reference taken inside an operation is not lost when the host throws.
struct KYRUtReleaseImage {
    void operator()(XOBPixelImage* image) const noexcept { image->Release(); }
};
using KYRUtImageReference = std::unique_ptr<XOBPixelImage, KYRUtReleaseImage>;

#endif
