#include "SheetCommand.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "ContactSheet.h"
#include "GraphicPath.h"
#include "ImageLocation.h"
#include "ImageRef.h"
#include "KYRUtImageUtils.h"
#include "LoadFailure.h"
#include "PngWriter.h"
#include "ProbeRecorder.h"
#include "UsageError.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary = "write a PNG contact sheet of the images that names give";

constexpr const char* kHelp =
    R"(Usage: kyrut-image sheet -o OUT.png --folder F [--png] [options] NAME...

Loads each NAME as "kyrut-image info" does and writes one PNG contact sheet:
each image in a cell of its own, in the order given, with its name and size
under it. A name that gives no image gets an empty cell marked with a red
cross, and its reason is printed. Prints the path of the sheet when written.

Options:
  -o, --output OUT.png  the sheet to write (replaced when it exists)
  --folder F            the folder relative to the graphic search folders
  --png                 append ".png" to every NAME
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  -h, --help            show this help

Exit status: 0 every image loaded, 1 some name not found, 2 an image that
cannot be read, bad usage, or a sheet that cannot be written. Only the last two
leave no sheet.
)";

SheetCell ImageCell(const std::string& name, const XOBPixelImage& image) {
    int width = 0;
    int height = 0;
    image.GetSize(width, height);
    std::string caption = std::to_string(width) + "x" + std::to_string(height);
    if (*image.GetFormatName()) caption += std::string(" ") + image.GetFormatName();
    return {name, caption, ImageView{width, height, image.GetBytesPerRow(), image.GetPixels()}};
}

// Loads `name` as GetImage does, keeping the image in `images`, and gives its
// cell. A name that gives no image gets an empty cell, and the reason is printed
// and raises `status`.
SheetCell LoadCell(const std::string& name, const std::string& folder, bool addPng,
                   std::vector<ImageRef>& images, int& status) {
    const std::string fileName = addPng ? name + ".png" : name;
    ProbeRecorder recorder;
    ImageRef image(KYRUtImageUtils::GetImage(name.c_str(), folder.c_str(), addPng, false));
    if (image) {
        images.push_back(std::move(image));
        return ImageCell(name, *images.back());
    }
    const LoadFailure failure =
        DescribeLoadFailure(LocatedImagePath(recorder.Probes(), fileName), fileName, folder);
    PrintError(failure.message);
    status = std::max(status, failure.exitCode);
    return {name, failure.reason, std::nullopt};
}

int RunSheet(const CommandLine& line) {
    const std::string* output = line.Value("--output");
    if (!output || output->empty()) throw UsageError("give the sheet to write with -o OUT.png");
    const std::string* folder = line.Value("--folder");
    if (!folder) throw UsageError("give the --folder to look in");
    const std::vector<std::string>& names = line.Arguments();
    if (names.empty()) throw UsageError("give at least one NAME");
    UseGraphicPath(line);

    const bool addPng = line.Has("--png");
    int status = kExitFound;
    std::vector<ImageRef> images;  // the cells show their pixels until the sheet is drawn
    std::vector<SheetCell> cells;
    cells.reserve(names.size());
    for (const std::string& name : names) {
        cells.push_back(LoadCell(name, *folder, addPng, images, status));
    }

    if (const std::optional<std::string> error = WritePng(*output, RenderContactSheet(cells))) {
        PrintError(*output + ": " + *error);
        return kExitFailure;
    }
    std::cout << *output << '\n';
    return status;
}

}  // namespace

const Command& SheetCommand() {
    const std::vector<OptionSpec> options{Once("--output", "-o"), Once("--folder"), Flag("--png"),
                                          kGraphicPathOption};
    static const Command command{"sheet", kSummary, kHelp, options, &RunSheet};
    return command;
}

}  // namespace kyrut_image
