#include <gtest/gtest.h>

#include "KYRUtImageFiles.h"
#include "KYRUtImageTestSupport.h"
#include "KYRUtProbeRecorder.h"
#include "KYRUtTempTree.h"
#include "KYRUtWatchdog.h"

namespace {

// Two graphic folders, "app" and "theme", in a temporary tree; the variable
// lists them without a trailing ";".
class ImageLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { KYRUtImageUtils::ClearImageCache(); }
    void TearDown() override { KYRUtImageUtils::ClearImageCache(); }

    std::string AddPng(const std::string& relative, int width = 4, int height = 2) {
        return tree.AddFile(relative, kyrut_test::MakePng(width, height));
    }
    static int Width(XOBPixelImage* image) {
        int width = 0, height = 0;
        image->GetSize(width, height);
        return width;
    }

    KYRUtTempTree tree;
    KYRUtScopedVariable graphicPath{"XOBGraphicPath", tree.Path("app") + ";" + tree.Path("theme")};
};

TEST_F(ImageLoadingTest, SearchFindsTheFolderUnderEveryListedFolderTheLastToo) {
    const std::string path = AddPng("theme/icons/large/open.png", 7);
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFindPath);
    XOBPixelImage* image =
        KYRUtImageUtils::GetImage("open", KYRUtImageUtils::mLargeIconsFolder, true, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Width(image), 7);
    const std::vector<std::string> expected = {tree.Path("app/icons/large/open.png"), path};
    EXPECT_EQ(probes.Paths(), expected);
    // Cached under the full path it was found at, not under the name.
    XOBPixelImage* byPath = KYRUtImageUtils::GetImage(path.c_str());
    EXPECT_EQ(byPath, image);
    EXPECT_EQ(KYRUtImageUtils::GetImage("open"), nullptr);
    byPath->Release();
    image->Release();
}

TEST_F(ImageLoadingTest, EmptyEntriesOfTheVariableAddNothing) {
    AddPng("theme/icons/open.png");
    graphicPath.Set(";" + tree.Path("app") + ";;" + tree.Path("theme") + ";");
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFindPath);
    XOBPixelImage* image = KYRUtImageUtils::GetImage("open.png", "icons", false, false);
    ASSERT_NE(image, nullptr);
    const std::vector<std::string> expected = {tree.Path("app/icons/open.png"),
                                               tree.Path("theme/icons/open.png")};
    EXPECT_EQ(probes.Paths(), expected);
    image->Release();
}

TEST_F(ImageLoadingTest, SearchModeCallsShareOneCachedImage) {
    AddPng("app/icons/open.png");
    XOBPixelImage* first = KYRUtImageUtils::GetImage("open", "icons", true, false);
    XOBPixelImage* second = KYRUtImageUtils::GetImage("open", "icons", true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(RefCount(first), 3u);  // two callers and the cache
    first->Release();
    second->Release();
}

TEST_F(ImageLoadingTest, DirectModeLoadsAfreshAndLeavesTheCacheAlone) {
    const std::string path = AddPng("elsewhere/open.png");
    XOBPixelImage* stored = new XOBPixelImage(1, 1);
    const std::string withoutExtension = tree.Path("elsewhere/open");
    KYRUtImageUtils::StoreImage(stored, path.c_str());

    XOBPixelImage* first = KYRUtImageUtils::GetImage(withoutExtension.c_str(), "", true, true);
    XOBPixelImage* second = KYRUtImageUtils::GetImage(path.c_str(), "ignored", false, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, stored);
    EXPECT_EQ(RefCount(first), 1u);
    EXPECT_EQ(KYRUtImageUtils::GetImage(withoutExtension.c_str()), nullptr);
    EXPECT_EQ(RefCount(stored), 2u);
    for (XOBPixelImage* image : {first, second, stored}) image->Release();
}

TEST_F(ImageLoadingTest, AResolvedPathAlreadyCachedIsUsedWithoutLoading) {
    const std::string path = AddPng("app/icons/open.png");
    XOBPixelImage* stored = new XOBPixelImage(1, 1);
    KYRUtImageUtils::StoreImage(stored, path.c_str());
    XOBPixelImage* image = KYRUtImageUtils::GetImage("open", "icons", true, false);
    EXPECT_EQ(image, stored);
    EXPECT_EQ(RefCount(stored), 3u);
    image->Release();
    stored->Release();
}

// A ";" would split the search list: "nothing;/elsewhere" would search
// /elsewhere, outside the graphic path. In search mode such a name or folder
// finds nothing and loads nothing, even where it names a file literally.
TEST_F(ImageLoadingTest, ANameOrFolderWithASemicolonFindsNothing) {
    AddPng("elsewhere/evil.png");
    AddPng("app/odd;folder/open.png");
    AddPng("app/icons/odd;name.png");
    struct Case {
        std::string name;
        std::string folder;
    };
    const Case cases[] = {
        {"evil", "nothing;" + tree.Path("elsewhere")},
        {"evil", ";" + tree.Path("elsewhere")},
        {"open", "odd;folder"},
        {"odd;name", "icons"},
        {"open;", "icons"},
    };
    int probes = 0;  // of every kind: neither the search nor the fallback may look
    XOBSetFileProbeObserver([](const char*, XOBFileProbeKind, XOBFileProbeAnswer,
                               void* count) { ++*static_cast<int*>(count); },
                            &probes);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name + " in " + item.folder);
        EXPECT_EQ(KYRUtImageUtils::GetImage(item.name.c_str(), item.folder.c_str(), true, false),
                  nullptr);
    }
    XOBSetFileProbeObserver(nullptr, nullptr);
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(KYRUtImageUtils::GetImage(tree.Path("elsewhere/evil.png").c_str()), nullptr);
    // A direct path is the file's own: a ";" in it is just a character.
    XOBPixelImage* direct =
        KYRUtImageUtils::GetImage(tree.Path("app/odd;folder/open.png").c_str(), "", false, true);
    ASSERT_NE(direct, nullptr);
    direct->Release();
}

