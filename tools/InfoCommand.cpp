/*
 * Loads one image by name and reports where it came from, its format and its size, as text lines
 * or as one JSON object. RunInfo checks the options, records the paths probed while GetImage runs,
 * and derives the located path from them. Without an image, that path and the probes go to
 * DescribeLoadFailure, whose result gives the message and the exit status; with one, DetailsOf
 * reads the values that either output shows. The probes must be copied out before the recorder
 * goes, and the failure described before another load changes the last error.
 */
#include "InfoCommand.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "GraphicPath.h"
#include "ImageLocation.h"
#include "JsonObject.h"
#include "KYRUtImageUtils.h"
#include "LoadFailure.h"
#include "ProbeRecorder.h"
#include "SearchFolders.h"
#include "UsageError.h"
#include "XOBPixelImageRef.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary = "load an image and print its path, format and size";

// The option names, JSON keys and exit statuses told here are written again by hand in RunInfo and
// InfoCommand, so a change to one needs the other.
constexpr const char* kHelp =
    R"(Usage: kyrut-image info NAME --folder F [--png] [--direct] [options]

Loads an image as an application would and prints the path it was loaded from,
its format and variant (such as "JPEG, progressive, YCbCr 4:2:0"), its size in
pixels and its physical size.

NAME is looked for in the folder F (such as icons/normal) under each graphic
search folder, in order; when no search folder holds it, the image is loaded
from F's first location along the graphic path. The graphic search folders
are those of XOBGraphicPath or --graphic-path, separated by ";".

Options:
  --folder F            the folder relative to the graphic search folders
  --png                 append ".png" to NAME
  --direct              NAME is the path of the file itself: no search, and
                        neither --folder nor a graphic path is needed
  --json                print one JSON object instead: "name", "found",
                        "relative_path", "absolute_path" (null when not found),
                        "format", "format_description", "width", "height",
                        "width_mm", "height_mm" (when loaded), "error" (why
                        not, or null), and with --trace "probes". A string
                        that is not valid UTF-8 comes with KEY_hex too, its
                        exact bytes in hexadecimal
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  --trace               on stderr, every path probed, in order, with its
                        answer, then "winner PATH" or "no file found"
  -h, --help            show this help

Example:
  kyrut-image info star --folder icons/large --png --graphic-path "theme;app"

Exit status: 0 loaded, 1 not found (also when only a folder, FIFO or device
stands where the file should be), 2 bad usage, a file that cannot be read, or
output that cannot be written.
)";

// Holds its own copies of the strings, so it does not depend on the image once filled.
struct Details {
    int width = 0;
    int height = 0;
    float widthMm = 0;
    float heightMm = 0;
    std::string format;
    std::string description;  // the format and its variant: "PNG, 8-bit RGBA"
};

// `image` must not be null, and its reference stays with the caller.
Details DetailsOf(XOBPixelImage* image) {
    Details details;
    KYRUtImageUtils::GetImageDimensions(image, details.width, details.height, details.widthMm,
                                        details.heightMm);
    const char* format = image->GetFormatName();
    // Neither string is left empty: with no format name both can end as "unknown", and with the
    // name "PNG" but no description both are "PNG".
    details.format = *format ? format : "unknown";
    const char* description = image->GetFormatDescription();
    details.description = *description ? description : details.format;
    return details;
}

void PrintDetails(const std::string& path, const Details& details) {
    // snprintf cuts an extremely large size to fit the buffer instead of running past it.
    char physical[64];
    std::snprintf(physical, sizeof physical, "%.2f x %.2f mm", details.widthMm, details.heightMm);
    PrintResult("path:     " + path);
    PrintResult("format:   " + details.description);
    PrintResult("pixels:   " + std::to_string(details.width) + " x " +
                std::to_string(details.height));
    PrintResult(std::string("physical: ") + physical);
}

