#ifndef QN7GROUP_EXPORT_H
#define QN7GROUP_EXPORT_H

/// Marks what libQN7GROUP.so exports: the classes and functions that its installed
/// headers declare for callers. The library is built with hidden visibility:
/// it exports nothing else.
#define QN7GROUP_EXPORT __attribute__((visibility("default")))

#endif
