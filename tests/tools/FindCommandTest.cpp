#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

std::vector<std::vector<std::string>> WordsOfLines(const ToolRun& run) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : run.OutLines()) lines.push_back(Words(line));
    return lines;
}

// Two graphic search folders, A then B.
class FindCommandTest : public ::testing::Test {
protected:
    std::string In(const std::string& relative) const { return mTree.Path(relative); }
    std::string GraphicPath() const { return In("A") + ";" + In("B"); }
    void AddFiles(const std::vector<std::string>& files) const {
        mTree.AddFolder("A");
        mTree.AddFolder("B");
        for (const std::string& file : files) mTree.AddFile(file);
    }

    KYRUtTempTree mTree;
};

TEST_F(FindCommandTest, TraceListsEveryProbeInLookupOrderThenTheWinner) {
    AddFiles({"B/f2/x.bmp"});
    const ToolRun run = RunTool({"find", "x", "--folder", "f1", "--folder", "f2", "--ext", ".png",
                                 "--ext", "bmp", "--trace"},
                                GraphicPath());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Extensions vary slowest, search folders fastest.
    const std::vector<std::vector<std::string>> expected{
        {"probe", "file-info", "missing", In("A/f1/x.png")},
        {"probe", "file-info", "missing", In("B/f1/x.png")},
        {"probe", "file-info", "missing", In("A/f2/x.png")},
        {"probe", "file-info", "missing", In("B/f2/x.png")},
        {"probe", "file-info", "missing", In("A/f1/x.bmp")},
        {"probe", "file-info", "missing", In("B/f1/x.bmp")},
        {"probe", "file-info", "missing", In("A/f2/x.bmp")},
        {"probe", "file-info", "found", In("B/f2/x.bmp")},
        {"winner", In("B/f2/x.bmp")},
        {"f2/x.bmp"},
    };
    EXPECT_EQ(WordsOfLines(run), expected);
}

TEST_F(FindCommandTest, TraceWithoutExtensionsShowsEachFolderResolvedOnce) {
    AddFiles({"A/f1/other.png", "B/f1/x.png", "B/f2/x.png"});
    const ToolRun run =
        RunTool({"find", "x.png", "--folder", "f1", "--folder", "f2", "--trace"}, GraphicPath());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    // f1 resolves to A/f1 alone, so B/f1/x.png is never tried.
    const std::vector<std::vector<std::string>> expected{
        {"probe", "variable-path", "found", In("A/f1")},
        {"probe", "file-info", "missing", In("A/f1/x.png")},
        {"probe", "variable-path", "missing", In("A/f2")},
        {"probe", "variable-path", "found", In("B/f2")},
        {"probe", "file-info", "found", In("B/f2/x.png")},
        {"winner", In("B/f2/x.png")},
        {"f2/x.png"},
    };
    EXPECT_EQ(WordsOfLines(run), expected);
}

TEST_F(FindCommandTest, TraceOfAFailedLookupHasNoWinner) {
    AddFiles({});
    const ToolRun run =
        RunTool({"find", "x", "--folder", "f", "--ext", "png", "--trace"}, GraphicPath());

    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::vector<std::string>> expected{
        {"probe", "file-info", "missing", In("A/f/x.png")},
        {"probe", "file-info", "missing", In("B/f/x.png")},
        {"winner", "none"},
    };
    EXPECT_EQ(WordsOfLines(run), expected);
}

struct FindCase {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> args;  // after "find"
    int exitCode;
    std::string out;  // the one line printed, "" for none
};

TEST(FindCommandLookup, PrintsTheFirstMatchRelativeToTheSearchFolders) {
    const FindCase cases[] = {
        {"an earlier extension wins wherever it lies",
         {"A/f1/x.bmp", "B/f2/x.png"},
         {"x", "--folder", "f1", "--folder", "f2", "--ext", "png", "--ext", "bmp"},
         0,
         "f2/x.png"},
        {"an earlier folder wins over an earlier search folder",
         {"A/f2/x.png", "B/f1/x.png"},
         {"x", "--folder", "f1", "--folder", "f2", "--ext", ".png"},
         0,
         "f1/x.png"},
        {"a nested folder, given in the option's = form",
         {"B/icons/large/x.png"},
         {"x", "--folder=icons/large", "--ext=.png"},
         0,
         "icons/large/x.png"},
        {"an empty folder stands for the search folder itself",
         {"B/x.png"},
         {"x", "--folder", "", "--ext", ".png"},
         0,
         "x.png"},
        {"without extensions the name is taken whole",
         {"A/f1/x.png"},
         {"x.png", "--folder", "f1"},
         0,
         "f1/x.png"},
        {"without extensions only a folder's first location counts",
         {"A/f1/other.png", "B/f1/x.png"},
         {"x.png", "--folder", "f1"},
         1,
         ""},
        {"nothing matches", {"A/f1/x.gif"}, {"x", "--folder", "f1", "--ext", "png"}, 1, ""},
        {"a name after -- may start with a dash",
         {"A/f1/-x.png"},
         {"--folder", "f1", "--ext", "png", "--", "-x"},
         0,
         "f1/-x.png"},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const KYRUtTempTree tree;
        tree.AddFolder("A");
        tree.AddFolder("B");
        for (const std::string& file : c.files) tree.AddFile(file);
        std::vector<std::string> args{"find"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const ToolRun run = RunTool(args, tree.Path("A") + ";" + tree.Path("B"));

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out.empty() ? "" : c.out + "\n");
        if (c.exitCode == 1) {
            EXPECT_NE(run.err.find("not found"), std::string::npos) << run.err;
        }
    }
}

TEST_F(FindCommandTest, GraphicPathComesFromTheOptionOrTheEnvironment) {
    AddFiles({"A/f/x.png"});
    const std::vector<std::string> find{"find", "x", "--folder", "f", "--ext", "png"};
    std::vector<std::string> withOption = find;
    withOption.insert(withOption.end(), {"--graphic-path", In("A")});

    EXPECT_EQ(RunTool(find, In("A")).out, "f/x.png\n");
    EXPECT_EQ(RunTool(withOption, In("B")).out, "f/x.png\n") << "the option wins";

    for (const std::optional<std::string>& unset :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        const ToolRun run = RunTool(find, unset);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("XOBGraphicPath is not set"), std::string::npos) << run.err;
    }
}

}  // namespace
