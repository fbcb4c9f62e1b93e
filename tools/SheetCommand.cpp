/*
 * Turns a list of image names into one PNG sheet. RunSheet checks the command line first, then
 * takes the names one at a time: LoadCell loads the image while a ProbeRecorder listens, makes a
 * thumbnail cell or a failure cell of it and counts the outcome, and the layout is fitted to that
 * cell. The sheet is rendered and written only when every name has its cell. A name that fails
 * does not stop the run, but a sheet over the limits does, before anything is written.
 */
#include "SheetCommand.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "ContactSheet.h"
#include "GraphicPath.h"
#include "ImageLocation.h"
#include "KYRUtImageUtils.h"
#include "LoadFailure.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "ProbeRecorder.h"
#include "Progress.h"
#include "SearchFolders.h"
#include "UsageError.h"
#include "XOBPixelImageRef.h"

namespace kyrut_image {

namespace {

constexpr const char* kSummary = "write a PNG contact sheet of the images that names give";

constexpr const char* kHelp =
    R"(Usage: kyrut-image sheet -o OUT.png --folder F [--png] [options] NAME...

Loads each NAME as "kyrut-image info" does and writes one PNG contact sheet:
each image in a cell of its own, in the order given, left to right in a grid
that stays roughly square (4 names make 2 x 2, 5 make 3 x 2), with its name
and size under it; images above 256 pixels are shrunk. A name that gives no
image gets an empty cell marked with a red cross, and its reason is printed.
Prints the path of the sheet when written, after a summary on stderr: how many
names were found, missing and unreadable. A sheet larger than 16384 pixels a
side or 256 MiB is refused.

Options:
  -o, --output OUT.png  the sheet to write; "-" for stdout. An existing file is
                        replaced only by the complete new sheet, which keeps
                        its mode, and a failure or an interrupt leaves it as
                        it was; a file you may not write is refused; a device
                        or FIFO is written to, never removed. A name ending
                        other than in .png is refused.
  --folder F            the folder relative to the graphic search folders, such
                        as icons/normal
  --png                 append ".png" to every NAME
  --graphic-path P      the graphic search folders, separated by ";" (default:
                        the XOBGraphicPath environment variable)
  --trace               on stderr, each name's probes as "info --trace" shows
  -h, --help            show this help

Example:
  kyrut-image sheet -o icons.png --folder icons/normal --png home star nothere

Exit status: 0 every image loaded, 1 some name not found, 2 an image that
cannot be read, bad usage, or a sheet that cannot be written. Only the last two
leave no sheet.
)";

SheetCell ImageCell(const std::string& name, const XOBPixelImage& image) {
    int width = 0;
    int height = 0;
    image.GetSize(width, height);
    std::string caption = std::to_string(width) + "x" + std::to_string(height);
    // An empty format name adds nothing, so the caption then ends at the size, as in "48x32".
    if (*image.GetFormatName()) caption += std::string(" ") + image.GetFormatName();
    // The thumbnail has to be made while the image is still held, since LoadCell releases it as
    // soon as this returns.
    return {name, caption,
            MakeThumbnail(ImageView{width, height, image.GetBytesPerRow(), image.GetPixels()})};
}

// What became of the names, for the summary line.
struct Tally {
    // Each LoadCell call raises exactly one of these, so after the loop they add up to the number
    // of names.
    std::size_t found = 0;
    std::size_t missing = 0;
    std::size_t unreadable = 0;
};

// Loads `name` as GetImage does and gives its cell. A name that gives no image
// gets an empty cell; its reason is printed and counted.
SheetCell LoadCell(const std::string& name, const std::string& folder, bool addPng, bool trace,
                   Tally& tally) {
    // GetImage takes the bare name and the flag; the full name is for finding the file among the
    // probes and for the failure message.
    const std::string fileName = addPng ? name + ".png" : name;
    std::vector<Probe> probes;
    XOBPixelImageRef image;
    {
        // The block ends the recorder right after the load, so it holds this name's probes alone
        // and is gone before the next name makes its own. The probes are copied out because they
        // die with it.
        const ProbeRecorder recorder;
        image.reset(KYRUtImageUtils::GetImage(name.c_str(), folder.c_str(), addPng, false));
        probes = recorder.Probes();
    }
    const std::optional<std::string> located = LocatedImagePath(probes, fileName);
    if (trace) PrintTrace(probes, image ? located : std::nullopt);
    if (image) {
        ++tally.found;
        SheetCell cell = ImageCell(name, *image);
        // The sheet keeps the thumbnail alone: memory stays bounded by the
        // sheet's size, however many names it shows.
        image.reset();
        KYRUtImageUtils::ClearImageCache();
        return cell;
    }
    const LoadFailure failure = DescribeLoadFailure(located, fileName, folder, probes);
    PrintError(failure.message);
    // Every exit code other than kExitNotFound counts as unreadable.
    ++(failure.exitCode == kExitNotFound ? tally.missing : tally.unreadable);
    // The reason stands where the caption would, and the absent thumbnail marks the cell as one
    // without an image.
    return {name, failure.reason, std::nullopt};
}

std::string Mebibytes(std::int64_t bytes) {
    // Rounds up, so a size just over the limit never reads as the limit itself: 268435456 bytes
    // give 256 MiB, one byte more gives 257 MiB.
    return std::to_string((bytes + (std::int64_t{1} << 20) - 1) >> 20) + " MiB";
}

std::string TooLargeMessage(const SheetSize& size, std::size_t names) {
    return "a sheet of " + std::to_string(names) + " names would be " + std::to_string(size.width) +
           " x " + std::to_string(size.height) + " pixels (" + Mebibytes(size.Bytes()) +
           "), more than the " + std::to_string(kMaxSheetSide) + " pixels a side or " +
           Mebibytes(kMaxSheetBytes) + " that a sheet may have: give fewer names";
}

// "-o x.jpg" must not quietly write a PNG; a name without an extension (a
// device, a FIFO) is taken as it is.
void CheckOutputName(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    // Looks at the last path component alone, so the dot in "out.d/sheet" is not taken for the
    // start of an extension.
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // A leading dot starts a hidden file's name, not an extension, so ".sheet" passes; so does "-"
    // for standard output, which has no dot.
    if (dot == std::string::npos || dot == 0) return;
    std::string extension = base.substr(dot);
    // Lower case makes "OUT.PNG" pass. The cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") {
        throw UsageError("the sheet is a PNG file: name it .png, not " + base.substr(dot));
    }
}

