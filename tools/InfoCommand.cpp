#include "InfoCommand.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "GraphicPath.h"
#include "ImageLocation.h"
#include "ImageRef.h"
#include "KYRUtImageUtils.h"
#include "LoadFailure.h"
#include "ProbeRecorder.h"
#include "UsageError.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary = "load an image and print its path, format and size";

constexpr const char* kHelp =
    R"(Usage: kyrut-image info NAME --folder F [--png] [--direct] [options]

Loads an image as an application would and prints the path it was loaded from,
its format, its size in pixels and its physical size.

NAME is looked for in the folder F under each graphic search folder, in order;
when no search folder holds it, the image is loaded from F's first location
along the graphic path.

Options:
  --folder F            the folder relative to the graphic search folders
  --png                 append ".png" to NAME
  --direct              NAME is the path of the file itself: no search, and
                        neither --folder nor a graphic path is needed
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  --trace               first print every path probed, in order, with its
                        answer, then the winner
  -h, --help            show this help

Exit status: 0 loaded, 1 not found, 2 bad usage or a file that cannot be read.
)";

void PrintDetails(const std::string& path, XOBPixelImage* image) {
    int width = 0;
    int height = 0;
    float widthMm = 0;
    float heightMm = 0;
    KYRUtImageUtils::GetImageDimensions(image, width, height, widthMm, heightMm);
    const char* format = image->GetFormatName();
    char physical[64];
    std::snprintf(physical, sizeof physical, "%.2f x %.2f mm", widthMm, heightMm);
    std::cout << "path:     " << path << '\n'
              << "format:   " << (*format ? format : "unknown") << '\n'
              << "pixels:   " << width << " x " << height << '\n'
              << "physical: " << physical << '\n';
}

int RunInfo(const CommandLine& line) {
    const std::string& name = line.OnlyArgument("NAME");
    const bool direct = line.Has("--direct");
    const std::string* folder = line.Value("--folder");
    if (!folder && !direct) throw UsageError("give the --folder to look in (or --direct)");
    UseGraphicPath(line, !direct);

    const bool addPng = line.Has("--png");
    const std::string fileName = addPng ? name + ".png" : name;
    ProbeRecorder recorder;
    const ImageRef image(
        KYRUtImageUtils::GetImage(name.c_str(), folder ? folder->c_str() : "", addPng, direct));
    const std::optional<std::string> located =
        direct ? fileName : LocatedImagePath(recorder.Probes(), fileName);

    if (line.Has("--trace")) PrintTrace(std::cout, recorder.Probes(), located.value_or(""));
    if (!image) {
        const LoadFailure failure = DescribeLoadFailure(located, fileName, folder ? *folder : "");
        PrintError(failure.message);
        return failure.exitCode;
    }
    PrintDetails(located.value_or(fileName), image.get());
    return kExitFound;
}

}  // namespace

const Command& InfoCommand() {
    const std::vector<OptionSpec> options{Once("--folder"), Flag("--png"), Flag("--direct"),
                                          Flag("--trace"), kGraphicPathOption};
    static const Command command{"info", kSummary, kHelp, options, &RunInfo};
    return command;
}

}  // namespace kyrut_image
