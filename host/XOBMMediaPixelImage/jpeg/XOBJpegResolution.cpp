/*
 * Works out pixels per millimetre from a parsed JPEG header, trying the JFIF density first and the
 * Exif tags when that gives nothing usable.
 */
#include "XOBJpegResolution.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetresPerCentimetre = 10;

// Millimetres in the JFIF or Exif unit, or 0 when it is none.
double MillimetresIn(int unit, bool exif) {
    // The codes are one apart: 2 means centimetres in JFIF but inches in Exif.
    const int inch = exif ? 2 : 1;
    const int centimetre = exif ? 3 : 2;
    if (unit == inch) return kMillimetresPerInch;
    if (unit == centimetre) return kMillimetresPerCentimetre;
    return 0;
}

bool Store(double x, double y, double millimetres, XOBJpegResolution& resolution) {
    // Tested before writing, so a refusal leaves resolution as it was. A density of 300 per inch
    // gives 300 / 25.4, about 11.81.
    if (millimetres == 0 || x <= 0 || y <= 0) return false;
    resolution.mPerMillimetreX = static_cast<float>(x / millimetres);
    resolution.mPerMillimetreY = static_cast<float>(y / millimetres);
    return true;
}

}  // namespace

bool XOBFindJpegResolution(const XOBJpegHeader& header, XOBJpegResolution& resolution) noexcept {
    if (header.mHasJfif && Store(header.mJfifDensityX, header.mJfifDensityY,
                                 MillimetresIn(header.mJfifUnits, false), resolution)) {
        return true;
    }
    const XOBJpegExif& exif = header.mExif;
    return header.mHasExif && Store(exif.mResolutionX, exif.mResolutionY,
                                    MillimetresIn(exif.mResolutionUnit, true), resolution);
}
