/*
 * Checks the lookup trace that a process using the library writes to stderr when the environment
 * variable XOB_DEBUG names lookup. The fixture lays out two search folders so that one info run
 * gives a missed probe, a hit and a failed load. The tests vary the variable's value or add the
 * tool's own --trace, and tell the two traces apart by the prefix of their lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"
#include "XOBPixelImage.h"

namespace {

// The lines of `text` that the host's lookup trace wrote.
std::vector<std::string> LookupLines(const std::vector<std::string>& lines) {
    std::vector<std::string> lookup;
    for (const std::string& line : lines) {
        // The prefix is 18 characters long, so what is kept starts at the trace's own words, such
        // as "probe" or "load".
        if (line.rfind("XOB_DEBUG lookup: ", 0) == 0) lookup.push_back(line.substr(18));
    }
    return lookup;
}

// The tool stands for any process that uses the library: the trace comes from
// the host layer, not from the tool's own --trace.
class DebugTraceTest : public ::testing::Test {
protected:
    DebugTraceTest() {
        mTree.AddFolder("A/icons");
        // Found by its name but not decodable, which brings about the failed load.
        mTree.AddFile("B/icons/bad.png", "not an image");
    }
    ToolRun Info(const std::string& debug, bool trace = false) const {
        std::vector<std::string> args{"info", "bad", "--folder", "icons", "--png"};
        if (trace) args.push_back("--trace");
        return RunTool(args, mTree.Path("A") + ";" + mTree.Path("B"), {"XOB_DEBUG=" + debug});
    }

    KYRUtTempTree mTree;
};

TEST_F(DebugTraceTest, LookupWritesEveryProbeAndEveryFailedLoadToStderr) {
    const std::string bad = mTree.Path("B/icons/bad.png");
    const std::vector<std::vector<std::string>> expected{
        Words("probe not found " + mTree.Path("A/icons/bad.png")),
        Words("probe found " + bad),
        Words("load failed: " + bad + ": " +
              XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat)),
    };
    // Names are separated by commas, blanks around them do not count, and names other than lookup
    // do no harm.
    for (const char* debug : {"lookup", "cache, lookup", "lookup,other", " lookup "}) {
        SCOPED_TRACE(debug);
        const ToolRun run = Info(debug);
        EXPECT_EQ(run.exitCode, 2);
        std::vector<std::vector<std::string>> lines;
        for (const std::string& line : LookupLines(run.ErrLines())) lines.push_back(Words(line));
        EXPECT_EQ(lines, expected) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(DebugTraceTest, OffUnlessLookupIsNamed) {
    for (const char* debug : {"", "lookups", "all", "look"}) {
        SCOPED_TRACE(debug);
        const ToolRun run = Info(debug);
        // Comparing the whole of stderr with the one error message makes any trace line a failure.
        EXPECT_EQ(run.err, "kyrut-image: " + mTree.Path("B/icons/bad.png") + ": " +
                               XOBPixelImage::DescribeLoadError(XOBImageLoadError::kUnknownFormat) +
                               "\n");
    }
}

TEST_F(DebugTraceTest, TheToolsOwnTraceDoesNotSilenceIt) {
    const ToolRun run = Info("lookup", /*trace=*/true);
    const std::vector<std::string> lines = run.ErrLines();
    // Three host lines are the two probes and the failed load. They begin with XOB_DEBUG, so the
    // count of lines beginning with "probe " below takes in the tool's two alone.
    EXPECT_EQ(LookupLines(lines).size(), 3u) << run.err;
    // Each probe twice: the host's line and the tool's.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("probe ", 0) == 0; }),
              2)
        << run.err;
}

}  // namespace
