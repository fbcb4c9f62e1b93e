#ifndef XOB_JPEG_RESOLUTION_H
#define XOB_JPEG_RESOLUTION_H

#include "XOBJpegHeader.h"

// A stored JPEG's pixels per millimetre, across and down, before any
// orientation is applied.
struct XOBJpegResolution {
    float mPerMillimetreX = 0;
    float mPerMillimetreY = 0;
};

// The physical size a JPEG stores: its JFIF density in dots per inch or per
// centimetre, else its Exif XResolution and YResolution in inches or
// centimetres. False when it stores neither (a JFIF aspect ratio, units 0,
// gives none), leaving `resolution` as it was.
bool XOBFindJpegResolution(const XOBJpegHeader& header, XOBJpegResolution& resolution) noexcept;

#endif
