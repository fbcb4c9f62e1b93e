/*
 * Exercises both overloads of FindImage against G1 and G2, which XOBGraphicPath lists in that
 * order. With a list of extensions, a folder is tried in both search folders before the next
 * folder has its turn. With a complete file name, a folder is settled at the first search folder
 * where it resolves and is not tried in the other. The tests lay out files, make the call, then
 * compare the result code, the relative path it wrote and, where order matters, the kFileInfo
 * probes the recorder saw.
 */
#include <gtest/gtest.h>

#include "KYRUtImageUtils.h"
#include "KYRUtProbeRecorder.h"
#include "KYRUtTempTree.h"

namespace {

// Graphic search folders G1 and G2 in a temporary tree.
class FindImageTest : public ::testing::Test {
protected:
    // G(1, "") and G(2, "") have the same length, so its size serves to cut the search folder off
    // a path under either one.
    std::string G(int n, const std::string& relative) const {
        return tree.Path("G" + std::to_string(n) + "/" + relative);
    }

    KYRUtTempTree tree;
    // Declared after tree because its initial value calls tree.Path, and members are initialised
    // in the order they are declared.
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("G1") + ";" + tree.Path("G2")};
    // Starts with text in it, so that a result left unwritten does not pass for an empty one.
    XOBUnicodeString relativePath{"stale"};
};

TEST_F(FindImageTest, TriesExtensionThenFolderThenSearchFolder) {
    const XOBListValXOBUnicodeString folders{"F1", "F2"};
    const XOBListValXOBUnicodeString extensions{".png", "bmp"};
    // Two extensions by two folders by two search folders make eight tries, the search folder
    // changing fastest and the extension slowest. The "bmp" given without a dot is still looked
    // for as "i.bmp".
    const std::vector<std::string> order = {
        G(1, "F1/i.png"), G(2, "F1/i.png"), G(1, "F2/i.png"), G(2, "F2/i.png"),
        G(1, "F1/i.bmp"), G(2, "F1/i.bmp"), G(1, "F2/i.bmp"), G(2, "F2/i.bmp"),
    };
    // Put a file at each try in turn, last first: every try probes exactly
    // once, in order, and nothing is probed after the first hit.
    for (std::size_t hit = order.size(); hit-- > 0;) {
        // Files of earlier rounds stay, but they all lie later in the order, so the new one is the
        // first that can be hit. AddFile takes a path relative to the root, hence the cut.
        tree.AddFile(order[hit].substr(tree.Root().size() + 1));
        // Created anew after the file is in place, so the list holds only the probes of this
        // round.
        KYRUtProbeRecorder probes(XOBFileProbeKind::kFileInfo);
        ASSERT_EQ(KYRUtImageUtils::FindImage("i", folders, extensions, relativePath), S_OK);
        const std::string expected = order[hit].substr(G(1, "").size());
        EXPECT_STREQ(relativePath, expected.c_str());
        // With hit at 2, for example, the first three paths must have been probed and no more.
        EXPECT_EQ(probes.Paths(), std::vector<std::string>(order.begin(), order.begin() + hit + 1));
    }
}

TEST_F(FindImageTest, AnEarlierExtensionWinsWhereverItLies) {
    tree.AddFile("G1/icons/large/open.bmp");
    tree.AddFile("G2/icons/small/open.png");
    const XOBListValXOBUnicodeString folders{KYRUtImageUtils::mLargeIconsFolder,
                                             KYRUtImageUtils::mNormalIconsFolder,
                                             KYRUtImageUtils::mSmallIconsFolder};
    // All six png candidates come before any bmp. The file in G2/icons/small is the sixth, and it
    // still beats the bmp in the very first folder.
    const XOBListValXOBUnicodeString extensions{KYRUtImageUtils::mPngExt, KYRUtImageUtils::mBmpExt};
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", folders, extensions, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "icons/small/open.png");
}

