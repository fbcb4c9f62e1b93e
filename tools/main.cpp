// kyrut-image: shows which image file an application gets along its graphic
// search path, and why.

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "CommandLine.h"
#include "FindCommand.h"
#include "InfoCommand.h"
#include "KYRUtImageUtils.h"
#include "SheetCommand.h"
#include "UsageError.h"
#include "XOBDebugTrace.h"

namespace {

using kyrut_image::Command;

const std::vector<const Command*>& Commands() {
    static const std::vector<const Command*> commands{
        &kyrut_image::FindCommand(), &kyrut_image::InfoCommand(), &kyrut_image::SheetCommand()};
    return commands;
}

void PrintOverview(std::ostream& out) {
    out << "Usage: kyrut-image COMMAND [OPTIONS]\n"
           "       kyrut-image --version\n\n"
           "Shows which image file an application gets along its graphic search path, and\n"
           "why. The graphic search path is a list of folders separated by \";\", from the\n"
           "XOBGraphicPath environment variable or from --graphic-path \"A;B\". Under each\n"
           "of them, icons lie in icons/large, icons/normal and icons/small; an earlier\n"
           "search folder wins over a later one.\n\n"
           "Commands:\n";
    for (const Command* command : Commands()) {
        out << "  " << command->name << std::string(8 - command->name.size(), ' ')
            << command->summary << '\n';
    }
    out << "\nExample:\n"
           "  kyrut-image find gear --folder icons/normal --ext .png --graphic-path \"theme;app\"\n"
           "\nRun 'kyrut-image COMMAND --help' for the options of a command. To see the\n"
           "lookups of a running application instead, start it with XOB_DEBUG=lookup: every\n"
           "file probe and every failed image load is written to its stderr.\n"
           "Exit status: 0 found or loaded, 1 not found, 2 bad usage, a file that cannot be\n"
           "read, or output that cannot be written.\n";
}

int Run(const Command& command, const std::vector<std::string>& args) {
    if (kyrut_image::WantsHelp(args, command.options)) {
        std::cout << command.help;
        return kyrut_image::kExitFound;
    }
    try {
        return command.run(kyrut_image::CommandLine(args, command.options));
    } catch (const kyrut_image::UsageError& error) {
        std::cerr << "kyrut-image " << command.name << ": " << XOBEscapeControlBytes(error.what())
                  << "\nTry 'kyrut-image " << command.name << " --help'.\n";
        return kyrut_image::kExitFailure;
    }
}

int RunArguments(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintOverview(std::cerr);
        return kyrut_image::kExitFailure;
    }
    if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        PrintOverview(std::cout);
        return kyrut_image::kExitFound;
    }
    if (args[0] == "--version" && args.size() > 1) {
        std::cerr << "kyrut-image: --version takes no arguments, not '"
                  << XOBEscapeControlBytes(args[1])
                  << "'\nRun 'kyrut-image --help' for the commands.\n";
        return kyrut_image::kExitFailure;
    }
    if (args[0] == "--version") {
        // The library's version is that of the one loaded, which may be
        // newer than the one the tool was built with.
        std::cout << "kyrut-image " << KYRUT_IMAGE_VERSION << "\nKYRUtImageUtilities "
                  << KYRUtImageUtils::GetVersion() << '\n';
        return kyrut_image::kExitFound;
    }
    try {
        for (const Command* command : Commands()) {
            if (command->name == args[0]) return Run(*command, {args.begin() + 1, args.end()});
        }
    } catch (const std::exception& error) {
        // Whatever the host raised (out of memory, a framework error): the
        // run cannot go on, but it ends with a message rather than an abort.
        kyrut_image::PrintError(error.what());
        return kyrut_image::kExitFailure;
    }
    std::cerr << "kyrut-image: unknown command '" << XOBEscapeControlBytes(args[0])
              << "'\nRun 'kyrut-image --help' for the commands.\n";
    return kyrut_image::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away is output that cannot be written: told as such,
    // with exit status 2, rather than a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = RunArguments({argv + 1, argv + argc});
    // A result that never reached its reader is a failure, whatever was found.
    return kyrut_image::FinishStandardOutput() ? status : kyrut_image::kExitFailure;
}
