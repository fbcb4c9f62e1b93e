// A plug-in that uses the image library, opened and closed by
// library_full_unload_test: closing it must unload every library it brought in.

#include "KYRUtImageUtils.h"
#include "XOBListValXOBUnicodeString.h"
#include "XOBPixelImage.h"
#include "XOBResult.h"

// A search that loads a file, a lookup and a load that fail, and an image
// stored by name: each kind of state the libraries keep. 0 when every call
// answered as it should, else the number of the one that did not.
extern "C" __attribute__((visibility("default"))) int KYRUtImageUnloadProbeRun() {
    XOBPixelImage* found = KYRUtImageUtils::GetImage("open", "icons", true, false);
    if (!found) return 1;
    found->Release();
    XOBUnicodeString relativePath;
    if (KYRUtImageUtils::FindImage("nothere", XOBListValXOBUnicodeString{"icons"},
                                   XOBListValXOBUnicodeString{".png"}, relativePath) != E_FAIL) {
        return 2;
    }
    if (XOBPixelImage* missing = KYRUtImageUtils::GetImage("nothere", "icons", true, false)) {
        missing->Release();
        return 3;
    }
    XOBPixelImage* blank = new XOBPixelImage(1, 1);
    KYRUtImageUtils::StoreImage(blank, "blank");
    blank->Release();
    return 0;
}
