#ifndef XOB_SYSTS_EXPORT_H
#define XOB_SYSTS_EXPORT_H

/// Marks what libXOBSysTS.so exports: the classes and functions that its installed
/// headers declare for callers. The library is built with hidden visibility:
/// it exports nothing else.
#define XOB_SYSTS_EXPORT __attribute__((visibility("default")))

#endif
