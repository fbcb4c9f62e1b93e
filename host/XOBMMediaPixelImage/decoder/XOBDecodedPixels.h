#ifndef XOB_DECODED_PIXELS_H
#define XOB_DECODED_PIXELS_H

class XOBPixelImage;

// A decoded image as XOBPixelImageBuilder hands it over: the one way, inside
// the library, to make an XOBPixelImage around pixels it did not allocate.
struct XOBDecodedPixels {
    int mWidth = 0;
    int mHeight = 0;
    unsigned char* mPixels = nullptr;  // width * height * 4 bytes, malloc'd
    float mPixelsPerMillimeterX = 0;   // 0: not stored
    float mPixelsPerMillimeterY = 0;
    const char* mFormatName = "";         // a static string
    const char* mFormatDescription = "";  // copied by the image, cut to what it holds
    bool mReadOnly = false;
};

// A new image with one reference for the caller, which takes over
// pixels.mPixels and frees it when it goes. Throws std::bad_alloc, the buffer
// then still the caller's, when the image object cannot be allocated.
XOBPixelImage* XOBAdoptDecodedPixels(const XOBDecodedPixels& pixels);

#endif
