#include "FindCommand.h"

#include <iostream>

#include "GraphicPath.h"
#include "KYRUtImageUtils.h"
#include "ProbeRecorder.h"
#include "UsageError.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary =
    "print where an image file lies, relative to the graphic search path";

constexpr const char* kHelp =
    R"(Usage: kyrut-image find NAME --folder F [--folder F]... [--ext E]... [options]

Prints the path of the first matching image file, relative to the graphic
search folders.

With --ext, NAME is a base name: each extension is tried in turn, in each
folder in turn, under each graphic search folder in turn - extensions first,
then folders, then search folders. Without --ext, NAME is the complete file
name, and each folder is looked for only at its first location along the
graphic path.

Options:
  --folder F            a folder relative to the graphic search folders; give the
                        option once per folder. "" stands for the search folders
                        themselves.
  --ext E               an extension, with or without its dot; give the option
                        once per extension
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  --trace               before the result, print every path probed, in order,
                        with its answer, then the winner
  -h, --help            show this help

Exit status: 0 found, 1 not found, 2 bad usage.
)";

XOBListValXOBUnicodeString ToStringList(const std::vector<std::string>& items) {
    XOBListValXOBUnicodeString list;
    for (const std::string& item : items) list.Append(item.c_str());
    return list;
}

// `items` separated by ", "; an empty one shows as "".
std::string JoinForMessage(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += ", ";
        joined += item.empty() ? "\"\"" : item;
    }
    return joined;
}

int RunFind(const CommandLine& line) {
    const std::string& name = line.OnlyArgument("NAME");
    const std::vector<std::string>& folders = line.Values("--folder");
    if (folders.empty()) throw UsageError("give at least one --folder");
    const std::vector<std::string>& extensions = line.Values("--ext");
    UseGraphicPath(line);

    const XOBUnicodeString imageName(name.c_str());
    const XOBListValXOBUnicodeString folderList = ToStringList(folders);
    XOBUnicodeString relativePath;
    ProbeRecorder recorder;
    const long result = extensions.empty()
                            ? KYRUtImageUtils::FindImage(imageName, folderList, relativePath)
                            : KYRUtImageUtils::FindImage(imageName, folderList,
                                                         ToStringList(extensions), relativePath);

    if (line.Has("--trace")) {
        const Probe* winner = result == S_OK ? LastFileFound(recorder.Probes()) : nullptr;
        PrintTrace(std::cout, recorder.Probes(), winner ? winner->path : "");
    }
    if (result != S_OK) {
        const std::string tried =
            extensions.empty() ? name : name + " (extensions " + JoinForMessage(extensions) + ")";
        PrintError(tried + ": not found in " + JoinForMessage(folders) +
                   " under any graphic search folder");
        return kExitNotFound;
    }
    std::cout << relativePath.CastToCharPtr() << '\n';
    return kExitFound;
}

}  // namespace

const Command& FindCommand() {
    const std::vector<OptionSpec> options{Repeated("--folder"), Repeated("--ext"), Flag("--trace"),
                                          kGraphicPathOption};
    static const Command command{"find", kSummary, kHelp, options, &RunFind};
    return command;
}

}  // namespace kyrut_image
