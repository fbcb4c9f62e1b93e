/*
 * Runs the tool's info command through RunTool and compares its exit status, standard output and
 * standard error with exact expectations. Each test builds its files in a KYRUtTempTree and,
 * except in the direct mode test, passes folders of that tree as the graphic search path, the
 * second argument of RunTool. Status 0 goes with an image that loads, 1 with a name for which no
 * regular file is found, and 2 with a file that is found but cannot be read as an image. Temporary
 * paths are known only at run time, so the tables write ROOT and WithRoot fills it in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "JsonCheck.h"
#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "ToolRun.h"
#include "XOBPixelImage.h"

namespace {

using kyrut_test::MakeBmp;
using kyrut_test::MakePng;

// 96 pixels per 0.0254 m is 3779.5, rounded here to a whole number because PNG stores its
// resolution as whole pixels per metre.
constexpr std::uint32_t k96Dpi = 3780;  // pixels per metre

// The iterator pair sets the length, so zero bytes inside an image are kept, as they would not be
// through a C string.
std::string Bytes(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// `text` with its "ROOT", if any, standing for `root`.
std::string WithRoot(std::string text, const std::string& root) {
    // Replaces the first ROOT only, so a text in the tables may hold one at most.
    if (const auto at = text.find("ROOT"); at != std::string::npos) text.replace(at, 4, root);
    return text;
}

TEST(InfoCommand, PrintsPathFormatPixelsAndPhysicalSize) {
    struct Case {
        const char* what;
        std::string file;  // under the search folder
        std::string bytes;
        std::vector<std::string> args;      // after "info"
        std::vector<std::string> expected;  // with ROOT for the search folder
    };
    // At twice k96Dpi, 7560 pixels per metre, 40 pixels are 40 / 7560 m = 5.29 mm and 30 are 3.97
    // mm. The BMP carries no resolution and is taken as 96 pixels per inch: 24 / 96 * 25.4 = 6.35
    // mm, and 48 pixels give 12.70 mm.
    const Case cases[] = {
        {"a PNG with its resolution, ending added",
         "icons/large/pic.png",
         Bytes(MakePng(40, 30, 0x336699ffu, k96Dpi * 2)),
         {"pic", "--folder", "icons/large", "--png"},
         {"path: ROOT/icons/large/pic.png", "format: PNG, 8-bit RGBA", "pixels: 40 x 30",
          "physical: 5.29 x 3.97 mm"}},
        {"a BMP without resolution, named whole",
         "icons/pic.bmp",
         Bytes(MakeBmp(24, 48)),
         {"pic.bmp", "--folder", "icons"},
         {"path: ROOT/icons/pic.bmp", "format: BMP, 24-bit", "pixels: 24 x 48",
          "physical: 6.35 x 12.70 mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps one case's files out of the next one's search.
        const KYRUtTempTree tree;
        tree.AddFile("G/" + c.file, c.bytes);
        std::vector<std::string> args{"info"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const ToolRun run = RunTool(args, tree.Path("G"));

        // A failed ASSERT returns from the whole test, so the cases after it do not run.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Both sides are split by Words, which leaves the spacing between label and value free.
        // Comparing the whole lists also catches a missing, extra or reordered line.
        std::vector<std::vector<std::string>> expected;
        for (const std::string& line : c.expected) {
            expected.push_back(Words(WithRoot(line, tree.Path("G"))));
        }
        std::vector<std::vector<std::string>> lines;
        for (const std::string& line : run.OutLines()) lines.push_back(Words(line));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(run.err, "");
    }
}

TEST(InfoCommand, TraceOnStderrShowsTheSearchThenTheFileLoaded) {
    const KYRUtTempTree tree;
    // A has the folder but not the file, so the search must go on past A to B, and the trace must
    // show both probes in that order.
    tree.AddFolder("A/icons");
    tree.AddFile("B/icons/pic.png", MakePng(4, 4));

    const ToolRun run = RunTool({"info", "pic", "--folder", "icons", "--png", "--trace"},
                                tree.Path("A") + ";" + tree.Path("B"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> trace = run.ErrLines();
    // The size must be certain before the lines are indexed below.
    ASSERT_EQ(trace.size(), 3u) << run.err;
    EXPECT_EQ(Words(trace[0]), Words("probe not found " + tree.Path("A/icons/pic.png")));
    EXPECT_EQ(Words(trace[1]), Words("probe found " + tree.Path("B/icons/pic.png")));
    EXPECT_EQ(Words(trace[2]), Words("winner " + tree.Path("B/icons/pic.png")));
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_EQ(Words(run.OutLines()[0]), Words("path: " + tree.Path("B/icons/pic.png")));
}

TEST(InfoCommand, ATraceThatFindsNoFileNamesNoWinner) {
    const KYRUtTempTree tree;
    tree.AddFolder("A/icons");

    // The fallback, the folder's first location, is tried and is no file.
    const ToolRun run =
        RunTool({"info", "nothere", "--png", "--folder", "icons", "--trace"}, tree.Path("A"));

    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> trace = run.ErrLines();
    ASSERT_EQ(trace.size(), 4u) << run.err;
    EXPECT_EQ(Words(trace[0]), Words("probe not found " + tree.Path("A/icons/nothere.png")));
    // The folder itself exists, so its probe says found, yet a folder is not a file and cannot
    // win.
    EXPECT_EQ(Words(trace[1]), Words("probe found " + tree.Path("A/icons")));
    EXPECT_EQ(trace[2], "no file found");
    // Searches all of standard error, which also covers the fourth line that is not compared
    // above.
    EXPECT_EQ(run.err.find("winner"), std::string::npos) << run.err;
}

TEST(InfoCommand, JsonGivesTheDetailsOrTheReason) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/pic.png", MakePng(40, 30, 0x336699ffu, k96Dpi * 2));
    tree.AddFile("G/icons/bad.png", "hello");
    // Goes into the expected JSON as it is, so the path must hold nothing that JSON would escape.
    const std::string root = tree.Path("G");

    const ToolRun loaded = RunTool({"info", "pic", "--folder", "icons", "--png", "--json"}, root);
    const std::optional<std::string> json = CanonicalJson(loaded.out);
    // Stops here when there is no value, because *json is read below.
    ASSERT_TRUE(json) << "python3 could not be run to parse the JSON";
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    // CanonicalJson sorts the keys, so this text lists them alphabetically whatever order the tool
    // writes them in.
    EXPECT_EQ(*json,
              "{\"absolute_path\": \"" + root +
                  "/icons/pic.png\", \"error\": null, \"format\": \"PNG\", "
                  "\"format_description\": \"PNG, 8-bit RGBA\", \"found\": true, "
                  "\"height\": 30, \"height_mm\": 3.97, \"name\": \"pic\", \"relative_path\": "
                  "\"icons/pic.png\", \"width\": 40, \"width_mm\": 5.29}");

    const ToolRun bad =
        RunTool({"info", "bad.png", "--folder", "icons", "--json", "--trace"}, root);
    // The file is there but holds no image, so found stays true while the status is 2 and the
    // members about format and size are left out. The probes member comes from --trace.
    EXPECT_EQ(bad.exitCode, 2);
    // Compares the optional itself: a nullopt is unequal to the text and fails the check without
    // being dereferenced.
    EXPECT_EQ(CanonicalJson(bad.out),
              "{\"absolute_path\": \"" + root + "/icons/bad.png\", \"error\": \"" +
                  XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat) +
                  "\", \"found\": true, \"name\": \"bad.png\", \"probes\": [{\"answer\": "
                  "\"found\", \"path\": \"" +
                  root + "/icons/bad.png\"}], \"relative_path\": \"icons/bad.png\"}");

    // Not found: no paths, as find gives none, though the lookup fell back to
    // the folder's first location.
    const ToolRun missing = RunTool({"info", "nothere.png", "--folder", "icons", "--json"}, root);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(CanonicalJson(missing.out),
              "{\"absolute_path\": null, \"error\": \"not found\", \"found\": false, \"name\": "
              "\"nothere.png\", \"relative_path\": null}");
}

TEST(InfoCommand, DirectModeLoadsThePathItselfWithoutAGraphicPath) {
    const KYRUtTempTree tree;
    const std::string file = tree.AddFile("pic.png", MakePng(3, 5));
    // Cuts the four characters of ".png", which --png has to add again in the second call. Both
    // calls must therefore print the same path.
    const std::string withoutEnding = file.substr(0, file.size() - 4);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", file, "--direct"},
          std::vector<std::string>{"info", withoutEnding, "--direct", "--png"}}) {
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_FALSE(run.OutLines().empty());
        EXPECT_EQ(Words(run.OutLines()[0]), (std::vector<std::string>{"path:", file}));
    }
}

TEST(InfoCommand, FailuresNameTheFileAndTheReason) {
    const std::string kFifo = "(a FIFO)";  // as the bytes of a file: a FIFO in its place
    std::string truncated = Bytes(MakePng(8, 8));
    // Half the bytes keep the PNG signature at the front but lose the closing IEND chunk, so the
    // file is recognised as a PNG and fails later than the "hello" file does.
    truncated.resize(truncated.size() / 2);
    const std::string unknownFormat =
        XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat);

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // "" bytes: a folder
        std::vector<std::string> args;                           // after "info"
        int exitCode;
        std::string message;  // ROOT for the search folder
    };
    // The message depends on how far the lookup got. Without any icons folder there is no path to
    // name, so it gives the name and the folder asked for; once the folder exists it gives the
    // full path tried.
    const Case cases[] = {
        {"no folder to look in",
         {},
         {"pic", "--folder", "icons", "--png"},
         1,
         "kyrut-image: pic.png: not found in icons under any graphic search folder"},
        {"the folder without the file",
         {{"icons", ""}},
         {"pic", "--folder", "icons", "--png"},
         1,
         "kyrut-image: ROOT/icons/pic.png: not found"},
        {"not an image",
         {{"icons/pic.png", "hello"}},
         {"pic.png", "--folder", "icons"},
         2,
         "kyrut-image: ROOT/icons/pic.png: " + unknownFormat},
        {"a truncated PNG",
         {{"icons/pic.png", truncated}},
         {"pic.png", "--folder", "icons"},
         2,
         "kyrut-image: ROOT/icons/pic.png: the file ends before IEND"},
        // Nothing there is a regular file: the search passes it by, the
        // fallback is refused at once, and the name is not found.
        {"a folder where the file should be",
         {{"icons/pic.png", ""}},
         {"pic.png", "--folder", "icons"},
         1,
         "kyrut-image: ROOT/icons/pic.png: not found (is a directory)"},
        {"a FIFO where the file should be",
         {{"icons/pic.png", kFifo}},
         {"pic.png", "--folder", "icons"},
         1,
         "kyrut-image: ROOT/icons/pic.png: not found (not a regular file)"},
        {"a direct path to a FIFO",
         {{"pic.png", kFifo}},
         {"ROOT/pic.png", "--direct"},
         1,
         "kyrut-image: ROOT/pic.png: not found (not a regular file)"},
        {"a direct path that is not there",
         {},
         {"ROOT/none.png", "--direct"},
         1,
         "kyrut-image: ROOT/none.png: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KYRUtTempTree tree;
        const std::string root = tree.AddFolder("G");
        for (const auto& [path, bytes] : c.files) {
            // Empty bytes stand for a folder, so this table cannot describe an empty regular file.
            if (bytes.empty()) {
                tree.AddFolder("G/" + path);
            } else if (bytes == kFifo) {
                tree.AddFifo("G/" + path);
            } else {
                tree.AddFile("G/" + path, bytes);
            }
        }
        std::vector<std::string> args{"info"};
        // Direct paths hold ROOT too, and it can be filled in only now that the tree exists.
        for (const std::string& arg : c.args) args.push_back(WithRoot(arg, root));

        // Opening a FIFO to read blocks until a writer comes, and none does here, so a tool that
        // opened it would hang. The watchdog must be in place before the run.
        const KYRUtWatchdog watchdog(c.what);
        const ToolRun run = RunTool(args, root);

        EXPECT_EQ(run.exitCode, c.exitCode);
        // Compares all of standard error, so a second message would fail the case.
        EXPECT_EQ(run.err, WithRoot(c.message, root) + "\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
