/*
 * Implements the find subcommand: it asks the library where an image file lies and reports the
 * answer as a path, a JSON object or an error message. RunFind checks the arguments, sets the
 * graphic path, then runs one FindImage lookup while a ProbeRecorder notes the paths tried. The
 * lookup's result decides between found and not found, while the recorded probes supply the full
 * path, the trace and the details of the message. Results go to stdout and explanations to stderr,
 * so a script can read the one without the other.
 */
#include "FindCommand.h"

#include <iostream>

#include "GraphicPath.h"
#include "ImageLocation.h"
#include "JsonObject.h"
#include "KYRUtImageUtils.h"
#include "ProbeRecorder.h"
#include "SearchFolders.h"
#include "UsageError.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary =
    "print where an image file lies, relative to the graphic search path";

// The options described here are declared separately in FindCommand(), and the search order is the
// library's, so a change to either must be carried over to this text.
constexpr const char* kHelp =
    R"(Usage: kyrut-image find NAME --folder F [--folder F]... [--ext E]... [options]

Prints the path of the first matching image file, relative to the graphic
search folders (the folders of XOBGraphicPath or --graphic-path, separated by
";"; icons lie in icons/large, icons/normal and icons/small under each).

With --ext, NAME is a base name: each extension is tried in turn, in each
folder in turn, under each graphic search folder in turn - extensions first,
then folders, then search folders. Without --ext, NAME is the complete file
name, and each folder is looked for only at its first location along the
graphic path: a file under a later search folder is not found.

Options:
  --folder F            a folder relative to the graphic search folders; give the
                        option once per folder. "" stands for the search folders
                        themselves.
  --ext E               an extension, with or without its dot; give the option
                        once per extension
  --absolute            print the file's full path instead
  --json                print one JSON object instead: "name", "found",
                        "relative_path" and "absolute_path" (null when not
                        found), and with --trace "probes", each with its "path"
                        and "answer". A string that is not valid UTF-8 comes
                        with KEY_hex too, its exact bytes in hexadecimal
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  --trace               on stderr, every path probed, in order, with its answer
                        (found, not found, directory, skipped, ...), then
                        "winner PATH" or "no file found"
  -h, --help            show this help

Example:
  kyrut-image find gear --folder icons/normal --ext .png --graphic-path "theme;app"

Exit status: 0 found, 1 not found, 2 bad usage or output that cannot be
written.
)";

// Keeps the order of the items, since the order of folders and extensions is the order of the
// search.
XOBListValXOBUnicodeString ToStringList(const std::vector<std::string>& items) {
    XOBListValXOBUnicodeString list;
    for (const std::string& item : items) list.Append(item.c_str());
    return list;
}

// `items` separated by ", "; an empty one shows as "".
std::string JoinForMessage(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        // An empty item adds two quote characters, so joined is empty only before the first item
        // and no separator is lost.
        if (!joined.empty()) joined += ", ";
        joined += item.empty() ? "\"\"" : item;
    }
    return joined;
}

// Without --ext each folder is looked for at its first location along the
// graphic path alone, which is easy to forget: the message names the files
// that were tried and how to search every graphic search folder.
std::string NotFoundWithoutExtensions(const std::string& name,
                                      const std::vector<std::string>& folders,
                                      const std::vector<Probe>& probes) {
    std::vector<std::string> tried;
    for (const Probe& probe : probes) {
        // kVariablePath probes look for a folder along the graphic path; the rest are shown as the
        // files tried.
        if (probe.kind != XOBFileProbeKind::kVariablePath) tried.push_back(probe.path);
    }
    // With no file tried, no place can be named, so the message gives the folders as they were
    // asked for.
    if (tried.empty()) {
        return name + ": not found: " + JoinForMessage(folders) + " under no graphic search folder";
    }
    // Builds a command to copy: "gear.png" becomes "gear --ext .png". Without a dot, or with only
    // a leading one, there is no base name and extension to split, so "gear" becomes "gear --ext
    // EXT".
    const std::size_t dot = name.rfind('.');
    const std::string example = dot == std::string::npos || dot == 0
                                    ? name + " --ext EXT"
                                    : name.substr(0, dot) + " --ext " + name.substr(dot);
    return name + ": not found at " + JoinForMessage(tried) +
           (tried.size() == 1 ? ", the only place" : ", the only places") +
           " searched: without --ext each folder is searched only at its first location along "
           "the graphic search path; give --ext to search under every graphic search folder "
           "(find " +
           example + ")";
}

