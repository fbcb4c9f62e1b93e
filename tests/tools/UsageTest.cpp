#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

TEST(Usage, HelpOnEveryCommandGoesToStdoutAndSucceeds) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = RunTool(c.args, tree.Root());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
