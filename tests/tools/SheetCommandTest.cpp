/*
 * Runs the sheet command on small generated images and measures the PNG it writes. DecodePng turns
 * the sheet into RGBA8 pixels and Find gives the count and bounds of one exact colour, which the
 * tests compare with the cell layout worked out by hand. Because the images are solid colours
 * unlike those of the rest of the sheet, a pixel count shows how many were drawn and at what size.
 * Other tests check the exit status, the summary, the size limit and the trace.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "ToolRun.h"

namespace {

using kyrut_test::MakePng;

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> rgba;
};

// The PNG at `path` as RGBA8; an empty picture when it cannot be decoded.
Picture DecodePng(const std::string& path) {
    const std::vector<unsigned char> file = kyrut_test::ReadFile(path);
    Picture picture;
    spng_ctx* context = spng_ctx_new(0);
    spng_ihdr header{};
    std::size_t size = 0;
    // Each call needs what the one before it left in the context, so the chain stops at the first
    // failure and the picture stays empty.
    if (spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        picture.rgba.resize(size);
        if (spng_decode_image(context, picture.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0) {
            // The sides are set only once decoding has succeeded, so a width above 0 means that
            // the pixels are complete. The exit status test relies on this to tell whether a sheet
            // was written.
            picture.width = header.width;
            picture.height = header.height;
        } else {
            // The buffer was already resized; emptying it keeps it in step with the sides, which
            // are still 0.
            picture.rgba.clear();
        }
    }
    spng_ctx_free(context);
    return picture;
}

struct Box {
    // The edges start the wrong way round so that the first match sets all four through min and
    // max. With a count of 0 they mean nothing: right - left + 1 would wrap round to 2, so check
    // the count as well.
    std::uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;  // inclusive
    std::size_t count = 0;
};

// Where the pixels of exactly colour `rgba` lie in `picture`.
Box Find(const Picture& picture, std::uint32_t rgba) {
    Box box;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // Widened before multiplying, so the index is not computed in 32 bits.
            const unsigned char* p = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
            // Packs red into the top byte and alpha into the lowest, the order of the constants
            // below: bytes 10 60 d0 ff give kBlue.
            const std::uint32_t value = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                        std::uint32_t(p[2]) << 8 | p[3];
            if (value != rgba) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y), box.count + 1};
        }
    }
    return box;
}

// Written as red, green, blue, alpha. Find compares all four bytes, so a pixel that was blended or
// smoothed would not be counted.
constexpr std::uint32_t kBlue = 0x1060d0ffu;
constexpr std::uint32_t kGreen = 0x20b040ffu;
constexpr std::uint32_t kCrossRed = 0xd71e1effu;  // the mark of a missing cell

TEST(SheetCommand, DrawsEachImageInItsCellAndMarksTheMissing) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/blue.png", MakePng(20, 10, kBlue));
    tree.AddFile("G/icons/green.png", MakePng(30, 30, kGreen));
    const std::string sheet = tree.Path("sheet.png");

    // The names carry no extension; --png supplies it, as the message about "nothere.png" below
    // shows.
    const ToolRun run =
        RunTool({"sheet", "-o", sheet, "--folder", "icons", "--png", "blue", "green", "nothere"},
                tree.Path("G"));

    EXPECT_EQ(run.exitCode, 1) << "one name is missing";
    EXPECT_EQ(run.out, sheet + "\n");
    EXPECT_NE(run.err.find("nothere.png: not found"), std::string::npos) << run.err;

    const Picture picture = DecodePng(sheet);
    // Three equal cells in two rows of two. The picture box is 32 x 32 (the
    // smallest it gets); the widest text, "20x10 PNG" and the like, is 9
    // glyphs of 12 pixels less the last one's 2-pixel spacing: 106. Cells add
    // 8 pixels of padding around the box, between box and text and below the
    // two 18-pixel text lines, which stand 2 apart; a 4-pixel gutter surrounds
    // each cell.
    const std::uint32_t cellWidth = 106 + 2 * 8;
    const std::uint32_t cellHeight = 32 + 18 + 2 + 18 + 3 * 8;
    // With cells of 122 x 94 this is 2 * 126 + 4 = 256 wide and 2 * 98 + 4 = 200 high; the last 4
    // is the gutter that closes the far side.
    EXPECT_EQ(picture.width, 2 * (cellWidth + 4) + 4);
    EXPECT_EQ(picture.height, 2 * (cellHeight + 4) + 4);

    const Box blue = Find(picture, kBlue);
    const Box green = Find(picture, kGreen);
    const Box cross = Find(picture, kCrossRed);
    // A count equal to the area of the bounds means a solid rectangle: 200 pixels within 20 x 10
    // leave no gap, so the image was neither scaled nor clipped.
    EXPECT_EQ(blue.count, 20u * 10u);
    EXPECT_EQ(blue.right - blue.left + 1, 20u);
    EXPECT_EQ(blue.bottom - blue.top + 1, 10u);
    EXPECT_EQ(green.count, 30u * 30u);
    EXPECT_EQ(green.right - green.left + 1, 30u);
    // In the order given, each within its own cell: the first row holds blue
    // and green, the second the cross.
    EXPECT_LT(blue.right, 4 + cellWidth);
    EXPECT_LT(blue.bottom, 4 + cellHeight);
    // The first cell covers columns 4 to 125 and the gutter 126 to 129, so anything beyond 126
    // belongs to the second column.
    EXPECT_GT(green.left, 4 + cellWidth);
    EXPECT_LT(green.bottom, 4 + cellHeight);
    EXPECT_GT(cross.count, 0u);
    // Likewise downwards: the first row of cells ends at 97, and 98 begins the gutter below it.
    EXPECT_GT(cross.top, 4 + cellHeight);
    EXPECT_LT(cross.right, 4 + cellWidth);
}

TEST(SheetCommand, TheGridHasTheSquareRootOfTheCountInColumnsRoundedUp) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/a.png", MakePng(32, 32, kBlue));
    // Cells of a 32 x 32 picture under "32x32 PNG", as in the test above.
    const std::uint32_t cellWidth = 106 + 2 * 8;
    const std::uint32_t cellHeight = 32 + 18 + 2 + 18 + 3 * 8;
    struct Case {
        std::size_t names;
        std::uint32_t columns;
        std::uint32_t rows;
    };
    // Five names need 3 columns, as the root is about 2.2, and so 2 rows; 16 is an exact square
    // and must stay at 4 columns.
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {5, 3, 2}, {10, 4, 3}, {16, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names) + " names");
        std::vector<std::string> args{"sheet", "-o", tree.Path("sheet.png"), "--folder", "icons"};
        // One name repeated still gets a cell each time, so five names must give 5 * 1024 blue
        // pixels.
        args.insert(args.end(), c.names, "a.png");

        const ToolRun run = RunTool(args, tree.Path("G"));

        // Stops the whole test, since all cases write to one path and a failed run could leave the
        // sheet of the case before to be measured.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Picture picture = DecodePng(tree.Path("sheet.png"));
        EXPECT_EQ(picture.width, c.columns * (cellWidth + 4) + 4);
        EXPECT_EQ(picture.height, c.rows * (cellHeight + 4) + 4);
        EXPECT_EQ(Find(picture, kBlue).count, c.names * 32 * 32);
    }
}

TEST(SheetCommand, ShrinksLargeImagesKeepingTheirProportions) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/wide.png", MakePng(600, 300, kBlue));
    const std::string sheet = tree.Path("sheet.png");

    const ToolRun run =
        RunTool({"sheet", "-o", sheet, "--folder", "icons", "wide.png"}, tree.Path("G"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Box blue = Find(DecodePng(sheet), kBlue);
    // The longer side comes down to 256 and the other by the same factor: 300 * 256 / 600 = 128.
    EXPECT_EQ(blue.count, 256u * 128u);
    EXPECT_EQ(blue.right - blue.left + 1, 256u);
}

TEST(SheetCommand, ExitStatusTellsTheWorstNameAndAFailedWrite) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/ok.png", MakePng(4, 4));
    tree.AddFile("G/icons/bad.png", "not an image");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here; a tool that
    // opened it that way would hang.
    tree.AddFifo("G/icons/fifo.png");
    tree.AddFolder("G/icons/folder.png");

    struct Case {
        const char* what;
        std::string output;
        std::vector<std::string> names;
        int exitCode;
        bool written;
    };
    // An unreadable image outranks a missing one, so "bad" with "nothere" gives 2, not 1. Each
    // case has an output of its own, so no sheet of an earlier case can be taken for this one's.
    const Case cases[] = {
        {"every image loads", tree.Path("a.png"), {"ok", "ok"}, 0, true},
        {"an unreadable image", tree.Path("b.png"), {"ok", "bad", "nothere"}, 2, true},
        {"a FIFO or a folder in a file's place: missing, and nothing blocks",
         tree.Path("d.png"),
         {"ok", "fifo", "folder"},
         1,
         true},
        {"a sheet that cannot be written", tree.Path("no/such/folder/c.png"), {"ok"}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"sheet", "--png", "--folder", "icons", "--output", c.output};
        args.insert(args.end(), c.names.begin(), c.names.end());

        // Has to exist before the run starts, because RunTool itself waits without a time limit.
        const KYRUtWatchdog watchdog(c.what);
        const ToolRun run = RunTool(args, tree.Path("G"));

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(DecodePng(c.output).width > 0, c.written);
        EXPECT_EQ(run.out, c.written ? c.output + "\n" : "");
        if (!c.written) {
            EXPECT_NE(run.err.find("kyrut-image: " + c.output + ": "), std::string::npos)
                << run.err;
        }
    }
}

TEST(SheetCommand, ManyNamesMakeARoughlySquareGridAndASummary) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/a.png", MakePng(32, 32, kBlue));
    std::vector<std::string> args{"sheet", "-o", tree.Path("sheet.png"), "--folder", "icons"};
    for (int i = 0; i < 40; ++i) args.push_back("a.png");
    // One missing and one unreadable name after the 40 good ones give 42 cells; the unreadable one
    // decides the exit status of 2.
    args.insert(args.end(), {"nothere.png", "bad.png"});
    tree.AddFile("G/icons/bad.png", "not an image");

    const ToolRun run = RunTool(args, tree.Path("G"));

    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_FALSE(run.ErrLines().empty());
    EXPECT_EQ(run.ErrLines().back(),
              "kyrut-image: sheet: 42 names: 40 found, 1 missing, 1 unreadable");
    // 42 cells in 7 columns (the square root, rounded up) and 6 rows; cells
    // are 32 + 2 * 8 wide at least, "nothere.png" makes them wider.
    const Picture picture = DecodePng(tree.Path("sheet.png"));
    const Box blue = Find(picture, kBlue);
    EXPECT_EQ(blue.count, 40u * 32u * 32u);
    // Unlike in the tests above, this size includes one gutter, hence the extra 4 in the last
    // check. The division drops any remainder, so multiplying back below proves that all columns
    // are equally wide.
    const std::uint32_t cellWidth = (picture.width - 4) / 7;
    const std::uint32_t cellHeight = (picture.height - 4) / 6;
    EXPECT_EQ(picture.width, 7 * cellWidth + 4);
    EXPECT_EQ(picture.height, 6 * cellHeight + 4);
    EXPECT_EQ(cellHeight, 32u + 18 + 2 + 18 + 3 * 8 + 4);
}

TEST(SheetCommand, ASheetTooLargeIsRefusedBeforeItIsDrawn) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/big.png", MakePng(256, 256, kBlue));
    struct Case {
        const char* what;
        std::string name;
        std::size_t count;
    };
    const Case cases[] = {
        // 32 x 32 cells of 272 x 322 pixels: 8836 x 10308, 348 MiB.
        {"large pictures, once the first is loaded", "big.png", 1000},
        // Even the smallest cells: 142 columns of 52 pixels is 7388 wide, yet
        // 142 rows of 98 pixels are 13920 tall, 393 MiB.
        {"so many names that no image is loaded", "nothere.png", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"sheet", "-o", tree.Path("sheet.png"), "--folder", "icons"};
        // For 1000 names the grid is 32 columns, as 31 * 31 is only 961, and 1000 / 32 rounds up
        // to 32 rows.
        args.insert(args.end(), c.count, c.name);

        const ToolRun run = RunTool(args, tree.Path("G"));

        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("more than the 16384 pixels a side or 256 MiB that a sheet may "
                               "have: give fewer names"),
                  std::string::npos)
            << run.err.substr(0, 500);
        // This bites in the second case, where a lookup of "nothere.png" would have been reported;
        // big.png exists.
        EXPECT_EQ(run.err.find("not found"), std::string::npos) << "refused before loading more";
        EXPECT_FALSE(std::filesystem::exists(tree.Path("sheet.png")));
    }
}

TEST(SheetCommand, TraceShowsEachNamesLookupOnStderr) {
    const KYRUtTempTree tree;
    tree.AddFile("G/icons/ok.png", MakePng(4, 4));
    const std::string sheet = tree.Path("sheet.png");

    const ToolRun run =
        RunTool({"sheet", "-o", sheet, "--folder", "icons", "--trace", "ok.png"}, tree.Path("G"));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, sheet + "\n");
    const std::vector<std::string> lines = run.ErrLines();
    // The count is asserted before the lines are indexed. Only the first two are compared, word by
    // word, so the padding between columns may change freely; the third is merely counted.
    ASSERT_EQ(lines.size(), 3u) << run.err;
    EXPECT_EQ(Words(lines[0]), Words("probe found " + tree.Path("G/icons/ok.png")));
    EXPECT_EQ(Words(lines[1]), Words("winner " + tree.Path("G/icons/ok.png")));
}

}  // namespace
