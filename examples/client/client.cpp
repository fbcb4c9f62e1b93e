// Loads one icon along the graphic search path and prints its size.
//
// Usage: client [NAME]   (NAME defaults to "home"; XOBGraphicPath must be set)

#include <cstdio>

#include "KYRUtImageUtils.h"
#include "XOBPixelImage.h"
#include "XOBPixelImageRef.h"

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "home";
    // The handle adopts the reference GetImage gives and releases it at the end.
    const XOBPixelImageRef icon(KYRUtImageUtils::GetImage(
        name, KYRUtImageUtils::mNormalIconsFolder, /*addPngExt=*/true, /*directPath=*/false));
    if (!icon) {
        std::fprintf(stderr, "client: %s.png: %s\n", name, XOBPixelImage::GetLastLoadErrorDetail());
        return 1;
    }
    int width = 0;
    int height = 0;
    float widthMm = 0;
    float heightMm = 0;
    KYRUtImageUtils::GetImageDimensions(icon.get(), width, height, widthMm, heightMm);
    std::printf("%s: %d x %d pixels, %.2f x %.2f mm\n", name, width, height, widthMm, heightMm);
    return 0;
}