TEST_F(ImageLoadingTest, NothingToSearchGoesToTheFallbackWithoutSearching) {
    AddPng("app/open.png");
    AddPng("app/.png", 3);
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFindPath);

    // An empty folder resolves to the first graphic folder itself.
    XOBPixelImage* image = KYRUtImageUtils::GetImage("open", "", true, false);
    ASSERT_NE(image, nullptr);
    image->Release();
    // An empty name without the extension names no file.
    EXPECT_EQ(KYRUtImageUtils::GetImage("", "", false, false), nullptr);
    EXPECT_TRUE(probes.Paths().empty());

    // An empty name with the extension is looked for as ".png".
    image = KYRUtImageUtils::GetImage("", "", true, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Width(image), 3);
    image->Release();
}

TEST_F(ImageLoadingTest, AFolderThatLiesNowhereGivesNoImage) {
    AddPng("app/icons/open.png");
    KYRUtProbeRecorder probes(XOBFileProbeKind::kFindPath);
    EXPECT_EQ(KYRUtImageUtils::GetImage("open", "missing", true, false), nullptr);
    graphicPath.Set(std::nullopt);
    EXPECT_EQ(KYRUtImageUtils::GetImage("open", "icons", true, false), nullptr);
    graphicPath.Set("");
    EXPECT_EQ(KYRUtImageUtils::GetImage("open", "icons", true, false), nullptr);
    EXPECT_EQ(probes.Paths().size(), 2u);  // only the first call had a list to search
}

TEST_F(ImageLoadingTest, ALoadFailureCachesNothingAndTheNextCallTriesAgain) {
    const std::string path = tree.AddFile("app/icons/open.png", "not an image yet");
    EXPECT_EQ(KYRUtImageUtils::GetImage("open", "icons", true, false), nullptr);
    EXPECT_EQ(KYRUtImageUtils::GetImage(path.c_str()), nullptr);
    AddPng("app/icons/open.png");
    XOBPixelImage* image = KYRUtImageUtils::GetImage("open", "icons", true, false);
    ASSERT_NE(image, nullptr);
    image->Release();
}

TEST_F(ImageLoadingTest, PathsLongerThanTheBufferAreNotFound) {
    // Found paths of 250 to 300 characters: those over 259 are never loaded.
    const std::string base = tree.Path("app") + "/";
    for (std::size_t length : {250u, 259u, 260u, 300u}) {
        const std::size_t folderLength = length - base.size() - std::string("/x.png").size();
        const std::string folder = std::string(folderLength / 2, 'a') + "/" +
                                   std::string(folderLength - folderLength / 2 - 1, 'b');
        const std::string path = AddPng("app/" + folder + "/x.png");
        ASSERT_EQ(path.size(), length);
        XOBPixelImage* image = KYRUtImageUtils::GetImage("x", folder.c_str(), true, false);
        EXPECT_EQ(image != nullptr, length <= 259) << length;
        if (image) image->Release();
    }
}

// A FIFO, a device, a folder or a loop of links where the image should be:
// the search passes it by, the fallback and direct mode refuse to read it,
// and no call blocks on it.
TEST_F(ImageLoadingTest, WhatIsNotARegularFileGivesNoImageAndNeverBlocks) {
    struct Case {
        const char* folder;
        std::string (*make)(const KYRUtTempTree& tree, const std::string& relative);
        const char* detail;
    };
    const Case cases[] = {
        {"fifo", [](const KYRUtTempTree& t, const std::string& r) { return t.AddFifo(r); },
         "not a regular file"},
        {"device",
         [](const KYRUtTempTree& t, const std::string& r) { return t.AddLink(r, "/dev/zero"); },
         "not a regular file"},
        {"folder", [](const KYRUtTempTree& t, const std::string& r) { return t.AddFolder(r); },
         "is a directory"},
        {"loop",
         [](const KYRUtTempTree& t, const std::string& r) { return t.AddLink(r, t.Path(r)); },
         "too many levels of symbolic links"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.folder);
        const std::string path = item.make(tree, std::string("app/") + item.folder + "/open.png");
        const KYRUtWatchdog watchdog(item.folder);
        EXPECT_EQ(KYRUtImageUtils::GetImage("open", item.folder, true, false), nullptr);
        EXPECT_EQ(XOBPixelImage::GetLastLoadError(), XOBImageLoadError::kUnreadable);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), item.detail);
        EXPECT_EQ(KYRUtImageUtils::GetImage(path.c_str(), "", false, true), nullptr);
        EXPECT_STREQ(XOBPixelImage::GetLastLoadErrorDetail(), item.detail);
    }
}

}  // namespace
