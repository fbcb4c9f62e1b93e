#ifndef XOB_MMEDIA_PIXEL_IMAGE_EXPORT_H
#define XOB_MMEDIA_PIXEL_IMAGE_EXPORT_H

/// Marks what libXOBMMediaPixelImage.so exports: the classes and functions that its installed
/// headers declare for callers. The library is built with hidden visibility:
/// it exports nothing else.
#define XOB_MMEDIA_PIXEL_IMAGE_EXPORT __attribute__((visibility("default")))
/// A member of an exported class that only the library itself calls.
#define XOB_MMEDIA_PIXEL_IMAGE_HIDDEN __attribute__((visibility("hidden")))

#endif
