#ifndef XOB_PIXEL_IMAGE_REF_H
#define XOB_PIXEL_IMAGE_REF_H

#include <utility>

#include "XOBPixelImage.h"

/// Owns one reference to an XOBPixelImage and gives it up once, when the handle
/// is destroyed or reset. Constructing from a raw pointer adopts the reference
/// that a call handed out (GetImage, CreateFromFile): no AddRef is made.
///
///     XOBPixelImageRef icon(KYRUtImageUtils::GetImage("open", folder, true, false));
///     if (!icon) return;  // null: nothing was found or loaded
///
/// A copy takes a reference of its own (AddRef); a move takes the other's.
class XOBPixelImageRef {
public:
    XOBPixelImageRef() noexcept = default;
    explicit XOBPixelImageRef(XOBPixelImage* adopted) noexcept : mImage(adopted) {}
    XOBPixelImageRef(const XOBPixelImageRef& other) noexcept : mImage(other.mImage) {
        if (mImage) mImage->AddRef();
    }
    XOBPixelImageRef(XOBPixelImageRef&& other) noexcept : mImage(other.release()) {}
    XOBPixelImageRef& operator=(XOBPixelImageRef other) noexcept {
        std::swap(mImage, other.mImage);
        return *this;
    }
    ~XOBPixelImageRef() { reset(); }

    XOBPixelImage* get() const noexcept { return mImage; }
    XOBPixelImage* operator->() const noexcept { return mImage; }
    XOBPixelImage& operator*() const noexcept { return *mImage; }
    explicit operator bool() const noexcept { return mImage != nullptr; }

    /// Gives the reference up to the caller, who must Release it; the handle
    /// becomes null.
    XOBPixelImage* release() noexcept { return std::exchange(mImage, nullptr); }
    /// Releases the reference held, if any, and adopts `adopted`.
    void reset(XOBPixelImage* adopted = nullptr) noexcept {
        XOBPixelImage* previous = std::exchange(mImage, adopted);
        if (previous) previous->Release();
    }

private:
    XOBPixelImage* mImage = nullptr;
};

#endif
