#ifndef XOB_JPEG_EXIF_H
#define XOB_JPEG_EXIF_H

#include <cstddef>

// What an Exif block says about how to show a JPEG: the first image
// directory's (IFD0) orientation and resolution tags. Anything the block does
// not hold, or holds out of range, keeps its default here.
struct XOBJpegExif {
    int mOrientation = 1;     // 1 to 8 as the tag defines them; 1 when absent or invalid
    double mResolutionX = 0;  // XResolution and YResolution, both above 0, or both 0
    double mResolutionY = 0;
    int mResolutionUnit = 2;  // ResolutionUnit: 1 none, 2 inch (the default), 3 centimetre
};

// Reads the TIFF structure of an APP1 Exif payload: `tiff` points just after
// "Exif\0\0" and holds `size` bytes. Both byte orders; every offset is checked
// against `size`, so no byte outside it is read. False when the TIFF header
// itself is broken (then `exif` is left as it was).
bool XOBReadJpegExif(const unsigned char* tiff, std::size_t size, XOBJpegExif& exif) noexcept;

#endif
