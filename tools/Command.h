#ifndef KYRUT_IMAGE_COMMAND_H
#define KYRUT_IMAGE_COMMAND_H

#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

namespace kyrut_image {

// What the exit status tells a script.
enum ExitCode : int {
    kExitFound = 0,     // found, loaded, written
    kExitNotFound = 1,  // nothing matched
    kExitFailure = 2,   // bad usage, or a file that cannot be read or written
};

// One subcommand of the tool. `run` gets the parsed arguments and gives the
// exit status; it raises UsageError for arguments it cannot work with.
struct Command {
    std::string_view name;
    std::string_view summary;  // one line for the overview
    std::string_view help;     // the whole --help text
    std::vector<OptionSpec> options;
    int (*run)(const CommandLine& line);
};

// Prints "kyrut-image: MESSAGE" on stderr, control bytes escaped.
void PrintError(const std::string& message);

// Prints one line of a command's result on stdout: escaped when stdout is a
// terminal, byte for byte otherwise.
void PrintResult(const std::string& line);

// Flushes stdout and tells whether everything written reached it; when not,
// prints why on stderr. The last thing a run does before it exits.
bool FinishStandardOutput();

}  // namespace kyrut_image

#endif
