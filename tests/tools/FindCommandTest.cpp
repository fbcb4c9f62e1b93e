/*
 * Runs the find command against small temporary trees and checks which file wins, what is printed
 * and how each probe is reported. Lookup order is pinned by placing files where a wrong order
 * would pick another one, and by comparing the whole trace. Exit code 0 means found, 1 not found
 * and 2 a command that could not run. Trace lines are compared as lists of words, and JSON output
 * is first brought to a canonical form through python3. Except where info must decode a picture,
 * the files hold a single filler byte, as find goes by name alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "JsonCheck.h"
#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

// Splitting each line into words leaves the amount of spacing between the columns of the trace out
// of the comparison.
std::vector<std::vector<std::string>> WordsOfLines(const std::vector<std::string>& text) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : text) lines.push_back(Words(line));
    return lines;
}

// A trace line's words: "probe", the answer's words, the path.
std::vector<std::string> ProbeLine(const std::string& answer, const std::string& path) {
    // The answer is split along with the rest, so "not found" gives two words here just as it does
    // in a line the tool printed.
    return Words("probe " + answer + " " + path);
}

// Two graphic search folders, A then B.
class FindCommandTest : public ::testing::Test {
protected:
    std::string In(const std::string& relative) const { return mTree.Path(relative); }
    // Search folders are joined by a semicolon, and their order decides which one is tried first.
    std::string GraphicPath() const { return In("A") + ";" + In("B"); }
    // Both search folders are made even when no file goes into them, so that a miss comes from the
    // missing file and not from a missing search folder.
    void AddFiles(const std::vector<std::string>& files) const {
        mTree.AddFolder("A");
        mTree.AddFolder("B");
        for (const std::string& file : files) mTree.AddFile(file);
    }

    KYRUtTempTree mTree;
};

TEST_F(FindCommandTest, TraceListsEveryProbeInLookupOrderThenTheWinner) {
    // The only match sits at the very last place to be tried: 2 extensions times 2 folders times 2
    // search folders make 8 probes, and the eighth is B/f2/x.bmp. One extension is given with its
    // dot and the other without, and both are probed with exactly one.
    AddFiles({"B/f2/x.bmp"});
    const ToolRun run = RunTool({"find", "x", "--folder", "f1", "--folder", "f2", "--ext", ".png",
                                 "--ext", "bmp", "--trace"},
                                GraphicPath());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Extensions vary slowest, search folders fastest.
    const std::vector<std::vector<std::string>> expected{
        ProbeLine("not found", In("A/f1/x.png")),
        ProbeLine("not found", In("B/f1/x.png")),
        ProbeLine("not found", In("A/f2/x.png")),
        ProbeLine("not found", In("B/f2/x.png")),
        ProbeLine("not found", In("A/f1/x.bmp")),
        ProbeLine("not found", In("B/f1/x.bmp")),
        ProbeLine("not found", In("A/f2/x.bmp")),
        ProbeLine("found", In("B/f2/x.bmp")),
        {"winner", In("B/f2/x.bmp")},
    };
    EXPECT_EQ(WordsOfLines(run.ErrLines()), expected);
    EXPECT_EQ(run.out, "f2/x.bmp\n") << "the trace goes to stderr alone";
}

TEST_F(FindCommandTest, TraceWithoutExtensionsShowsEachFolderResolvedOnce) {
    // The file other.png is there only to make the folder A/f1 exist. B/f1/x.png is a decoy: a
    // search that went on to B for f1 would find it before f2.
    AddFiles({"A/f1/other.png", "B/f1/x.png", "B/f2/x.png"});
    const ToolRun run =
        RunTool({"find", "x.png", "--folder", "f1", "--folder", "f2", "--trace"}, GraphicPath());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    // f1 resolves to A/f1 alone, so B/f1/x.png is never tried.
    const std::vector<std::vector<std::string>> expected{
        ProbeLine("found", In("A/f1")),       ProbeLine("not found", In("A/f1/x.png")),
        ProbeLine("not found", In("A/f2")),   ProbeLine("found", In("B/f2")),
        ProbeLine("found", In("B/f2/x.png")), {"winner", In("B/f2/x.png")},
    };
    // Without --ext the folders themselves are probed too. A/f1 exists, so f1 is settled there and
    // only its x.png is tried; f2 is missing under A, so B/f2 is probed next and its file wins.
    EXPECT_EQ(WordsOfLines(run.ErrLines()), expected);
    EXPECT_EQ(run.out, "f2/x.png\n");
}

TEST_F(FindCommandTest, TraceOfAFailedLookupHasNoWinner) {
    AddFiles({});
    const ToolRun run =
        RunTool({"find", "x", "--folder", "f", "--ext", "png", "--trace"}, GraphicPath());

    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::vector<std::string>> expected{
        ProbeLine("not found", In("A/f/x.png")),
        ProbeLine("not found", In("B/f/x.png")),
        {"no", "file", "found"},
    };
    std::vector<std::string> trace = run.ErrLines();
    // Calling pop_back on an empty vector is undefined, so the test stops here if nothing was
    // traced.
    ASSERT_FALSE(trace.empty());
    trace.pop_back();  // the not-found message
    EXPECT_EQ(WordsOfLines(trace), expected);
    EXPECT_EQ(run.out, "");
}

TEST_F(FindCommandTest, TraceSaysWhyACandidateWasSkipped) {
    AddFiles({"B/f/x.png"});
    // A folder bearing the wanted file's name, in the search folder tried first: it must be passed
    // over, and the search must go on to B.
    mTree.AddFolder("A/f/x.png");
    // At 300 characters the name alone exceeds the 259-byte limit, however short the path of the
    // temporary directory is.
    const std::string longName(300, 'n');

    const ToolRun skipped =
        RunTool({"find", "x", "--folder", "f", "--ext", "png", "--trace"}, GraphicPath());
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_EQ(
        WordsOfLines(skipped.ErrLines()),
        (std::vector<std::vector<std::string>>{ProbeLine("directory, skipped", In("A/f/x.png")),
                                               ProbeLine("found", In("B/f/x.png")),
                                               {"winner", In("B/f/x.png")}}));

    // A path that would not fit a path buffer is never asked about, yet shown.
    const ToolRun tooLong =
        RunTool({"find", longName, "--folder", "f", "--ext", "png", "--trace"}, GraphicPath());
    EXPECT_EQ(tooLong.exitCode, 1);
    // The length reported is that of the whole path, search folder and extension included, not
    // that of the name.
    const std::string candidate = In("A/f/" + longName + ".png");
    const std::vector<std::string> lines = tooLong.ErrLines();
    // One line for each of the two search folders, one saying that no file was found, and the
    // final message. The indices used below rely on this count.
    ASSERT_EQ(lines.size(), 4u) << tooLong.err;
    EXPECT_EQ(Words(lines[0]), Words("probe path too long, skipped " + candidate + " (" +
                                     std::to_string(candidate.size()) + " bytes, limit 259)"));
    // The message counts both skipped candidates, the one under A and the one under B.
    EXPECT_NE(lines[3].find("2 paths longer than the 259-byte limit skipped"), std::string::npos)
        << lines[3];
}

TEST_F(FindCommandTest, WithoutExtensionsTheMessageNamesTheOnlyPlaceSearched) {
    // A/f exists without the wanted file, which settles the folder f there. B/f/x.png would match
    // but is never looked at, and the message has to explain that.
    AddFiles({"A/f/other.png", "B/f/x.png"});
    const ToolRun run = RunTool({"find", "x.png", "--folder", "f"}, GraphicPath());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kyrut-image: x.png: not found at " + In("A/f/x.png") +
                           ", the only place searched: without --ext each folder is searched "
                           "only at its first location along the graphic search path; give --ext "
                           "to search under every graphic search folder (find x --ext .png)\n");

    // With g under neither search folder there is no path to name as searched, so the message says
    // that instead.
    const ToolRun nowhere = RunTool({"find", "x.png", "--folder", "g"}, GraphicPath());
    EXPECT_EQ(nowhere.err, "kyrut-image: x.png: not found: g under no graphic search folder\n");
}

TEST_F(FindCommandTest, JsonTellsTheNameThePathsAndWithTraceTheProbes) {
    // The name holds a double quote, which JSON must escape in each member that carries the name
    // or a path.
    AddFiles({"B/f/x\"q.png"});
    const std::string name = "x\"q";
    const ToolRun found = RunTool(
        {"find", name, "--folder", "f", "--ext", "png", "--json", "--trace"}, GraphicPath());
    // The C++ literal is the letter y and one backslash. The run has no --trace, so the expected
    // object has no probes member.
    const ToolRun missing =
        RunTool({"find", "y\\", "--folder", "f", "--ext", "png", "--json"}, GraphicPath());
    const std::optional<std::string> foundJson = CanonicalJson(found.out);
    // The value is dereferenced below, so the test must stop if there is none.
    ASSERT_TRUE(foundJson) << "python3 could not be run to parse the JSON";

    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.err, "") << "with --json the trace is in the object";
    const std::string escaped = "x\\\"q";  // as JSON writes the name
    // The expected text lists members in alphabetical order, in the object and within each probe,
    // as CanonicalJson gives them.
    EXPECT_EQ(*foundJson, "{\"absolute_path\": \"" + In("B/f/") + escaped +
                              ".png\", \"found\": true, \"name\": \"" + escaped +
                              "\", \"probes\": [{\"answer\": \"not found\", \"path\": \"" +
                              In("A/f/") + escaped +
                              ".png\"}, {\"answer\": \"found\", \"path\": \"" + In("B/f/") +
                              escaped + ".png\"}], \"relative_path\": \"f/" + escaped + ".png\"}");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(CanonicalJson(missing.out),
              "{\"absolute_path\": null, \"found\": false, \"name\": \"y\\\\\", \"relative_path\": "
              "null}");
}

TEST(FindCommandJson, ControlAndNonUtf8BytesStayValidJson) {
    const KYRUtTempTree tree;
    // In order: a, two control bytes with plain text after the second, a tab, 0xff, which never
    // occurs in UTF-8, the two bytes of é, and three bytes that would encode the surrogate U+D800,
    // which UTF-8 forbids. The stray byte gives one replacement character and the surrogate three,
    // one for each byte.
    const std::string name = std::string("a\x01\x1b[31m\t\xff\xc3\xa9") + "\xed\xa0\x80";
    tree.AddFile("G/f/" + name + ".png");
    const ToolRun run =
        RunTool({"find", name, "--folder", "f", "--ext", "png", "--json"}, tree.Path("G"));
    const std::optional<std::string> json = CanonicalJson(run.out);
    ASSERT_TRUE(json) << "python3 could not be run to parse the JSON";

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Control bytes escaped, é kept, the stray and the surrogate bytes replaced.
    EXPECT_NE(json->find("\"name\": \"a\\u0001\\u001b[31m\\t\\ufffd\\u00e9\\ufffd\\ufffd\\ufffd\""),
              std::string::npos)
        << *json;
}

// Replacing an invalid byte loses its value, so the output must also carry the exact bytes in hex.
// RecoveredBytes reads them back for comparison with the name and paths used.
TEST(ToolJson, EveryByteOfANameAndItsPathsComesBackFromTheHexMembers) {
    const KYRUtTempTree tree;
    const std::string name = "icon\xff\xc3\xa9";  // a stray byte, then a valid é
    // This one is a real picture, since info has to decode it to succeed.
    const std::string file = tree.AddFile("G/f/" + name + ".png", kyrut_test::MakePng(2, 2));
    struct Case {
        std::vector<std::string> args;
        std::string name;
    };
    // The name is reported as it was given: without an extension for find, which adds it from
    // --ext, and with .png for info.
    const Case cases[] = {
        {{"find", name, "--folder", "f", "--ext", "png", "--json", "--trace"}, name},
        {{"info", name + ".png", "--folder", "f", "--json", "--trace"}, name + ".png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ToolRun run = RunTool(c.args, tree.Path("G"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(CanonicalJson(run.out)) << "python3 could not be run to parse the JSON";
        EXPECT_EQ(RecoveredBytes(run.out, "name"), c.name);
        EXPECT_EQ(RecoveredBytes(run.out, "relative_path"), "f/" + name + ".png");
        EXPECT_EQ(RecoveredBytes(run.out, "absolute_path"), file);
        // With one search folder and one folder, the first probe is already the file itself.
        EXPECT_EQ(RecoveredBytes(run.out, "probes.0.path"), file);
    }

    // Valid UTF-8 needs no second member.
    tree.AddFile("G/f/\xc3\xa9.png");
    const ToolRun plain =
        RunTool({"find", "\xc3\xa9", "--folder", "f", "--ext", "png", "--json"}, tree.Path("G"));
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    // No member name ending in _hex may appear, as é is valid UTF-8 and the plain member loses
    // nothing.
    EXPECT_EQ(plain.out.find("_hex"), std::string::npos) << plain.out;
}

struct FindCase {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> args;  // after "find"
    int exitCode;
    std::string out;  // the one line printed, "" for none
};

TEST(FindCommandLookup, PrintsTheFirstMatchRelativeToTheSearchFolders) {
    // Several rows hold a decoy that a different order would choose. In the first, the bmp lies in
    // the earlier folder and the earlier search folder, yet png is the earlier extension and wins.
    // In the second, f1 under B beats f2 under A, because a folder is tried in all search folders
    // before the next folder.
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
        {"a folder of \"/\" gives a path relative to the search folder",
         {"B/x.png"},
         {"x", "--folder", "/", "--ext", "png"},
         0,
         "x.png"},
        {"--absolute prints the file's full path",
         {"B/f/x.png"},
         {"x", "--folder", "f", "--ext", "png", "--absolute"},
         0,
         "ROOT/B/f/x.png"},
        {"a name after -- may start with a dash",
         {"A/f1/-x.png"},
         {"--folder", "f1", "--ext", "png", "--", "-x"},
         0,
         "f1/-x.png"},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case keeps the files of one from matching in the next.
        const KYRUtTempTree tree;
        tree.AddFolder("A");
        tree.AddFolder("B");
        for (const std::string& file : c.files) tree.AddFile(file);
        std::vector<std::string> args{"find"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const ToolRun run = RunTool(args, tree.Path("A") + ";" + tree.Path("B"));

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        std::string out = c.out;
        // The temporary root differs from run to run, so the table writes ROOT for it:
        // ROOT/B/f/x.png becomes the root followed by /B/f/x.png.
        if (out.rfind("ROOT", 0) == 0) out.replace(0, 4, tree.Root());
        EXPECT_EQ(run.out, out.empty() ? "" : out + "\n");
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
    // Only A holds the file, so a match while the environment names B shows that the option
    // replaced it.
    EXPECT_EQ(RunTool(withOption, In("B")).out, "f/x.png\n") << "the option wins";

    for (const std::optional<std::string>& unset :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        const ToolRun run = RunTool(find, unset);
        // Without search folders the command cannot run at all, hence 2 and not the 1 of a search
        // without a match.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("XOBGraphicPath is not set"), std::string::npos) << run.err;
    }
}

}  // namespace
