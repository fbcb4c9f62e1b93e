#ifndef KYRUT_IMAGE_UTILITIES_EXPORT_H
#define KYRUT_IMAGE_UTILITIES_EXPORT_H

/// Marks what libKYRUtImageUtilities.so exports: the classes and functions that its installed
/// headers declare for callers. The library is built with hidden visibility:
/// it exports nothing else.
#define KYRUT_IMAGE_UTILITIES_EXPORT __attribute__((visibility("default")))

#endif