TEST_F(FindImageTest, ExtensionsGetADotUnlessTheyStartWithOne) {
    // An empty extension does not start with a dot either, so it gets one and the file looked for
    // is "open.".
    struct Case {
        const char* extension;
        const char* file;
    } cases[] = {
        {".png", "open.png"},       {"png", "open.png"},       {"", "open."},
        {".tar.gz", "open.tar.gz"}, {"tar.gz", "open.tar.gz"},
    };
    for (const Case& c : cases) {
        tree.AddFile(std::string("G1/") + c.file);
        EXPECT_EQ(KYRUtImageUtils::FindImage("open", {""}, {c.extension}, relativePath), S_OK)
            << c.extension;
        // Files of earlier cases are still there, so the name in the result shows which one was
        // matched.
        EXPECT_STREQ(relativePath, c.file);
    }
}

TEST_F(FindImageTest, AnEmptyFolderEntryLooksInTheSearchFoldersThemselves) {
    tree.AddFile("G2/open.png");
    // No search folder has "icons", so the empty entry decides. Its relative path is the bare file
    // name, without a leading separator.
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", {"icons", ""}, {"png"}, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "open.png");
}

TEST_F(FindImageTest, NothingToTryFailsWithoutProbing) {
    tree.AddFile("G1/icons/open.png");
    // Lives to the end of the test, so a probe by any of the calls below would show in the last
    // check.
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFileInfo);
    struct Case {
        const char* name;
        XOBListValXOBUnicodeString folders;
        XOBListValXOBUnicodeString extensions;
    } cases[] = {
        {"", {"icons"}, {"png"}},
        {"open", {"icons"}, {}},
        {"open", {}, {"png"}},
    };
    for (const Case& c : cases) {
        relativePath = "stale";
        EXPECT_EQ(KYRUtImageUtils::FindImage(c.name, c.folders, c.extensions, relativePath),
                  E_FAIL);
        EXPECT_STREQ(relativePath, "");
    }
    // The second case is left out: it lacks only extensions, which this overload does not take, so
    // it would probe for icons/open.
    for (const Case& c : {cases[0], cases[2]}) {
        relativePath = "stale";
        EXPECT_EQ(KYRUtImageUtils::FindImage(c.name, c.folders, relativePath), E_FAIL);
        EXPECT_STREQ(relativePath, "");
    }
    // The arguments are complete here and the file exists, but with the variable unset there is no
    // folder to search.
    graphicPath.Set(std::nullopt);
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", {"icons"}, {"png"}, relativePath), E_FAIL);
    EXPECT_TRUE(probes.Paths().empty());
}

TEST_F(FindImageTest, AFailureAfterASuccessLeavesTheResultEmpty) {
    tree.AddFile("G1/icons/open.png");
    // Fills relativePath, which the failing call after it must empty. The second pair repeats this
    // for the overload without extensions.
    ASSERT_EQ(KYRUtImageUtils::FindImage("open", {"icons"}, {"png"}, relativePath), S_OK);
    EXPECT_EQ(KYRUtImageUtils::FindImage("close", {"icons"}, {"png"}, relativePath), E_FAIL);
    EXPECT_STREQ(relativePath, "");
    ASSERT_EQ(KYRUtImageUtils::FindImage("open.png", {"icons"}, relativePath), S_OK);
    EXPECT_EQ(KYRUtImageUtils::FindImage("close.png", {"icons"}, relativePath), E_FAIL);
    EXPECT_STREQ(relativePath, "");
}

