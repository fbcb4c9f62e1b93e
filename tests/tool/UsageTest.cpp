/*
 * Runs the kyrut-image tool on fixed command lines and checks what a caller gets back: exit code,
 * stdout and stderr. Help and version text goes to stdout with code 0, while a refused command
 * line gives code 2, a reason on stderr and an empty stdout. A search that merely finds nothing
 * gives 1. Tests that need search folders or an output path build a temporary tree and hand the
 * search folder to RunTool as its second argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

TEST(Usage, HelpOnEveryCommandGoesToStdoutAndSucceeds) {
    // The last entry puts --help after an option the tool does not know: help must still win,
    // although --bogus without it exits with 2.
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

// The -h after --folder is the folder's name, so the search finds G/-h/x.png. Read as a request
// for help, it would put the usage text on stdout instead.
TEST(Usage, AnOptionsValueMayLookLikeHelp) {
    const KYRUtTempTree tree;
    tree.AddFile("G/-h/x.png");
    const ToolRun run = RunTool({"find", "x.png", "--folder", "-h"}, tree.Path("G"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "-h/x.png\n");
}

TEST(Usage, VersionNamesTheToolAndTheLibrary) {
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "kyrut-image " KYRUT_VERSION "\nKYRUtImageUtilities " KYRUT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Usage, ControlBytesOfANameAreEscapedInMessages) {
    const KYRUtTempTree tree;
    tree.AddFolder("G");
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows
    // it, and b is one.
    const ToolRun run = RunTool({"find",
                                 "a\x1b]0;pwned\x07"
                                 "b",
                                 "--folder", "f", "--ext", "png"},
                                tree.Path("G"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // The doubled backslashes stand for visible text: the escape byte must come out as the four
    // characters \x1b.
    EXPECT_NE(run.err.find("a\\x1b]0;pwned\\x07b"), std::string::npos) << run.err;
}

TEST(Usage, BadCommandLinesExitWithTwoAndSayWhy) {
    const KYRUtTempTree tree;
    struct Case {
        std::vector<std::string> args;
        std::string message;  // a part of what stderr says
    };
    const Case cases[] = {
        {{}, "Usage: kyrut-image COMMAND"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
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
        // The tree's root serves as search folder, so that a missing graphic path, which also
        // exits with 2, cannot be the cause.
        const ToolRun run = RunTool(c.args, tree.Root());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
