#include "Command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "XOBDebugTrace.h"

namespace kyrut_image {

void PrintError(const std::string& message) {
    std::cerr << "kyrut-image: " << XOBEscapeControlBytes(message) << '\n';
}

void PrintResult(const std::string& line) {
    // A terminal gets control bytes escaped; a pipe or file gets the path as
    // it is, for the script that reads it.
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    std::cout << (terminal ? XOBEscapeControlBytes(line) : line) << '\n';
}

bool FinishStandardOutput() {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout) return true;
    const int reason = errno;
    PrintError(std::string("cannot write standard output: ") +
               (reason ? std::strerror(reason) : "write error"));
    return false;
}

}  // namespace kyrut_image
