#ifndef KYRUT_REF_COUNT_H
#define KYRUT_REF_COUNT_H

#include "XOBPixelImage.h"

// The reference count of an image, read without changing it.
inline unsigned long RefCount(XOBPixelImage* image) {
    image->AddRef();
    return image->Release();
}

#endif