// The exit status is kExitFound or the failure's own code. Bad usage leaves by exception, before
// anything is loaded.
int RunInfo(const CommandLine& line) {
    const std::string& name = line.OnlyArgument("NAME");
    const bool direct = line.Has("--direct");
    const std::string* folder = line.Value("--folder");
    // From here on `folder` is null only with --direct; the later uses of it rely on that.
    if (!folder && !direct) throw UsageError("give the --folder to look in (or --direct)");
    UseGraphicPath(line, !direct);

    const bool addPng = line.Has("--png");
    // GetImage takes the bare name and adds the suffix itself when told to, so this copy must
    // follow the same rule: "star" with --png is "star.png", and "star.png" with --png is
    // "star.png.png".
    const std::string fileName = addPng ? name + ".png" : name;
    std::vector<Probe> probes;
    XOBPixelImageRef image;
    {
        // The recorder lives for this one call, so the probes are those of this lookup alone. They
        // are copied out before its destructor runs, while the image, declared outside, lives on.
        const ProbeRecorder recorder;
        image.reset(
            KYRUtImageUtils::GetImage(name.c_str(), folder ? folder->c_str() : "", addPng, direct));
        probes = recorder.Probes();
    }
    // A direct path needs no evidence from the probes: it is the file asked for, whether or not it
    // could be loaded.
    const std::optional<std::string> located =
        direct ? fileName : LocatedImagePath(probes, fileName);
    // The winner is the file that was loaded; a fallback that gave no image is none.
    const std::optional<std::string> winner = image ? located : std::nullopt;
    // Set exactly when there is no image, so later tests of `failure` also tell whether `image`
    // may be used. It reads the library's last load error, so no other load may come in between.
    std::optional<LoadFailure> failure;
    if (!image) failure = DescribeLoadFailure(located, fileName, folder ? *folder : "", probes);

    if (line.Has("--json")) {
        // A name not found has no paths, as "find" gives none: the fallback's
        // path names a file that is not there.
        const bool found = image || (failure && failure->exitCode != kExitNotFound);
        // `folder` is dereferenced only without --direct, where it was checked above.
        // "icons/large" and "star.png" give "icons/large/star.png"; an empty folder gives
        // "star.png", with no leading slash.
        const std::optional<std::string> relative =
            direct || !found ? std::nullopt
                             : std::optional(folder->empty() ? fileName : *folder + "/" + fileName);
        JsonObject json;
        json.Add("name", name).Add("found", found).Add("relative_path", relative);
        // A file that is there but could not be loaded still has its path, beside "found": true
        // and an "error".
        json.Add("absolute_path",
                 found && located ? std::optional(AbsolutePath(*located)) : std::nullopt);
        // Without an image these members are left out, not written as null. The casts to long long
        // are needed: a plain int would be ambiguous between the bool and long long overloads of
        // Add.
        if (image) {
            const Details details = DetailsOf(image.get());
            json.Add("format", details.format)
                .Add("format_description", details.description)
                .Add("width", static_cast<long long>(details.width))
                .Add("height", static_cast<long long>(details.height))
                .AddFixed("width_mm", details.widthMm)
                .AddFixed("height_mm", details.heightMm);
        }
        json.Add("error", failure ? std::optional(failure->reason) : std::nullopt);
        if (line.Has("--trace")) json.AddRaw("probes", ProbesAsJson(probes));
        // Printed for a failed load too, so a reader of the output gets an object along with the
        // exit status.
        std::cout << json.Text() << '\n';
    }
    // A folder that is not there is told once, by the trace or else by the
    // message that nothing was found.
    const bool traced = line.Has("--trace") && !line.Has("--json");
    // With --json the probes are already in the object, so `traced` is false and no trace is
    // printed.
    if (traced) {
        PrintTrace(probes, winner);
        if (!direct) PrintSearchFolderNotes();
    }
    if (failure) {
        // This message comes with --json as well, besides the object's "error".
        PrintError(failure->message);
        if (!traced && !direct && failure->exitCode == kExitNotFound) PrintSearchFolderNotes();
        return failure->exitCode;
    }
    // Only a loaded image gets this far, so the pointer is not null. The file name stands in when
    // the probes did not tell which file was loaded.
    if (!line.Has("--json")) PrintDetails(located.value_or(fileName), DetailsOf(image.get()));
    return kExitFound;
}

}  // namespace

// The command is built on the first call, and later calls return the same object.
const Command& InfoCommand() {
    const std::vector<OptionSpec> options{Once("--folder"), Flag("--png"),   Flag("--direct"),
                                          Flag("--json"),   Flag("--trace"), kGraphicPathOption};
    static const Command command{"info", kSummary, kHelp, options, &RunInfo};
    return command;
}

}  // namespace kyrut_image
