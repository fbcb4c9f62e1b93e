#ifndef XOB_PIXEL_IMAGE_BUILDER_H
#define XOB_PIXEL_IMAGE_BUILDER_H

#include <cstddef>

#include "XOBImageDecoder.h"
#include "XOBPixelImage.h"

// The decode target behind XOBPixelImage's factories: it allocates the one
// pixel buffer a decoder fills and hands that buffer to the image it builds.
// Until Build takes the buffer, the builder owns it and frees it when it goes,
// so a decoder that fails half-way leaks nothing.
class XOBPixelImageBuilder final : public XOBDecodeTarget {
public:
    XOBPixelImageBuilder(const char* formatName, const XOBImageLimits& limits) noexcept;
    ~XOBPixelImageBuilder();
    XOBPixelImageBuilder(const XOBPixelImageBuilder&) = delete;
    XOBPixelImageBuilder& operator=(const XOBPixelImageBuilder&) = delete;

    // Null for a second request, or no memory. A buffer of a huge page or
    // more is asked to be backed by huge pages.
    unsigned char* AllocateBuffer(int width, int height, std::size_t bytes) override;
    // Shrinks the buffer to the pixels with realloc, keeping the larger one
    // when that fails.
    void TrimPixels() noexcept override;
    // A resolution below 1 or above 100 000 dots per inch is taken for none.
    void SetResolution(float pixelsPerMillimeterX, float pixelsPerMillimeterY) override;

    // The description a decoder found out as it read.
    void SetFormatDescription(const char* description) noexcept override;
    // The image's format description from `describe` over the file's bytes
    // (XOBImageFormats.h); without one, or when it fails, the decoder's, else
    // the format's name.
    void Describe(XOBDescribeFunction describe, const unsigned char* data,
                  std::size_t size) noexcept;

    // A new image with the decoded pixels and one reference for the caller;
    // the builder gives up the buffer. Call once, after a successful decode.
    // Throws std::bad_alloc when the image object cannot be allocated.
    XOBPixelImage* Build(bool readOnly);

private:
    const char* mFormatName;
    char mFormatDescription[XOBPixelImage::kMaxFormatDescriptionBytes];
    int mWidth = 0;
    int mHeight = 0;
    unsigned char* mPixels = nullptr;  // malloc'd, as XOBPixelImage frees it
    std::size_t mExtraBytes = 0;       // held beyond width * height * 4
    float mPixelsPerMillimeterX = 0;
    float mPixelsPerMillimeterY = 0;
};

#endif