int RunSheet(const CommandLine& line) {
    const std::string* output = line.Value("--output");
    if (!output || output->empty()) throw UsageError("give the sheet to write with -o OUT.png");
    CheckOutputName(*output);
    const std::string* folder = line.Value("--folder");
    if (!folder) throw UsageError("give the --folder to look in");
    const std::vector<std::string>& names = line.Arguments();
    if (names.empty()) throw UsageError("give at least one NAME");
    for (const std::string& name : names) {
        if (name.empty()) throw UsageError("NAME must not be empty");
    }
    // Has to come before the first load, and before the folder notes, which read the search
    // folders in effect.
    UseGraphicPath(line);

    // Refused before a single image is loaded when even the smallest cells
    // would make the sheet too large.
    SheetLayout layout(names.size());
    if (!layout.Size().WithinLimits()) {
        PrintError(TooLargeMessage(layout.Size(), names.size()));
        return kExitFailure;
    }
    const bool addPng = line.Has("--png");
    Progress progress(names.size());
    Tally tally;
    std::vector<SheetCell> cells;
    cells.reserve(names.size());
    for (const std::string& name : names) {
        // LoadCell may print a trace or a failure, which would otherwise run on from the progress
        // line.
        progress.Clear();
        cells.push_back(LoadCell(name, *folder, addPng, line.Has("--trace"), tally));
        layout.Fit(cells.back());
        // Checked after each cell, since a fitted cell can make the layout larger; the run then
        // stops without loading the remaining names.
        if (!layout.Size().WithinLimits()) {
            progress.Clear();
            PrintError(TooLargeMessage(layout.Size(), names.size()));
            return kExitFailure;
        }
        progress.Show(cells.size());
    }
    progress.Clear();
    // Once for the whole sheet, however many names it missed.
    if (tally.missing > 0 || line.Has("--trace")) PrintSearchFolderNotes();
    // Goes to stderr even when all is well, because stdout is kept for the sheet's path or the
    // sheet itself.
    PrintError("sheet: " + std::to_string(names.size()) +
               (names.size() == 1 ? " name: " : " names: ") + std::to_string(tally.found) +
               " found, " + std::to_string(tally.missing) + " missing, " +
               std::to_string(tally.unreadable) + " unreadable");

    // WritePng returns the error text, or nothing on success. The sheet is written even if no name
    // gave an image.
    if (const std::optional<std::string> error = WritePng(*output, RenderContactSheet(cells))) {
        PrintError(IsStandardOutput(*output)
                       ? "cannot write the sheet to standard output: " + *error
                       : *output + ": " + *error);
        return kExitFailure;
    }
    // With "-" the PNG itself went to stdout, and a path printed after it would end up in the
    // image data.
    if (!IsStandardOutput(*output)) PrintResult(*output);
    // Unreadable outranks missing: with 3 found, 1 missing and 1 unreadable the result is
    // kExitFailure.
    return tally.unreadable ? kExitFailure : tally.missing ? kExitNotFound : kExitFound;
}

}  // namespace

const Command& SheetCommand() {
    const std::vector<OptionSpec> options{Once("--output", "-o"), Once("--folder"), Flag("--png"),
                                          Flag("--trace"), kGraphicPathOption};
    // Built on the first call and kept for the whole run, so the pointer that the command list in
    // main.cpp holds stays valid.
    static const Command command{"sheet", kSummary, kHelp, options, &RunSheet};
    return command;
}

}  // namespace kyrut_image
