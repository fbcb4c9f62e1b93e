#!/usr/bin/python3
"""Remakes the GIF files of this folder with Pillow, and the pixels Pillow
decodes of each one's first frame, as the tests expect them: RGBA, rows
top-down, in NAME.rgba, with NAME WIDTH HEIGHT in expected.txt. A pixel
Pillow gives an alpha of 0 is written as 0, 0, 0, 0: the first frame lies
over a fully transparent canvas, which shows through it there.

Run from anywhere: python3 tests/data/gif/make.py
"""

import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def gradient(width, height):
    image = Image.new("RGB", (width, height))
    image.putdata([(x * 255 // (width - 1), y * 255 // (height - 1), (x * y) % 256)
                   for y in range(height) for x in range(width)])
    return image


def two_colours():
    image = Image.new("P", (19, 13))
    image.putpalette([200, 30, 60, 10, 220, 90])
    image.putdata([int((x * y + x) % 3 == 0) for y in range(13) for x in range(19)])
    return image


def transparent():
    image = gradient(24, 18).quantize(colors=64)
    image.putdata([0 if (x + y) % 5 == 0 else p
                   for (x, y), p in zip(((x, y) for y in range(18) for x in range(24)),
                                        image.getdata())])
    return image


def write_files():
    files = {}
    gradient(40, 30).quantize(colors=256).save(os.path.join(HERE, "pillow-256-colours.gif"),
                                               interlace=False)
    files["pillow-256-colours"] = None
    gradient(33, 27).quantize(colors=32).save(os.path.join(HERE, "pillow-interlaced.gif"),
                                              interlace=True)
    files["pillow-interlaced"] = None
    two_colours().save(os.path.join(HERE, "pillow-2-colours.gif"))
    files["pillow-2-colours"] = None
    transparent().save(os.path.join(HERE, "pillow-transparent.gif"), transparency=0)
    files["pillow-transparent"] = None
    # Three frames, each with a table of its own.
    frames = [gradient(21, 16).rotate(angle).quantize(colors=16 * (i + 1))
              for i, angle in enumerate((0, 90, 180))]
    frames[0].save(os.path.join(HERE, "pillow-animated.gif"), save_all=True,
                   append_images=frames[1:], duration=100, loop=0, optimize=False)
    files["pillow-animated"] = None
    return sorted(files)


def write_expected(names):
    lines = []
    for name in names:
        with Image.open(os.path.join(HERE, name + ".gif")) as image:
            image.seek(0)
            rgba = image.convert("RGBA")
        pixels = bytearray()
        for r, g, b, a in rgba.getdata():
            pixels += bytes((r, g, b, a) if a else (0, 0, 0, 0))
        with open(os.path.join(HERE, name + ".rgba"), "wb") as out:
            out.write(pixels)
        lines.append("%s %d %d\n" % (name, rgba.width, rgba.height))
    with open(os.path.join(HERE, "expected.txt"), "w") as out:
        out.writelines(lines)


write_expected(write_files())