std::string NotFoundMessage(const std::string& name, const std::vector<std::string>& folders,
                            const std::vector<std::string>& extensions,
                            const std::vector<Probe>& probes) {
    const std::string message = extensions.empty()
                                    ? NotFoundWithoutExtensions(name, folders, probes)
                                    : name + " (extensions " + JoinForMessage(extensions) +
                                          "): not found in " + JoinForMessage(folders) +
                                          " under any graphic search folder";
    return message + TooLongNote(probes);
}

// The relative path as the lookup gives it, without the leading separators
// that a folder such as "/" leaves: it is joined under a search folder.
std::string WithoutLeadingSeparators(std::string path) {
    // A path made up of separators alone gives npos here, so all of it is erased and the result is
    // empty.
    path.erase(0, path.find_first_not_of("/\\"));
    return path;
}

int RunFind(const CommandLine& line) {
    const std::string& name = line.OnlyArgument("NAME");
    const std::vector<std::string>& folders = line.Values("--folder");
    // A folder given as "" still counts, because the list then holds one empty string.
    if (folders.empty()) throw UsageError("give at least one --folder");
    const std::vector<std::string>& extensions = line.Values("--ext");
    for (const std::string& extension : extensions) {
        if (extension.empty() || extension == ".") {
            throw UsageError("--ext needs an extension; without --ext NAME is taken whole");
        }
    }
    // Must come before the lookup, which reads the search folders from the environment variable
    // set here.
    UseGraphicPath(line);

    const XOBUnicodeString imageName(name.c_str());
    const XOBListValXOBUnicodeString folderList = ToStringList(folders);
    XOBUnicodeString relativePath;
    std::vector<Probe> probes;
    long result = E_FAIL;
    {
        // Recording covers this one lookup; the probes are taken out before the recorder ends with
        // the block.
        const ProbeRecorder recorder;
        result = extensions.empty()
                     ? KYRUtImageUtils::FindImage(imageName, folderList, relativePath)
                     : KYRUtImageUtils::FindImage(imageName, folderList, ToStringList(extensions),
                                                  relativePath);
        probes = recorder.Probes();
    }
    // Points into probes, which must stay unchanged while winner is in use. A file probe that was
    // found does not count when the lookup itself failed.
    const Probe* winner = result == S_OK ? LastFileFound(probes) : nullptr;
    // This value alone decides found or not found below; absolute depends on the probes as well
    // and can be empty by itself.
    const std::optional<std::string> relative =
        result == S_OK ? std::optional(WithoutLeadingSeparators(relativePath.CastToCharPtr()))
                       : std::nullopt;
    const std::optional<std::string> absolute =
        winner ? std::optional(AbsolutePath(winner->path)) : std::nullopt;

    // Printed for a miss too, with null paths, so that stdout holds one object whichever way the
    // search ends; the error message still goes to stderr.
    if (line.Has("--json")) {
        JsonObject json;
        json.Add("name", name).Add("found", relative.has_value());
        json.Add("relative_path", relative).Add("absolute_path", absolute);
        if (line.Has("--trace")) json.AddRaw("probes", ProbesAsJson(probes));
        std::cout << json.Text() << '\n';
    }
    // A folder that is not there is told once, by the trace or else by the
    // message that nothing was found.
    const bool traced = line.Has("--trace") && !line.Has("--json");
    if (traced) {
        PrintTrace(probes, winner ? std::optional(winner->path) : std::nullopt);
        PrintSearchFolderNotes();
    }
    if (!relative) {
        PrintError(NotFoundMessage(name, folders, extensions, probes));
        if (!traced) PrintSearchFolderNotes();
        return kExitNotFound;
    }
    if (!line.Has("--json")) {
        PrintResult(line.Has("--absolute") ? absolute.value_or("") : *relative);
    }
    return kExitFound;
}

}  // namespace

const Command& FindCommand() {
    const std::vector<OptionSpec> options{Repeated("--folder"), Repeated("--ext"),
                                          Flag("--absolute"),   Flag("--json"),
                                          Flag("--trace"),      kGraphicPathOption};
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const Command command{"find", kSummary, kHelp, options, &RunFind};
    return command;
}

}  // namespace kyrut_image
