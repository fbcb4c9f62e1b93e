/*
 * Forwards reference counting to the image; nulling after Release makes a second ReleaseImage do
 * nothing.
 */
#include "KYRUtImagePtr.h"

#include "XOBPixelImage.h"

void KYRUtImagePtr::AddRefImage() const noexcept {
    if (mImage) mImage->AddRef();
}

void KYRUtImagePtr::ReleaseImage() noexcept {
    if (mImage) mImage->Release();
    mImage = nullptr;
}
