#ifndef KYRUT_GENERAL_EXPORT_H
#define KYRUT_GENERAL_EXPORT_H

/// Marks what libKYRUtGeneral.so exports: the classes and functions that its installed
/// headers declare for callers. The library is built with hidden visibility:
/// it exports nothing else.
#define KYRUT_GENERAL_EXPORT __attribute__((visibility("default")))

#endif