TEST_F(FindImageTest, CandidatesLongerThanTheBufferAreNotFound) {
    for (std::size_t length : {250u, 259u, 260u, 300u}) {
        const std::size_t folderLength = length - G(1, "").size() - std::string("/x.png").size();
        // The folder is split in two so that neither name passes the usual limit of 255 bytes. If
        // 224 characters are needed, it is 112 of "a", a slash and 111 of "b".
        const std::string folder = std::string(folderLength / 2, 'a') + "/" +
                                   std::string(folderLength - folderLength / 2 - 1, 'b');
        tree.AddFile("G1/" + folder + "/x.png");
        // Proves the arithmetic above, as the test means something only if the lengths are exact:
        // 259 is the last that is found, 260 the first that is not.
        ASSERT_EQ(G(1, folder + "/x.png").size(), length);
        EXPECT_EQ(KYRUtImageUtils::FindImage("x", {folder.c_str()}, {"png"}, relativePath),
                  length <= 259 ? S_OK : E_FAIL)
            << length;
        EXPECT_EQ(KYRUtImageUtils::FindImage("x.png", {folder.c_str()}, relativePath),
                  length <= 259 ? S_OK : E_FAIL)
            << length;
    }
}

// The folder resolves (leading separators fall away in the join with the
// graphic folder), but the relative path joined from it as written would not
// fit a path buffer: that folder is skipped, never S_OK with an empty path.
TEST_F(FindImageTest, AFolderWhoseRelativePathDoesNotFitIsSkipped) {
    tree.AddFile("G1/icons/open.png");
    // 305 characters as written, which is over the limit before the file name is even added.
    const std::string slashed = std::string(300, '/') + "icons";
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {slashed.c_str()}, relativePath), E_FAIL);
    EXPECT_STREQ(relativePath, "");
    // Skipping the long entry must not end the search: the next entry reaches the same file by a
    // short path.
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {slashed.c_str(), "icons"}, relativePath),
              S_OK);
    EXPECT_STREQ(relativePath, "icons/open.png");
}

// A folder of bytes that are no valid UTF-8 is still a folder, not "none":
// the file at a graphic folder's root does not answer for it.
TEST_F(FindImageTest, AFolderOfInvalidBytesIsAFolder) {
    tree.AddFile("G1/open.png");
    // A lone continuation byte, a lead byte with nothing after it, and two bytes that never occur
    // in UTF-8.
    for (const char* folder : {"\x80", "\xc3", "\xff\xfe"}) {
        EXPECT_EQ(KYRUtImageUtils::FindImage("open", {folder}, {".png"}, relativePath), E_FAIL);
        EXPECT_STREQ(relativePath, "");
    }
    // Once the folder exists it is found, and its byte comes back unchanged in the relative path.
    tree.AddFile("G2/\x80/open.png");
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", {"\x80"}, {".png"}, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "\x80/open.png");
}

TEST_F(FindImageTest, CompleteNamesAreLookedForUnchanged) {
    tree.AddFile("G2/icons/open.png");
    // No extension is added here, so "open" does not match the open.png that is there.
    EXPECT_EQ(KYRUtImageUtils::FindImage("open", {"icons"}, relativePath), E_FAIL);
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {"other", "icons"}, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "icons/open.png");
}

TEST_F(FindImageTest, EachFolderIsTriedOnlyWhereItResolves) {
    tree.AddFolder("G1/icons");  // resolves here, without the file
    tree.AddFile("G2/icons/open.png");
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFileInfo);
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {"icons"}, relativePath), E_FAIL);
    // One probe only: G1 settled where "icons" lies, so the file in G2 is never looked at.
    EXPECT_EQ(probes.Paths(), std::vector<std::string>{G(1, "icons/open.png")});
}

TEST_F(FindImageTest, AFolderThatDoesNotResolveIsSkippedNotTriedWhereAnotherWas) {
    tree.AddFile("G1/icons/open.png");
    // Resolves "icons" first, so that a folder path left over from this call could wrongly answer
    // for "missing" in the next.
    ASSERT_EQ(KYRUtImageUtils::FindImage("open.png", {"icons"}, relativePath), S_OK);
    // Set up after the successful call, whose own probe would otherwise be in the list.
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFileInfo);
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {"missing"}, relativePath), E_FAIL);
    EXPECT_TRUE(probes.Paths().empty());
    EXPECT_EQ(KYRUtImageUtils::FindImage("open.png", {"missing", "icons"}, relativePath), S_OK);
    EXPECT_STREQ(relativePath, "icons/open.png");
}

}  // namespace
