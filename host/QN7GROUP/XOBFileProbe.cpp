/*
 * Turns the answer of a file probe into text: a fixed phrase for each enumerator, and a trace line
 * made of that phrase, padding and the path.
 */
#include "XOBFileProbe.h"

#include <cstring>

#include "XOBPath.h"

const char* XOBDescribeFileProbeAnswer(XOBFileProbeAnswer answer) {
    switch (answer) {
        case XOBFileProbeAnswer::kFound:
            return "found";
        case XOBFileProbeAnswer::kNotFound:
            return "not found";
        case XOBFileProbeAnswer::kDirectory:
            return "directory, skipped";
        case XOBFileProbeAnswer::kSpecialFile:
            return "not a regular file, skipped";
        case XOBFileProbeAnswer::kTooLong:
            return "path too long, skipped";
    }
    // Reached only with a value that is no enumerator.
    return "unknown";
}

std::string XOBDescribeFileProbe(const char* path, XOBFileProbeAnswer answer) {
    constexpr std::size_t kColumn = 29;  // the longest answer and two spaces
    std::string line = XOBDescribeFileProbeAnswer(answer);
    // "found" has 5 characters and so gets 24 spaces; a phrase longer than kColumn would be cut
    // here.
    line.resize(kColumn, ' ');
    line += path;
    if (answer == XOBFileProbeAnswer::kTooLong) {
        line += " (" + std::to_string(std::strlen(path)) + " bytes, limit " +
                std::to_string(XOB_MAX_PATH - 1) + ")";
    }
    return line;
}
