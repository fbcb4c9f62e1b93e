// Drives image search, loading and lookup with fuzzed names, folders,
// extension lists and graphic paths over a small real folder tree.
//
// Input: one flags byte (bit 0: add ".png"; bit 1: leave "XOBGraphicPath"
// unset), then fields separated by "\n": the value of "XOBGraphicPath", the
// name, the folder, the folder list and the extension list, the lists' items
// separated by "|" (an empty field: an empty list). A "$" anywhere stands for
// the root of the tree, so that inputs can reach its files. Each field is cut
// at 4096 characters, each list at 4 items. Bytes are kept as they come, NUL
// bytes too; the variable's value alone ends at its first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KYRUtImageFiles.h"
#include "KYRUtImageUtils.h"
#include "KYRUtPathServices.h"
#include "KYRUtRefCount.h"
#include "KYRUtTempTree.h"
#include "XOBPixelImage.h"

namespace {

constexpr std::size_t kMaxField = 4096;
constexpr std::size_t kMaxItems = 4;
constexpr const char* kVariable = KYRUtPathServices::kGraphicPathVariable;
constexpr std::size_t kVariableLength = std::char_traits<char>::length(kVariable);

const KYRUtTempTree* gTree = nullptr;
// The variable's "name=value" text: put into the environment once and then
// changed in place, because setenv keeps every value it was ever given.
char gAssignment[kVariableLength + 1 + kMaxField + 1];

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// The fields of the input, "$" expanded.
std::vector<std::string> Fields(const char* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            fields.emplace_back();
            continue;
        }
        std::string& field = fields.back();
        if (data[i] == '$') {
            field += gTree->Root();
        } else {
            field += data[i];
        }
        if (field.size() > kMaxField) field.resize(kMaxField);
    }
    fields.resize(5);
    return fields;
}

// An empty field is an empty list.
XOBListValXOBUnicodeString List(const std::string& field) {
    XOBListValXOBUnicodeString list;
    std::size_t start = 0;
    while (!field.empty() && static_cast<std::size_t>(list.Size()) < kMaxItems) {
        const std::size_t end = field.find('|', start);
        list.Append(XOBUnicodeString(field.data() + start,
                                     (end == std::string::npos ? field.size() : end) - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return list;
}

void SetGraphicPath(const std::string& value, bool unset) {
    if (unset) {
        unsetenv(kVariable);
        return;
    }
    std::memcpy(gAssignment + kVariableLength + 1, value.c_str(), value.size() + 1);
    putenv(gAssignment);
}

bool HoldsNul(const XOBUnicodeString& text) {
    return std::memchr(text.CastToCharPtr(), '\0', text.GetLengthInBytes()) != nullptr;
}

void CheckFound(long result, const XOBUnicodeString& name, const XOBUnicodeString& relativePath) {
    Require(result == S_OK || result == E_FAIL, "FindImage gives S_OK or E_FAIL");
    Require((result == S_OK) == !relativePath.IsEmpty(), "a path exactly when found");
    Require(!HoldsNul(relativePath), "a found path holds no NUL byte");
    Require(result == E_FAIL || !HoldsNul(name), "a name with a NUL byte finds nothing");
}

// Every GetImage leaves its own outcome: kNone and "" with an image, a kind
// and a detail without one.
void CheckOutcome(const XOBPixelImage* image) {
    const bool none = XOBPixelImage::GetLastLoadError() == XOBImageLoadError::kNone;
    Require(none == (image != nullptr), "kNone exactly when an image is given");
    Require(!*XOBPixelImage::GetLastLoadErrorDetail() == none, "a detail exactly for a failure");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const KYRUtTempTree tree;
    tree.AddFile("app/icons/open.png", kyrut_test::MakePng(2, 2));
    tree.AddFile("app/icons/large/open.png", kyrut_test::MakePng(3, 1));
    tree.AddFile("app/icons/bad.png", "not an image");
    tree.AddFolder("app/icons/folder.png");
    tree.AddFile("theme/icons/open.bmp", kyrut_test::MakeBmp(1, 2));
    tree.AddFile("theme/close.png", kyrut_test::MakePng(1, 1));
    gTree = &tree;
    std::memcpy(gAssignment, kVariable, kVariableLength);
    gAssignment[kVariableLength] = '=';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const bool addPngExt = data[0] & 1;
    const std::vector<std::string> fields =
        Fields(reinterpret_cast<const char*>(data) + 1, size - 1);
    SetGraphicPath(fields[0], data[0] & 2);
    const XOBUnicodeString name(fields[1].data(), fields[1].size());
    const XOBUnicodeString folder(fields[2].data(), fields[2].size());
    const bool nulInSearch = HoldsNul(name) || HoldsNul(folder);
    const XOBListValXOBUnicodeString folders = List(fields[3]), extensions = List(fields[4]);

    // A search's image is shared with the cache; the same search finds it again.
    XOBPixelImage* searched = KYRUtImageUtils::GetImage(name, folder, addPngExt, false);
    CheckOutcome(searched);
    Require(!searched || !nulInSearch, "a NUL byte finds nothing");
    if (XOBPixelImage* image = searched) {
        Require(RefCount(image) == 2, "a searched image is the caller's and the cache's");
        XOBPixelImage* again = KYRUtImageUtils::GetImage(name, folder, addPngExt, false);
        Require(again == image, "the same search gives the cached image");
        again->Release();
        image->Release();
    }
    XOBPixelImage* direct = KYRUtImageUtils::GetImage(name, folder, addPngExt, true);
    CheckOutcome(direct);
    Require(!direct || !HoldsNul(name), "a NUL byte loads nothing");
    if (XOBPixelImage* image = direct) {
        Require(RefCount(image) == 1, "a direct image is the caller's alone");
        image->Release();
    }
    KYRUtImageUtils::StoreImage(name);
    XOBPixelImage* stored = KYRUtImageUtils::GetImage(name);
    CheckOutcome(stored);
    Require(!stored || !HoldsNul(name), "a NUL byte stores nothing");
    if (XOBPixelImage* image = stored) {
        Require(image->Release() == 1, "a stored file is the cache's alone");
    }

    XOBUnicodeString relativePath("stale");
    CheckFound(KYRUtImageUtils::FindImage(name, folders, extensions, relativePath), name,
               relativePath);
    relativePath = "stale";
    CheckFound(KYRUtImageUtils::FindImage(name, folders, relativePath), name, relativePath);

    KYRUtImageUtils::ClearImageCache();
    return 0;
}
