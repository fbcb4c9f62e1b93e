/*
 * Checks where the tool's output ends up and what remains when writing fails: regular files,
 * symbolic links, devices, FIFOs and standard output. The sheet tests share a fixture that holds
 * one image and runs the sheet command on it. After a run they look at the exit status, the
 * content and often the folder listing, where an extra name would be a temporary file left behind.
 * Some tests change the umask, resource limits or signal handling of the test process, because the
 * tool inherits them, and put them back after the run.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"
#include "ToolRun.h"

namespace {

using kyrut_test::MakePng;

// Used with rfind(kPngSignature, 0), which can match only at position 0 and so asks whether the
// data starts with it.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// Sorted because a directory is read in no fixed order. Hidden names are listed too, so a
// temporary file starting with a dot would show.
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
    // Googletest builds a new fixture for each test, so every one starts with a tree that has only
    // G at its root.
    SheetOutputTest() { mTree.AddFile("G/icons/ok.png", MakePng(4, 4)); }

    ToolRun WriteSheet(const std::string& output) const {
        return RunTool({"sheet", "-o", output, "--folder", "icons", "ok.png"}, mTree.Path("G"));
    }

    KYRUtTempTree mTree;
};

TEST_F(SheetOutputTest, AReplacedSheetKeepsItsModeAndOwnerAndANewOneTakesTheUmask) {
    struct Case {
        const char* what;
        std::optional<mode_t> existing;  // none: no sheet there yet
        mode_t expected;
    };
    // The umask of 027 turns the usual 0666 of a new file into 0640. It would also cut 0606 down
    // to 0600, so the third case shows that an existing mode is copied whole and not filtered
    // again.
    const Case cases[] = {
        {"a private sheet stays private", 0600, 0600},
        {"a sheet for the group stays so", 0640, 0640},
        {"bits the umask would take are kept", 0606, 0606},
        {"a new sheet as any new file", std::nullopt, 0640},
    };
    // The umask belongs to the process, so it is set before the tool starts and restored after the
    // loop.
    const mode_t previous = umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KYRUtTempTree out;
        const std::string sheet = out.Path("sheet.png");
        if (c.existing) {
            out.AddFile("sheet.png", "old sheet");
            // chmod ignores the umask, unlike the mode given when a file is created, so 0606 can
            // really be set.
            ASSERT_EQ(chmod(sheet.c_str(), *c.existing), 0);
        }

        const ToolRun run = WriteSheet(sheet);

        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet).rfind(kPngSignature, 0), 0u);
        struct stat st;
        ASSERT_EQ(stat(sheet.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(FolderEntries(out.Root()), std::vector<std::string>{"sheet.png"});
    }
    umask(previous);
}

TEST_F(SheetOutputTest, OwnerAndGroupAreKeptWhereTheProcessMayGiveThem) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string sheet = mTree.AddFile("out/sheet.png", "old sheet");
    // chown takes plain numbers, so no such user or group has to exist on the machine.
    ASSERT_EQ(chown(sheet.c_str(), 4321, 8765), 0);

    const ToolRun run = WriteSheet(sheet);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat(sheet.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

TEST_F(SheetOutputTest, AFileTheUserMayNotWriteIsRefusedAsCpRefusesIt) {
    const std::string sheet = mTree.AddFile("out/sheet.png", "old sheet");
    // Renaming a new file over this one would need write permission on the folder only. The
    // refusal therefore has to come from a check of the file itself.
    ASSERT_EQ(chmod(sheet.c_str(), 0444), 0);

    const ToolRun run = WriteSheet(sheet);

    struct stat st;
    ASSERT_EQ(stat(sheet.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(mTree.Path("out")), std::vector<std::string>{"sheet.png"});
    // Permission bits do not stop root, so the same call has two right outcomes depending on who
    // runs the tests.
    if (geteuid() == 0) {
        // Root may write any file, and cp overwrites it.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet).rfind(kPngSignature, 0), 0u);
    } else {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("kyrut-image: " + sheet +
                               ": the file may not be written (Permission denied), so it is "
                               "not replaced\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet), "old sheet");
    }
}

TEST_F(SheetOutputTest, AnInterruptedWriteLeavesTheOldSheetAndNoTemporaryFile) {
    // SIGQUIT would dump core; none is wanted here.
    rlimit previousCore;
    getrlimit(RLIMIT_CORE, &previousCore);
    // Only the soft limit drops to 0. The hard limit stays, since an ordinary user could not raise
    // it again afterwards.
    const rlimit noCore{0, previousCore.rlim_max};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const KYRUtTempTree out;
        const std::string sheet = out.AddFile("sheet.png", "old sheet");
        // The test-only hold keeps the finished temporary file in place until
        // the signal comes.
        StartedTool tool({"sheet", "-o", sheet, "--folder", "icons", "ok.png"}, mTree.Path("G"),
                         {"KYRUT_IMAGE_TEST_HOLD_MS=10000"});
        const KYRUtWatchdog watchdog("waiting for the temporary file");
        // The old sheet is one entry, so a second one means the temporary file exists and the
        // signal will arrive while it is there. The watchdog is set up first because this loop has
        // no limit of its own.
        while (FolderEntries(out.Root()).size() < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(kill(tool.Pid(), signal), 0);

        const ToolRun run = tool.Wait();

        // The tool must die by the signal itself and not exit with a status, so that whoever
        // started it can see the interruption.
        EXPECT_EQ(run.signal, signal) << run.err;
        EXPECT_EQ(FolderEntries(out.Root()), std::vector<std::string>{"sheet.png"});
        EXPECT_EQ(kyrut_test::ReadFile<std::string>(sheet), "old sheet");
    }
    setrlimit(RLIMIT_CORE, &previousCore);
}

TEST_F(SheetOutputTest, ANameAsLongAsTheFileSystemAllowsIsWritten) {
    // 255 bytes is the longest file name on common Linux file systems. A temporary name made by
    // adding to the sheet's name would exceed that and could not be created.
    for (const std::size_t length : {244u, 255u}) {
        SCOPED_TRACE(length);
        const KYRUtTempTree out;
        // The ending takes 4 characters, so 255 gives 251 letters and a name of exactly 255.
        const std::string name = std::string(length - 4, 's') + ".png";
        const std::string sheet = out.Path(name);
        // The first run creates the sheet and the second finds it there, so both ways of writing
        // are tried with each length.
        for (const bool replacing : {false, true}) {
            const ToolRun run = WriteSheet(sheet);
            EXPECT_EQ(run.exitCode, 0) << (replacing ? "replacing: " : "new: ") << run.err;
            EXPECT_EQ(FolderEntries(out.Root()), std::vector<std::string>{name});
        }
    }
}

TEST_F(SheetOutputTest, AnOutputInAFolderThatIsNotThereNamesTheFolder) {
    const std::string file = mTree.AddFile("file");
    struct Case {
        std::string output;
        std::string message;
    };
    // The first message names the whole parent folder although "no" is missing as well. In the
    // second a regular file stands where a folder is needed, which calls for a different reason.
    const Case cases[] = {
        {mTree.Path("no/such/sheet.png"),
         "the folder \"" + mTree.Path("no/such") + "\" does not exist"},
        {file + "/sheet.png", "\"" + file + "\" is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ToolRun run = WriteSheet(c.output);
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_FALSE(run.ErrLines().empty());
        // Looks at the last line only, so other messages may come before it.
        EXPECT_EQ(run.ErrLines().back(), "kyrut-image: " + c.output + ": " + c.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(SheetOutputTest, AFailedWriteLeavesTheExistingSheetAndNoTemporaryFile) {
    const std::string sheet = mTree.AddFile("out/sheet.png", "old sheet");
    // Writes past 400 bytes fail with EFBIG (the signal ignored, as the tool
    // inherits): the sheet is larger, the tool's messages are not.
    rlimit previous;
    getrlimit(RLIMIT_FSIZE, &previous);
    const rlimit small{400, previous.rlim_max};
    // An ignored signal stays ignored in a program started from here, whereas a handler would be
    // reset. Without this SIGXFSZ would kill the tool before it could report the error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit binds the test process as well, so it is in force only around the run.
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
    // Link and target lie in separate folders, so the two listings below show a leftover on either
    // side.
    const std::string link = mTree.AddFolder("links") + "/sheet.png";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    const ToolRun run = WriteSheet(link);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // is_symlink does not follow the link. A file renamed over the link would have made it a
    // regular file and left the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(kyrut_test::ReadFile<std::string>(target).rfind(kPngSignature, 0), 0u);
    EXPECT_EQ(FolderEntries(mTree.Path("links")), std::vector<std::string>{"sheet.png"});
    EXPECT_EQ(FolderEntries(mTree.Path("real")), std::vector<std::string>{"sheet.png"});

    // A link to nothing is refused: the link must remain and the file it names must not be
    // created.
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
    // Major 1, minor 7 is /dev/full on Linux. The copy lies in the test's own tree, where the
    // listing at the end can show that it was neither removed nor joined by a temporary file.
    if (mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) devices.push_back(copy);
    ASSERT_FALSE(devices.empty()) << "no /dev/full to write to, nor a copy of it made here";

    for (const std::string& device : devices) {
        SCOPED_TRACE(device);
        const ToolRun run = WriteSheet(device);
        // Each write to such a device fails with "No space left on device", so status 2 is the
        // expected result here.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(device + ": No space left on device"), std::string::npos) << run.err;
        struct stat st;
        ASSERT_EQ(stat(device.c_str(), &st), 0);
        // Still a character device, so no regular file was put in its place.
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(FolderEntries(mTree.Root()),
              (devices.size() == 2 ? std::vector<std::string>{"G", "full"}
                                   : std::vector<std::string>{"G"}));
}

TEST_F(SheetOutputTest, AFifoIsWrittenToItsReaderAndRefusedWithoutOne) {
    const std::string fifo = mTree.Path("sheet.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // With no reader the tool has to give up with a message, where a plain blocking open for
    // writing would wait for one.
    const ToolRun unread = WriteSheet(fifo);
    EXPECT_EQ(unread.exitCode, 2);
    EXPECT_NE(unread.err.find("no process is reading from it"), std::string::npos) << unread.err;

    // The reader needs its own thread because its open and the tool's open wait for each other.
    std::future<std::string> received = std::async(std::launch::async, [&fifo] {
        return kyrut_test::ReadFile<std::string>(
            fifo);  // opening blocks until the tool opens its end
    });
    // The reader must be there before the tool looks, or the tool refuses.
    while (received.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        // The thread may not have opened the FIFO yet, and then the run is refused and tried again
        // after 10 ms. The first success ends the loop.
        const ToolRun run = WriteSheet(fifo);
        if (run.exitCode == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // get waits for the reader to reach the end of the data, which comes once the tool has closed
    // its end.
    EXPECT_EQ(received.get().rfind(kPngSignature, 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SheetOutputTest, DashWritesTheSheetToStandardOutputAlone) {
    const ToolRun run = WriteSheet("-");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The signature must be the very first output, so no message may be mixed into the image.
    EXPECT_EQ(run.out.rfind(kPngSignature, 0), 0u);
    EXPECT_EQ(FolderEntries(mTree.Root()), std::vector<std::string>{"G"});
}

TEST_F(SheetOutputTest, ASheetThatStandardOutputCannotTakeIsOneMessageAndExitStatusTwo) {
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "no /dev/full to write to";
    // Goes to standard error even when the sheet cannot be delivered, and comes before the failure
    // message.
    const std::string summary = "kyrut-image: sheet: 1 name: 1 found, 0 missing, 0 unreadable";
    const std::string failed = "kyrut-image: cannot write the sheet to standard output: ";
    const std::vector<std::string> args{"sheet", "-o", "-", "--folder", "icons", "ok.png"};

    const ToolRun full = RunTool(args, mTree.Path("G"), {}, "/dev/full");
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_EQ(full.ErrLines(),
              (std::vector<std::string>{summary, failed + "No space left on device"}));

    // A reader that went away: a message and status 2, not a death by SIGPIPE.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // With the read end closed before the tool starts, its first write is certain to meet a broken
    // pipe, without any race.
    close(ends[0]);
    StartedTool tool(args, mTree.Path("G"), {}, ToolStdout{std::nullopt, ends[1]});
    // The tool has its own copy of the write end, so the test's copy is no longer needed.
    close(ends[1]);
    const ToolRun gone = tool.Wait();
    EXPECT_EQ(gone.signal, 0);
    EXPECT_EQ(gone.exitCode, 2);
    EXPECT_EQ(gone.ErrLines(), (std::vector<std::string>{summary, failed + "Broken pipe"}));
}

TEST(StandardOutput, AReaderThatWentAwayGivesAMessageAndExitStatusTwo) {
    const KYRUtTempTree tree;
    tree.AddFile("G/f/x.png");
    // One command that searches and one that only prints about the tool, so the check of standard
    // output is not tied to a single command.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"find", "x", "--folder", "f", "--ext", "png"},
          std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(args.front());
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        StartedTool tool(args, tree.Path("G"), {}, ToolStdout{std::nullopt, ends[1]});
        close(ends[1]);
        const ToolRun run = tool.Wait();
        // Zero means that no signal ended the tool. SIGPIPE would by default have killed it
        // without a message.
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "kyrut-image: cannot write standard output: Broken pipe\n");
    }
}

TEST(StandardOutput, AWriteThatFailsGivesAMessageAndExitStatusTwo) {
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "no /dev/full to write to";
    const KYRUtTempTree tree;
    tree.AddFile("G/f/x.png");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"find", "x", "--folder", "f", "--ext", "png"},
          std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(args.front());
        // Output this short can sit in a buffer until the program flushes it, so the failure may
        // appear only at the very end and must still change the exit status.
        const ToolRun run = RunTool(args, tree.Path("G"), {}, "/dev/full");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "kyrut-image: cannot write standard output: No space left on device\n");
    }
}

}  // namespace
