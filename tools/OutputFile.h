#ifndef KYRUT_IMAGE_OUTPUT_FILE_H
#define KYRUT_IMAGE_OUTPUT_FILE_H

#include <cstddef>
#include <optional>
#include <string>

namespace kyrut_image {

// Whether `path` is "-" or names the file that standard output is.
bool IsStandardOutput(const std::string& path);

// Writes `size` bytes to the output a user named, never destroying what was
// there:
//  - "-", or the very file that is standard output: written to stdout;
//  - an existing output that is not a regular file (a device, a FIFO,
//    /dev/stdout on a pipe): written in place, never created, truncated or
//    removed; a FIFO that no process reads is refused rather than waited on;
//  - a regular file, or none yet: written to a new temporary file in the same
//    folder (through a symbolic link, the folder of the file it names),
//    ".kyrut-image-XXXXXX.tmp", and renamed over it only when complete. The
//    new file keeps the replaced one's permission bits, and its owner and
//    group where the process may set them; a file the user may not write is
//    refused, as cp refuses it. A failure, or SIGINT, SIGTERM, SIGQUIT or
//    SIGHUP meanwhile, removes that temporary file and nothing else.
// Nullopt on success, else why it failed, in a user's words.
std::optional<std::string> WriteOutputFile(const std::string& path, const void* bytes,
                                           std::size_t size);

}  // namespace kyrut_image

#endif
