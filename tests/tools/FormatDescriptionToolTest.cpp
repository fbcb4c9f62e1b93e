/*
 * Feeds the tool one file of each format it reads and checks how info describes it and whether
 * sheet draws it. OneFilePerFormat supplies both tests, with files built in memory or read from
 * the test data folder. The info test compares the description in plain text and in JSON. The
 * sheet test decodes the written PNG with libspng and counts pixels of known colours, which shows
 * that pictures were really drawn and not marked as missing.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GifTestFile.h"
#include "JsonCheck.h"
#include "KYRUtIcoWriter.h"
#include "KYRUtImageFiles.h"
#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

using kyrut_test::MakeBmp;
using kyrut_test::MakePng;

std::string Text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Colours are packed as red, green, blue, alpha from the highest byte down, the order in which
// CountColour puts them together. Green is 0x20, 0xb0, 0x40, that is 32, 176, 64, the first
// palette entry in Gif.
constexpr std::uint32_t kBlue = 0x1060d0ffu;
constexpr std::uint32_t kGreen = 0x20b040ffu;
constexpr std::uint32_t kCrossRed = 0xd71e1effu;  // the mark of a missing cell

// An icon or cursor of one PNG entry of `side` pixels of `rgba`.
std::string Icon(std::uint32_t type, int side, std::uint32_t rgba) {
    kyrut_test::IcoFile icon;
    icon.type = type;
    kyrut_test::IcoEntry entry;
    entry.image = MakePng(side, side, rgba);
    icon.entries.push_back(entry);
    return Text(kyrut_test::WriteIco(icon));
}

// A GIF of `frames` frames of 6 x 4 pixels, the first green, the next red.
std::string Gif(int frames, bool interlaced, const char* version = "GIF89a") {
    const gif_test::Palette palette = {{32, 176, 64}, {200, 40, 40}};
    std::vector<unsigned char> file = gif_test::Header(6, 4, palette, version);
    for (int i = 0; i < frames; ++i) {
        gif_test::Frame frame;
        frame.mWidth = 6;
        frame.mHeight = 4;
        frame.mInterlaced = interlaced;
        // One index for each of the 6 x 4 = 24 pixels. Even frames use palette entry 0, green, and
        // odd ones entry 1, red, so the colour tells which frame was drawn.
        frame.mIndices.assign(24, static_cast<unsigned char>(i % 2));
        file = gif_test::Join({file, gif_test::Image(frame)});
    }
    return Text(gif_test::Join({file, gif_test::kTrailer}));
}

// A file that cannot be opened comes back empty, so its absence shows up as a failing tool run.
std::string DataFile(const std::string& name) {
    return kyrut_test::ReadFile<std::string>(std::string(KYRUT_TEST_DATA_DIR) + "/" + name);
}

struct FormatCase {
    const char* file;  // under the folder "icons"
    std::string bytes;
    // The name of the format in JSON. A cursor counts as ICO here, and only its description says
    // CUR.
    const char* format;
    const char* description;  // as the file was written
};

std::vector<FormatCase> OneFilePerFormat() {
    return {
        {"pic.png", Text(MakePng(8, 6)), "PNG", "PNG, 8-bit RGBA"},
        {"pic.bmp", Text(MakeBmp(8, 6)), "BMP", "BMP, 24-bit"},
        {"photo.jpg", DataFile("jpeg/photo-q75-420.jpg"), "JPEG", "JPEG, baseline, YCbCr 4:2:0"},
        {"still.gif", Gif(1, false, "GIF87a"), "GIF", "GIF87a"},
        {"anim.gif", Gif(2, true), "GIF", "GIF89a, interlaced, animated"},
        {"app.ico", Icon(kXOBIcoTypeIcon, 16, kBlue), "ICO", "ICO, 1 entry, 16\u00d716 PNG entry"},
        {"hand.cur", Icon(kXOBIcoTypeCursor, 24, kBlue), "ICO",
         "CUR, 1 entry, 24\u00d724 PNG entry"},
        {"pic.webp", DataFile("webp/photo-lossless.webp"), "WebP", "WebP, lossless"},
    };
}

// `text` with its non-ASCII characters as the \u escapes CanonicalJson writes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\u00d7") == 0) {
            out += "\\u00d7";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(FormatDescription, InfoNamesEachFormatsVariantInTextAndJson) {
    for (const FormatCase& c : OneFilePerFormat()) {
        SCOPED_TRACE(c.file);
        const KYRUtTempTree tree;
        tree.AddFile(std::string("G/icons/") + c.file, c.bytes);

        const ToolRun run = RunTool({"info", c.file, "--folder", "icons"}, tree.Path("G"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = run.OutLines();
        // Guards the access to the second line, where the format is expected.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], std::string("format:   ") + c.description);

        const ToolRun json =
            RunTool({"info", c.file, "--folder", "icons", "--json"}, tree.Path("G"));
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const std::optional<std::string> canonical = CanonicalJson(json.out);
        ASSERT_TRUE(canonical) << "python3 could not be run to parse the JSON";
        EXPECT_NE(canonical->find(std::string("\"format\": \"") + c.format + "\""),
                  std::string::npos)
            << *canonical;
        EXPECT_NE(canonical->find("\"format_description\": \"" + Escaped(c.description) + "\""),
                  std::string::npos)
            << *canonical;
    }
}

// The sheet at `path` as RGBA8 rows; empty when it cannot be decoded.
std::vector<unsigned char> SheetPixels(const std::string& path) {
    const std::vector<unsigned char> file = kyrut_test::ReadFile(path);
    std::vector<unsigned char> rgba;
    spng_ctx* context = spng_ctx_new(0);
    std::size_t size = 0;
    // The second call runs only if the buffer was accepted; it gives the byte count that the
    // output must have before decoding.
    if (spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        // A failed decode may leave some rows written, so the buffer is emptied rather than
        // returned half filled.
        if (spng_decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) rgba.clear();
    }
    spng_ctx_free(context);
    return rgba;
}

std::size_t CountColour(const std::vector<unsigned char>& rgba, std::uint32_t colour) {
    std::size_t count = 0;
    // Four bytes make one pixel, and a shorter remainder is left out. An empty buffer counts as 0.
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const std::uint32_t value = std::uint32_t(rgba[i]) << 24 |
                                    std::uint32_t(rgba[i + 1]) << 16 |
                                    std::uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
        count += value == colour;
    }
    return count;
}

TEST(FormatDescription, SheetDrawsEveryFormatTheLibraryReads) {
    const KYRUtTempTree tree;
    std::vector<std::string> args{"sheet", "-o", tree.Path("sheet.png"), "--folder", "icons"};
    for (const FormatCase& c : OneFilePerFormat()) {
        tree.AddFile(std::string("G/icons/") + c.file, c.bytes);
        args.emplace_back(c.file);
    }

    const ToolRun run = RunTool(args, tree.Path("G"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("8 found, 0 missing, 0 unreadable"), std::string::npos) << run.err;
    const std::vector<unsigned char> sheet = SheetPixels(tree.Path("sheet.png"));
    // Without this check, a sheet that failed to decode would pass the next test, as it has no red
    // pixels either.
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(CountColour(sheet, kCrossRed), 0u) << "a cell is marked missing";
    // The icon and the cursor, and each GIF's first frame, drawn at their own
    // size in their cells.
    EXPECT_EQ(CountColour(sheet, kBlue), 16u * 16u + 24u * 24u);
    // Two GIFs of 24 pixels each make 48. Had the animated one been drawn from its second frame,
    // which is red, only 24 would be left.
    EXPECT_EQ(CountColour(sheet, kGreen), 2u * 6u * 4u);
}

}  // namespace
