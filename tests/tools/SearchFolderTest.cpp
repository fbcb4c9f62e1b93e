/*
 * Runs kyrut-image with graphic paths that name folders which are absent or are plain files, and
 * checks the notes this leaves on stderr. Notes picks those lines out of a ToolRun, so the first
 * test can compare their number, text and order whatever else stderr holds. The second test looks
 * at where the note stands relative to the trace. Expected texts are built from the paths of each
 * test's own KYRUtTempTree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

// The lines of `err` that are notes.
std::vector<std::string> Notes(const ToolRun& run) {
    std::vector<std::string> notes;
    for (const std::string& line : run.ErrLines()) {
        // Searching backwards from position 0 can match only at the start, so a line that merely
        // quotes the prefix further on is not taken.
        if (line.rfind("kyrut-image: note: ", 0) == 0) notes.push_back(line);
    }
    return notes;
}

TEST(SearchFolders, EachOneThatIsNotThereIsNamedOnceWithTheSeparatorHint) {
    const KYRUtTempTree tree;
    tree.AddFile("A/icons/here.png", kyrut_test::MakePng(2, 2));
    const std::string file = tree.AddFile("plain-file");
    const std::string a = tree.Path("A");
    const std::string missing = tree.Path("missing");
    // The tool splits at ";" alone, so this is one folder name to it. That is why here.png,
    // although it exists under A, is not found and the exit status is 1.
    const std::string unixStyle = a + ":" + missing;
    const std::string note = "kyrut-image: note: search folder \"";
    const std::string colonNote =
        note + unixStyle + "\" does not exist; folders are separated by \";\", not \":\"";
    const std::string missingNote = note + missing + "\" does not exist";
    const std::string fileNote = note + file + "\" is not a folder";
    struct Case {
        const char* what;
        std::string graphicPath;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"\":\" where \";\" separates",
         unixStyle,
         {"find", "here.png", "--folder", "icons"},
         1,
         {colonNote}},
        {"with extensions",
         unixStyle,
         {"find", "here", "--folder", "icons", "--ext", "png"},
         1,
         {colonNote}},
        {"info, each folder",
         a + ";" + missing + ";" + file,
         {"info", "x.png", "--folder", "icons"},
         1,
         {missingNote, fileNote}},
        {"the trace tells them, the message not again",
         a + ";" + missing,
         {"info", "x.png", "--folder", "icons", "--trace"},
         1,
         {missingNote}},
        {"the trace tells them when the file is found",
         a + ";" + missing,
         {"find", "here.png", "--folder", "icons", "--trace"},
         0,
         {missingNote}},
        {"found without a trace: nothing to tell",
         a + ";" + missing,
         {"find", "here.png", "--folder", "icons"},
         0,
         {}},
        {"a sheet tells them once",
         missing,
         {"sheet", "-o", tree.Path("s.png"), "--folder", "icons", "x.png", "y.png"},
         1,
         {missingNote}},
        {"every folder there: no note", a, {"find", "x.png", "--folder", "icons"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunTool(c.args, c.graphicPath);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Comparing whole lists fails on a repeated note as well as on a lost one.
        EXPECT_EQ(Notes(run), c.notes) << run.err;
    }
}

TEST(SearchFolders, TheTraceGivesTheNotesAfterItsLastLine) {
    const KYRUtTempTree tree;
    const ToolRun run =
        RunTool({"find", "x.png", "--folder", "icons", "--trace"}, tree.Path("A:B"));
    const std::vector<std::string> lines = run.ErrLines();
    const auto end = std::find(lines.begin(), lines.end(), "no file found");
    // These two checks must stop the test: end[1] below would otherwise read past the last line.
    ASSERT_NE(end, lines.end()) << run.err;
    ASSERT_NE(end + 1, lines.end()) << run.err;
    EXPECT_EQ(end[1], "kyrut-image: note: search folder \"" + tree.Path("A:B") +
                          "\" does not exist; folders are separated by \";\", not \":\"");
}

}  // namespace
