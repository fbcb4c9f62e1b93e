/*
 * Builds valid GIF files in memory, each paired with the size and RGBA canvas expected of it. One
 * Frame feeds both sides: Image encodes it into the file, and Composite paints it on the canvas,
 * so no decoder has a part in the expected pixels. The palette and transparent index given to
 * Composite must therefore be those the file itself puts in force. Where nothing is to show, the
 * canvas is written as zeros instead.
 */
#ifndef GIF_TEST_CASES_H
#define GIF_TEST_CASES_H

#include <string>
#include <utility>
#include <vector>

#include "GifTestFile.h"

// The valid GIF files of the decoder's tests, each with the canvas a decoder
// shows of it by the model; also the seeds of the decoder fuzzer.
namespace gif_test {

// The indices are below `colours` whatever the size of the table, so a frame can be made to point
// past its table. `colours` must not be 0, as Pattern divides by it; an empty `local` means no
// local table.
inline Frame MakeFrame(unsigned left, unsigned top, unsigned width, unsigned height,
                       unsigned colours, bool interlaced = false, Palette local = {}) {
    Frame frame;
    frame.mLeft = left;
    frame.mTop = top;
    frame.mWidth = width;
    frame.mHeight = height;
    frame.mInterlaced = interlaced;
    frame.mLocal = std::move(local);
    frame.mIndices = Pattern(width, height, colours);
    return frame;
}

struct ModelCase {
    // WriteGifSeeds makes a file name of this, in lower case with each run of other characters as
    // one hyphen, so names that differ only in case or punctuation would overwrite each other.
    std::string mName;
    Bytes mFile;
    unsigned mWidth;
    unsigned mHeight;
    // Four bytes a pixel, red, green, blue, alpha, rows from the top: mWidth * mHeight * 4 in all.
    Bytes mExpected;
};

inline std::vector<ModelCase> ModelCases() {
    // The seeds keep the reds of the two tables apart at each shared index (entry 0 has 10 here
    // and 99 in the local one), so using the wrong table shows.
    const Palette global = Colours(16, 10);
    const Palette local = Colours(8, 99);
    // Indices below 16 also fit a minimum code size of 4, where the clear code is 16.
    const Frame whole = MakeFrame(0, 0, 7, 5, 16);
    const Frame withLocal = MakeFrame(0, 0, 7, 5, 8, false, local);
    // With 19 rows each of the four interlace passes has work: 3, 2, 5 and 9 rows.
    const Frame interlaced = MakeFrame(0, 0, 3, 19, 16, true);
    const Frame offset = MakeFrame(2, 3, 4, 2, 16);
    // On the 7 x 5 screen only columns 5 and 6 of rows 3 and 4 remain, 2 x 2 pixels.
    const Frame pastEdges = MakeFrame(5, 3, 6, 4, 16);
    const Frame offScreen = MakeFrame(7, 0, 3, 3, 16);
    // Indices below 3 fit the minimum code size of 2 it is written with, whose clear code is 4.
    const Frame second = MakeFrame(0, 0, 7, 5, 3);
    // Indices up to 15 into a table of 4: those past it are opaque black.
    const Frame pastTable = MakeFrame(0, 0, 7, 5, 16, false, Colours(4, 1));
    // Reaches to 1 + 4 across and 2 + 3 down, hence the 5 x 5 canvas where the screen gives no
    // size.
    const Frame zeroScreen = MakeFrame(1, 2, 4, 3, 16);
    return {
        {"global table", Join({Header(7, 5, global), Image(whole), kTrailer}), 7, 5,
         Composite(7, 5, whole, global)},
        {"version 87a", Join({Header(7, 5, global, "GIF87a"), Image(whole), kTrailer}), 7, 5,
         Composite(7, 5, whole, global)},
        {"code size 4", Join({Header(7, 5, global), Image(whole, 4), kTrailer}), 7, 5,
         Composite(7, 5, whole, global)},
        {"local table over the global", Join({Header(7, 5, global), Image(withLocal), kTrailer}), 7,
         5, Composite(7, 5, withLocal, local)},
        {"local table alone", Join({Header(7, 5, {}), Image(withLocal), kTrailer}), 7, 5,
         Composite(7, 5, withLocal, local)},
        {"transparent index, the last control extension's",
         Join({Header(7, 5, global), gif_test::ControlExtension(2), gif_test::Comment("x"),
               gif_test::ControlExtension(4), Image(whole), kTrailer}),
         7, 5, Composite(7, 5, whole, global, 4)},
        {"transparent index past the table",
         Join({Header(7, 5, Colours(4, 1)), gif_test::ControlExtension(9), Image(pastTable),
               kTrailer}),
         7, 5, Composite(7, 5, pastTable, Colours(4, 1), 9)},
        {"control extension without transparency",
         Join({Header(7, 5, global), gif_test::ControlExtension(-1), Image(whole), kTrailer}), 7, 5,
         Composite(7, 5, whole, global)},
        {"interlaced", Join({Header(3, 19, global), Image(interlaced), kTrailer}), 3, 19,
         Composite(3, 19, interlaced, global)},
        {"frame offset on the canvas", Join({Header(7, 5, global), Image(offset), kTrailer}), 7, 5,
         Composite(7, 5, offset, global)},
        {"frame clipped past the right and bottom",
         Join({Header(7, 5, global), Image(pastEdges), kTrailer}), 7, 5,
         Composite(7, 5, pastEdges, global)},
        {"frame wholly off the screen", Join({Header(7, 5, global), Image(offScreen), kTrailer}), 7,
         5, Bytes(7 * 5 * 4, 0)},
        {"second frame not shown",
         Join({Header(7, 5, global), Image(whole), gif_test::ControlExtension(0), Image(second, 2),
               kTrailer}),
         7, 5, Composite(7, 5, whole, global)},
        {"indices past the table", Join({Header(7, 5, {}), Image(pastTable), kTrailer}), 7, 5,
         Composite(7, 5, pastTable, Colours(4, 1))},
        {"no colour table: transparent", Join({Header(7, 5, {}), Image(whole), kTrailer}), 7, 5,
         Bytes(7 * 5 * 4, 0)},
        {"screen of 0 x 0: the frame's reach",
         Join({Header(0, 0, global), Image(zeroScreen), kTrailer}), 5, 5,
         Composite(5, 5, zeroScreen, global)},
        {"no trailer after the first frame", Join({Header(7, 5, global), Image(whole)}), 7, 5,
         Composite(7, 5, whole, global)},
    };
}

}  // namespace gif_test

#endif
