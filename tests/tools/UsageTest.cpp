/*
 * Checks the command line of kyrut-image from outside: help, version, option parsing and the
 * messages for bad usage. Good requests must answer on stdout with status 0 and leave stderr
 * empty, while bad command lines give status 2, a reason on stderr and nothing on stdout.
 * ExampleOf takes the example command out of a help text so that a test can run what users are
 * told to type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

TEST(Usage, HelpOnEveryCommandGoesToStdoutAndSucceeds) {
    // The first element spells out its type so that the list's type can be deduced; the bare
    // braces convert to it. The last entry shows that --help wins even over an unknown option
    // before it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"-h"},
                                                 {"find", "--help"},
                                                 {"info", "-h"},
                                                 {"sheet", "--help"},
                                                 {"find", "x", "--bogus", "--help"}}) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind("Usage: kyrut-image", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// The example line under "Example:" in `help`, without "kyrut-image".
std::vector<std::string> ExampleOf(const std::string& help) {
    const std::size_t at = help.find("Example:\n  kyrut-image ");
    // An empty result means that the help has no example; the caller asserts against it.
    if (at == std::string::npos) return {};
    const std::size_t start = at + std::string("Example:\n  kyrut-image ").size();
    // If no newline follows, the length is still larger than what remains, and substr takes
    // everything to the end.
    std::vector<std::string> words = Words(help.substr(start, help.find('\n', start) - start));
    for (std::string& word : words) {
        // No shell runs here to remove the quotes, so "theme;app" loses its first and last
        // character. The words are already split at spaces, so a quoted value containing a space
        // would not come through whole.
        if (word.size() > 1 && word.front() == '"') word = word.substr(1, word.size() - 2);
    }
    return words;
}

TEST(Usage, TheHelpsExamplesWorkAsShown) {
    // The folder layout the help describes, with the sample icons it names.
    const KYRUtTempTree tree;
    // star.png stands in both theme and app, but in different size folders.
    tree.AddFile("theme/icons/normal/gear.png", kyrut_test::MakePng(8, 8));
    tree.AddFile("theme/icons/large/star.png", kyrut_test::MakePng(8, 8));
    tree.AddFile("app/icons/normal/home.png", kyrut_test::MakePng(8, 8));
    tree.AddFile("app/icons/normal/star.png", kyrut_test::MakePng(8, 8));
    struct Case {
        std::vector<std::string> help;
        int exitCode;  // the sheet example shows a missing name
    };
    const Case cases[] = {{{"--help"}, 0},
                          {{"find", "--help"}, 0},
                          {{"info", "--help"}, 0},
                          {{"sheet", "--help"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help.front());
        std::vector<std::string> example = ExampleOf(RunTool(c.help).out);
        ASSERT_FALSE(example.empty());
        // The help uses relative names; these become paths in the tree so that the example does
        // not depend on the current folder and writes its sheet there. A word is replaced only if
        // it matches entirely, after its quotes are gone.
        for (std::string& word : example) {
            if (word == "theme;app") word = tree.Path("theme") + ";" + tree.Path("app");
            if (word == "icons.png") word = tree.Path("icons.png");
        }
        // The variable names the same two folders, for an example that does not give them on its
        // command line.
        const ToolRun run = RunTool(example, tree.Path("theme") + ";" + tree.Path("app"));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    }
}

TEST(Usage, AnOptionsValueMayLookLikeHelp) {
    const KYRUtTempTree tree;
    // The folder really is called "-h", so success proves that the word after --folder was taken
    // as its value and not as a request for help.
    tree.AddFile("G/-h/x.png");
    const ToolRun run = RunTool({"find", "x.png", "--folder", "-h"}, tree.Path("G"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "-h/x.png\n");
}

TEST(Usage, VersionNamesTheToolAndTheLibrary) {
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The literals join at compile time, so KYRUT_VERSION must itself be a string literal.
    EXPECT_EQ(run.out, "kyrut-image " KYRUT_VERSION "\nKYRUtImageUtilities " KYRUT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Usage, ControlBytesOfANameAreEscapedInMessages) {
    const KYRUtTempTree tree;
    tree.AddFolder("G");
    // The name is split before "b" because a hex escape takes every hex digit that follows:
    // "\x07b" in one literal would be the single character 0x7b.
    const ToolRun run = RunTool({"find",
                                 "a\x1b]0;pwned\x07"
                                 "b",
                                 "--folder", "f", "--ext", "png"},
                                tree.Path("G"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // The doubled backslashes stand for visible ones: the message shows the four characters \x07
    // where the name had one byte.
    EXPECT_NE(run.err.find("a\\x1b]0;pwned\\x07b"), std::string::npos) << run.err;
}

TEST(Usage, BadCommandLinesExitWithTwoAndSayWhy) {
    const KYRUtTempTree tree;
    struct Case {
        std::vector<std::string> args;
        std::string message;  // a part of what stderr says
    };
    // Status 2 sets these apart from a valid search that finds nothing, which gives 1. A known
    // option after --folder counts as a missing value, unlike the "-h" above.
    const Case cases[] = {
        {{}, "Usage: kyrut-image COMMAND"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--version", "extra"}, "kyrut-image: --version takes no arguments, not 'extra'"},
        {{"find", "--folder", "f"},
         "kyrut-image find: missing NAME\n"
         "Try 'kyrut-image find --help'."},
        {{"find", "x", "y", "--folder", "f"}, "unexpected argument y"},
        {{"find", "", "--folder", "f"}, "NAME must not be empty"},
        {{"find", "x"}, "give at least one --folder"},
        {{"find", "x", "--folder"}, "--folder needs a value"},
        {{"find", "x", "--folder", "--trace"}, "--folder needs a value"},
        {{"find", "x", "--folder", "f", "--bogus"}, "unknown option --bogus"},
        {{"find", "x", "--folder", "f", "--trace=yes"}, "--trace takes no value"},
        {{"find", "x", "--folder", "f", "--graphic-path", ""}, "needs at least one folder"},
        {{"info", "x", "--folder", "a", "--folder", "b"}, "--folder may be given only once"},
        {{"info", "x"}, "give the --folder to look in"},
        {{"sheet", "--folder", "f", "x"}, "give the sheet to write with -o"},
        {{"sheet", "-o", tree.Path("s.png"), "x"}, "give the --folder to look in"},
        {{"sheet", "-o", tree.Path("s.png"), "--folder", "f"}, "give at least one NAME"},
        {{"sheet", "-o", tree.Path("s.png"), "--folder", "f", "x", ""}, "NAME must not be empty"},
        {{"sheet", "-o", tree.Path("s.jpg"), "--folder", "f", "x"},
         "the sheet is a PNG file: name it .png, not .jpg"},
        {{"find", "x", "--folder", "f", "--ext", ""}, "--ext needs an extension"},
        {{"find", "x\x1b[2J", "--folder", "f", "--bogus\x07"}, "unknown option --bogus\\x07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The variable is set to an existing folder, so the empty --graphic-path case also shows
        // that an empty option is refused and not replaced by the variable.
        const ToolRun run = RunTool(c.args, tree.Root());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
