#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzLimits.h"
#include "XOBPixelImage.h"

// Feeds each input to the image library as if it were a file's contents: the
// same format test and decoders that CreateFromFile uses.

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XOBPixelImage::SetLimits(FuzzLimits());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XOBPixelImage* image =
        XOBPixelImage::CreateFromMemory(data, size, XOB_PIXELS_READ_ONLY, XOB_LOAD_DEFAULT);
    if (!image) return 0;
    // Read the last byte: a buffer smaller than the image claims shows up under
    // the address sanitizer.
    int width = 0;
    int height = 0;
    image->GetSize(width, height);
    const std::size_t bytes = std::size_t(image->GetBytesPerRow()) * std::size_t(height);
    volatile unsigned char last = image->GetPixels()[bytes - 1];
    static_cast<void>(last);
    // The description, made from the same bytes, must end within the image.
    volatile std::size_t length = std::strlen(image->GetFormatDescription());
    static_cast<void>(length);
    image->Release();
    return 0;
}
