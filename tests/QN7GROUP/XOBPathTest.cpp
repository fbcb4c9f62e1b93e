/*
 * Exercises the calls that join paths, look at files and search folder lists, with real files in a
 * temporary tree. Several of them write into a fixed buffer, so many tests turn on the longest
 * accepted path, 259 characters, and on what a failure leaves behind: an empty result. The
 * searches split a list at ";", pass over entries without a hit and stop at the first one that has
 * it. Near the end an observer records the probes these calls make, and it must be removed before
 * the vector it fills goes away.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KYRUtPathServices.h"
#include "KYRUtTempTree.h"
#include "XOBEnvironment.h"
#include "XOBFileProbe.h"
#include "XOBPath.h"
#include "XOBResult.h"

namespace {

constexpr const char* kVariable = "KYRUT_TEST_PATH_VARIABLE";

// A buffer larger than the one the functions may write, to catch a write
// past byte XOB_MAX_PATH.
struct GuardedBuffer {
    char bytes[XOB_MAX_PATH + 64];
    // Filling the whole buffer also means that no zero byte stands there by chance to end a result
    // that was left unterminated.
    GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
    bool GuardIntact() const {
        for (std::size_t i = XOB_MAX_PATH; i < sizeof bytes; ++i) {
            if (bytes[i] != '#') return false;
        }
        return true;
    }
};

struct JoinCase {
    const char* folder;
    const char* path;
    const char* expected;
};

TEST(XOBMakePath, JoinsWithExactlyOneSlash) {
    const JoinCase cases[] = {
        {"icons", "large", "icons/large"},
        {"icons/", "large", "icons/large"},
        {"icons\\", "large", "icons/large"},
        {"icons", "/large", "icons/large"},
        {"a\\b", "c\\d.png", "a/b/c/d.png"},
        {"", "large", "large"},
        {"icons", "", "icons"},
        {"/", "etc", "/etc"},
        {"", "", ""},
    };
    for (const JoinCase& c : cases) {
        GuardedBuffer out;
        EXPECT_EQ(XOBMakePath(c.folder, c.path, out.bytes), S_OK) << c.folder << " + " << c.path;
        EXPECT_STREQ(out.bytes, c.expected);

        // This overload writes the result over its first argument and leaves the second as it was,
        // so both strings are made anew for each case.
        XOBUnicodeString folder(c.folder), path(c.path);
        EXPECT_EQ(XOBMakePath(&folder, &path), S_OK);
        EXPECT_STREQ(folder, c.expected);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(XOBMakePath, ResultsLongerThan259CharactersFailEmpty) {
    for (std::size_t length : {258u, 259u, 260u, 300u}) {
        // For length 259 the folder has 257 characters, and "/" and "x" bring the result to 259;
        // with the terminating zero it takes 260 bytes. Length 260 is the first that must fail.
        const std::string folder(length - 2, 'f');  // folder + "/" + "x"
        GuardedBuffer out;
        const long result = XOBMakePath(folder.c_str(), "x", out.bytes);
        EXPECT_TRUE(out.GuardIntact()) << length;
        if (length <= 259) {
            EXPECT_EQ(result, S_OK) << length;
            EXPECT_EQ(std::strlen(out.bytes), length);
        } else {
            EXPECT_NE(result, S_OK) << length;
            EXPECT_STREQ(out.bytes, "") << length;
        }
    }
    // The old text shows that a null folder not only fails but also empties the buffer.
    char out[XOB_MAX_PATH] = "stale";
    EXPECT_NE(XOBMakePath(nullptr, "x", out), S_OK);
    EXPECT_STREQ(out, "");
}

TEST(XOBGetFileInfo, OnlyRegularFilesAndLinksToThemCount) {
    KYRUtTempTree tree;
    const std::string file = tree.AddFile("a/icon.png", std::string(1234, 'p'));
    tree.AddFolder("a/folder.png");
    ASSERT_EQ(symlink(file.c_str(), tree.Path("link.png").c_str()), 0);
    // Links are judged by what they lead to: link.png counts as a file, while dirlink.png is
    // refused like the folder behind it, whatever its name ends in.
    ASSERT_EQ(symlink(tree.Path("a/folder.png").c_str(), tree.Path("dirlink.png").c_str()), 0);

    // Starting from zeros, the size and time checked below must have been written by the call.
    XOBFileInfo info{};
    EXPECT_EQ(XOBGetFileInfo(file.c_str(), &info), 0);
    EXPECT_EQ(info.mSize, 1234u);
    EXPECT_GT(info.mModifiedSeconds, 0);
    EXPECT_EQ(XOBGetFileInfo(tree.Path("link.png").c_str(), &info), 0);
    for (const std::string& path : {tree.Path("a/folder.png"), tree.Path("dirlink.png"),
                                    tree.Path("missing.png"), std::string()}) {
        EXPECT_NE(XOBGetFileInfo(path.c_str(), &info), 0) << path;
    }
    EXPECT_NE(XOBGetFileInfo(nullptr, &info), 0);
    // Both separators name the same file.
    EXPECT_EQ(XOBGetFileInfo(tree.Path("a\\icon.png").c_str(), nullptr), 0);
}

TEST(XOBFindPath, FirstExistingRegularFileAmongTheFolders) {
    KYRUtTempTree tree;
    tree.AddFolder("one/icons/open.png");  // a folder named like the file is no hit
    tree.AddFile("two/icons/open.png");
    tree.AddFile("three/icons/open.png");
    // The list mixes a leading ";", a doubled ";;" and backslashes. The search has to pass over
    // the empty entries and the folder named open.png, then stop at "two" although "three" holds
    // the file as well.
    const std::string list = ";" + tree.Root() + "\\one\\icons;;" + tree.Root() + "\\two\\icons;" +
                             tree.Path("three/icons");
    const char* found = XOBFindPath("open.png", list.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), tree.Path("two/icons/open.png"));

    EXPECT_EQ(XOBFindPath("missing.png", list.c_str()), nullptr);
    EXPECT_EQ(XOBFindPath("open.png", ""), nullptr);
    EXPECT_EQ(XOBFindPath("open.png", ";;"), nullptr);
    EXPECT_EQ(XOBFindPath("", list.c_str()), nullptr);
    EXPECT_EQ(XOBFindPath(nullptr, list.c_str()), nullptr);
}

TEST(XOBFindPath, CandidatesLongerThanTheBufferAreNotFound) {
    KYRUtTempTree tree;
    // With a root of 20 characters, deep has 280; the first 200 make a folder path of 20 + 1 + 200
    // = 221, and "/x.png" brings the file to 227, which fits in 259.
    const std::string deep(300 - tree.Root().size(), 'd');
    tree.AddFile(deep.substr(0, 200) + "/x.png");
    const std::string longFolder = tree.Path(deep.substr(0, 200));
    EXPECT_NE(XOBFindPath("x.png", longFolder.c_str()), nullptr);
    // The 255 characters, the slash before them and "/x.png" make 262 even without the root, so
    // this candidate is too long wherever the tree lies. It stands first in the list to show that
    // the search goes on to the next folder.
    const std::string tooLong = tree.Root() + "/" + std::string(255, 'z');
    EXPECT_EQ(XOBFindPath("x.png", (tooLong + ";" + longFolder).c_str()),
              std::string(longFolder + "/x.png"));
}

TEST(XOBGetOfficialVariable, ValueStaysValidUntilTheNextCallForTheName) {
    KYRUtScopedVariable variable(kVariable, std::nullopt);
    EXPECT_EQ(XOBGetOfficialVariable(kVariable), nullptr);
    EXPECT_EQ(XOBGetOfficialVariable(nullptr), nullptr);
    variable.Set("");
    // A variable that is set but empty gives an empty string, while an unset one gives null.
    ASSERT_NE(XOBGetOfficialVariable(kVariable), nullptr);
    EXPECT_STREQ(XOBGetOfficialVariable(kVariable), "");
    variable.Set("A;B");
    // The pointer is kept across a change of the variable and a call for another name, and must
    // still read "A;B". Asking for kVariable again in between would end that promise.
    const char* value = XOBGetOfficialVariable(kVariable);
    variable.Set("changed");
    XOBGetOfficialVariable("SOME_OTHER_VARIABLE");
    EXPECT_STREQ(value, "A;B");
}

class XOBGetFilePathFromOfficialVariableTest : public ::testing::Test {
protected:
    KYRUtTempTree tree;
    KYRUtScopedVariable variable{kVariable, std::nullopt};

    // Runs one lookup and returns its code with the text left in the buffer. The buffer starts as
    // "stale", so an empty path after a failure shows that the call cleared it. The text is
    // returned as a std::string because the buffer ends with this method.
    std::pair<long, std::string> Resolve(const char* relative) {
        GuardedBuffer out;
        std::strcpy(out.bytes, "stale");
        const long result = XOBGetFilePathFromOfficialVariable(relative, kVariable, out.bytes);
        EXPECT_TRUE(out.GuardIntact());
        return {result, out.bytes};
    }
};

TEST_F(XOBGetFilePathFromOfficialVariableTest, FirstFolderWhereThePathExists) {
    // Folder "a" has icons but no open.png, so "icons" stops at "a" while "icons/open.png" goes on
    // to "b". With both "b" and "c" holding the file, swapping them in the list changes the
    // answer.
    tree.AddFolder("a/icons");
    tree.AddFile("b/icons/open.png");
    tree.AddFile("c/icons/open.png");
    const std::string a = tree.Path("a"), b = tree.Path("b"), c = tree.Path("c");
    struct Case {
        std::optional<std::string> value;
        const char* relative;
        const char* expected;  // relative to the tree, or null for a failure
    } cases[] = {
        {std::nullopt, "icons", nullptr},
        {"", "icons", nullptr},
        {";;", "icons", nullptr},
        {a + ";" + b + ";", "icons", "a/icons"},              // a folder counts
        {a + ";" + b, "icons/open.png", "b/icons/open.png"},  // last entry without ";"
        {";" + b + ";;" + c + ";", "icons/open.png", "b/icons/open.png"},
        {c + ";" + b, "icons/open.png", "c/icons/open.png"},
        {a + ";" + b, "icons/missing.png", nullptr},
        {a, "", "a"},
    };
    for (const Case& test : cases) {
        variable.Set(test.value);
        const auto [result, path] = Resolve(test.relative);
        if (test.expected) {
            EXPECT_EQ(result, S_OK) << test.relative;
            EXPECT_EQ(path, tree.Path(test.expected));
        } else {
            EXPECT_NE(result, S_OK) << test.relative;
            EXPECT_EQ(path, "");
        }
    }
}

TEST_F(XOBGetFilePathFromOfficialVariableTest, ResultsThatWouldNotFitAreNotFound) {
    // With a root of 20 characters, room is 259 - 20 - 1 = 238, and the names tried have 237, 238,
    // 239 and 279 characters.
    const std::size_t room = 259 - tree.Root().size() - 1;  // "<root>/<name>" of exactly 259
    for (std::size_t length : {room - 1, room, room + 1, room + 41}) {
        const std::string name(length, 'n');
        variable.Set(tree.Root());
        std::string created = tree.Root() + "/" + name;
        const bool fits = created.size() <= 259;
        if (length < 255) tree.AddFile(name);  // file names over 255 bytes cannot exist
        const auto [result, path] = Resolve(name.c_str());
        // Success is expected only where the path fits and the file was created. With the
        // 20-character root, the name of 239 does exist on disk, but its path has 260 characters,
        // so the length alone makes that lookup fail.
        if (fits && length < 255) {
            EXPECT_EQ(result, S_OK) << length;
            EXPECT_EQ(path, created);
        } else {
            EXPECT_NE(result, S_OK) << length;
            EXPECT_EQ(path, "");
        }
    }
}

TEST(KYRUtPathServices, GraphicPathsInOrderWithoutEmptyEntries) {
    KYRUtScopedVariable variable("XOBGraphicPath", std::nullopt);
    struct Case {
        std::optional<std::string> value;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {";;", {}},
        {"A", {"A"}},
        {"A;", {"A"}},
        {";A;;B", {"A", "B"}},
        {"A;B;C;", {"A", "B", "C"}},
    };
    for (const Case& test : cases) {
        variable.Set(test.value);
        XOBListValXOBUnicodeString folders;
        KYRUtPathServices::GetGraphicPaths(folders);
        // This stops the test on a wrong size, before the loop could index past the end of
        // expected.
        ASSERT_EQ(folders.Size(), static_cast<int>(test.expected.size()));
        // List positions start at 1 and vector indexes at 0, hence i - 1: for ";A;;B", folders[1]
        // is "A" and folders[2] is "B".
        for (int i = 1; i <= folders.Size(); ++i)
            EXPECT_STREQ(folders[i], test.expected[i - 1].c_str());
    }
}

TEST(XOBFileProbe, ObserverSeesEveryProbeInOrderWithItsAnswer) {
    KYRUtTempTree tree;
    tree.AddFile("b/x.png");
    tree.AddFolder("d/x.png");
    tree.AddFolder("f");
    // A FIFO exists under the wanted name but is neither a regular file nor a folder, which gives
    // the search a third kind of entry to refuse.
    ASSERT_EQ(mkfifo(tree.Path("f/x.png").c_str(), 0600), 0);
    using Seen = std::vector<std::pair<std::string, XOBFileProbeAnswer>>;
    Seen seen;
    // The lambda captures nothing, so the vector reaches it through the context pointer given as
    // the last argument. Each path is copied into a std::string there.
    XOBSetFileProbeObserver(
        [](const char* path, XOBFileProbeKind, XOBFileProbeAnswer answer, void* context) {
            static_cast<Seen*>(context)->emplace_back(path, answer);
        },
        &seen);
    // The folder alone already has XOB_MAX_PATH characters, so whatever is joined to it is too
    // long.
    const std::string longFolder(XOB_MAX_PATH, 'l');
    const std::string list = tree.Path("a") + ";" + tree.Path("d") + ";" + tree.Path("f") + ";" +
                             longFolder + ";" + tree.Path("b");
    XOBFindPath("x.png", list.c_str());
    XOBGetFileInfo(tree.Path("c/x.png").c_str(), nullptr);
    char out[XOB_MAX_PATH];
    // A join that does not fit is reported to the observer too, though no file is being looked
    // for.
    XOBMakePath(longFolder.c_str(), "y", out);
    // Once the observer is removed, the next call must leave no entry, although its file exists.
    XOBSetFileProbeObserver(nullptr, nullptr);
    XOBGetFileInfo(tree.Path("b/x.png").c_str(), nullptr);

    using A = XOBFileProbeAnswer;
    // Five entries come from the search, one for each folder in list order, ending at the hit in
    // "b"; the last two come from XOBGetFileInfo and XOBMakePath.
    const Seen expected = {
        {tree.Path("a/x.png"), A::kNotFound},    {tree.Path("d/x.png"), A::kDirectory},
        {tree.Path("f/x.png"), A::kSpecialFile}, {longFolder + "/x.png", A::kTooLong},
        {tree.Path("b/x.png"), A::kFound},       {tree.Path("c/x.png"), A::kNotFound},
        {longFolder + "/y", A::kTooLong}};
    EXPECT_EQ(seen, expected);
}

TEST(XOBFileProbe, TraceLinesSayTheAnswerInWordsAndATooLongPathItsLength) {
    const std::string longPath(300, 'p');
    // The answer is padded with spaces so that the paths of successive trace lines start in the
    // same column.
    EXPECT_EQ(XOBDescribeFileProbe("a/x.png", XOBFileProbeAnswer::kNotFound),
              "not found                    a/x.png");
    EXPECT_EQ(XOBDescribeFileProbe(longPath.c_str(), XOBFileProbeAnswer::kTooLong),
              "path too long, skipped       " + longPath + " (300 bytes, limit 259)");
    // Asked for by itself, the answer comes without the padding.
    EXPECT_STREQ(XOBDescribeFileProbeAnswer(XOBFileProbeAnswer::kDirectory), "directory, skipped");
}

}  // namespace
