#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "ToolRun.h"

namespace {

using kyrut_test::MakePng;

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A graphic search folder with one image, and the sheet command that shows it.
class SheetOutputTest : public ::testing::Test {
protected:
    SheetOutputTest() { mTree.AddFile("G/icons/ok.png", MakePng(4, 4)); }

    ToolRun WriteSheet(const std::string& output) const {
        return RunTool({"sheet", "-o", output, "--folder", "icons", "ok.png"}, mTree.Path("G"));
    }

    KYRUtTempTree mTree;
};

TEST_F(SheetOutputTest, AnExistingSheetIsReplacedWholeWithTheModeOfANewFile) {
    const std::string sheet = mTree.AddFile("out/sheet.png", "old sheet");
    const mode_t previous = umask(027);
    const ToolRun run = WriteSheet(sheet);
    umask(previous);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet).rfind(kPngSignature, 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(sheet.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(mTree.Path("out")), std::vector<std::string>{"sheet.png"});
}

TEST_F(SheetOutputTest, AFailedWriteLeavesTheExistingSheetAndNoTemporaryFile) {
    const std::string sheet = mTree.AddFile("out/sheet.png", "old sheet");
    // Writes past 400 bytes fail with EFBIG (the signal ignored, as the tool
    // inherits): the sheet is larger, the tool's messages are not.
    rlimit previous;
    getrlimit(RLIMIT_FSIZE, &previous);
    const rlimit small{400, previous.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const ToolRun run = WriteSheet(sheet);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(sheet + ": File too large"), std::string::npos) << run.err;
    EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet), "old sheet");
    EXPECT_EQ(FolderEntries(mTree.Path("out")), std::vector<std::string>{"sheet.png"});
    EXPECT_EQ(run.out, "");
}

TEST_F(SheetOutputTest, ThroughASymbolicLinkTheFileItNamesIsReplacedAndTheLinkStays) {
    const std::string target = mTree.AddFile("real/sheet.png", "old sheet");
    const std::string link = mTree.AddFolder("links") + "/sheet.png";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    const ToolRun run = WriteSheet(link);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(kyrut_test::ReadFile<std::string>(target).rfind(kPngSignature, 0), 0u);
    EXPECT_EQ(FolderEntries(mTree.Path("links")), std::vector<std::string>{"sheet.png"});
    EXPECT_EQ(FolderEntries(mTree.Path("real")), std::vector<std::string>{"sheet.png"});

    const std::string dangling = mTree.Path("links/dangling.png");
    ASSERT_EQ(symlink(mTree.Path("nothere.png").c_str(), dangling.c_str()), 0);
    const ToolRun refused = WriteSheet(dangling);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(mTree.Path("nothere.png")));
}

TEST_F(SheetOutputTest, ADeviceIsWrittenInPlaceAndNeverRemoved) {
    std::vector<std::string> devices;
    if (access("/dev/full", W_OK) == 0) devices.push_back("/dev/full");
    // A copy of /dev/full of our own where we may make one (as root).
    const std::string copy = mTree.Path("full");
    if (mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) devices.push_back(copy);
    ASSERT_FALSE(devices.empty()) << "no /dev/full to write to, nor a copy of it made here";

    for (const std::string& device : devices) {
        SCOPED_TRACE(device);
        const ToolRun run = WriteSheet(device);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(device + ": No space left on device"), std::string::npos) << run.err;
        struct stat st;
        ASSERT_EQ(stat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(FolderEntries(mTree.Root()),
              (devices.size() == 2 ? std::vector<std::string>{"G", "full"}
                                   : std::vector<std::string>{"G"}));
}

TEST_F(SheetOutputTest, AFifoIsWrittenToItsReaderAndRefusedWithoutOne) {
    const std::string fifo = mTree.Path("sheet.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const ToolRun unread = WriteSheet(fifo);
    EXPECT_EQ(unread.exitCode, 2);
    EXPECT_NE(unread.err.find("no process is reading from it"), std::string::npos) << unread.err;

    std::future<std::string> received = std::async(std::launch::async, [&fifo] {
        return kyrut_test::ReadFile<std::string>(
            fifo);  // opening blocks until the tool opens its end
    });
    // The reader must be there before the tool looks, or the tool refuses.
    while (received.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        const ToolRun run = WriteSheet(fifo);
        if (run.exitCode == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(received.get().rfind(kPngSignature, 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SheetOutputTest, DashWritesTheSheetToStandardOutputAlone) {
    const ToolRun run = WriteSheet("-");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind(kPngSignature, 0), 0u);
    EXPECT_EQ(FolderEntries(mTree.Root()), std::vector<std::string>{"G"});
}

TEST(StandardOutput, AWriteThatFailsGivesAMessageAndExitStatusTwo) {
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "no /dev/full to write to";
    const KYRUtTempTree tree;
    tree.AddFile("G/f/x.png");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"find", "x", "--folder", "f", "--ext", "png"},
          std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(args.front());
        const ToolRun run = RunTool(args, tree.Path("G"), {}, "/dev/full");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "kyrut-image: cannot write standard output: No space left on device\n");
    }
}

}  // namespace
