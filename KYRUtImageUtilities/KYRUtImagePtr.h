#ifndef KYRUT_IMAGE_PTR_H
#define KYRUT_IMAGE_PTR_H

class XOBPixelImage;

// A plain pointer to an image, possibly null, as the value of an image map.
// It never counts references by itself: copying, assigning and destroying
// leave the image's count alone. Whoever holds a reference through it says so
// with AddRefImage and gives it up with ReleaseImage.
class KYRUtImagePtr {
public:
    KYRUtImagePtr() noexcept : mImage(nullptr) {}
    KYRUtImagePtr(XOBPixelImage* image) noexcept : mImage(image) {}  // NOLINT: implicit
    KYRUtImagePtr(const KYRUtImagePtr& other) noexcept = default;
    KYRUtImagePtr& operator=(const KYRUtImagePtr& other) noexcept = default;
    // Lets go of the pointer without a Release.
    ~KYRUtImagePtr() { mImage = nullptr; }

    // AddRef on the image when there is one; the pointer stays.
    void AddRefImage() const noexcept;
    // Release on the image when there is one; the pointer becomes null.
    void ReleaseImage() noexcept;

    operator XOBPixelImage*() const noexcept { return mImage; }  // NOLINT: reads as the pointer

private:
    XOBPixelImage* mImage;
};

#endif
