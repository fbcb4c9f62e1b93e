#ifndef KYRUT_LOAD_IMAGE_H
#define KYRUT_LOAD_IMAGE_H

#include <string>
#include <vector>

#include "XOBPixelImage.h"

// XOBPixelImage loads as most tests make them: read only, default flags. A
// non-null image carries one reference, the caller's to release; a null one
// leaves the reason in XOBPixelImage::GetLastLoadError and its detail.
namespace kyrut_test {

inline XOBPixelImage* Load(const std::string& path, XOBReadOnlyState state = XOB_PIXELS_READ_ONLY,
                           int flags = XOB_LOAD_DEFAULT) {
    return XOBPixelImage::CreateFromFile(XOBString(path.c_str()), state, flags);
}

inline XOBPixelImage* LoadBytes(const std::vector<unsigned char>& bytes) {
    return XOBPixelImage::CreateFromMemory(bytes.data(), bytes.size(), XOB_PIXELS_READ_ONLY,
                                           XOB_LOAD_DEFAULT);
}

}  // namespace kyrut_test

#endif
