#!/usr/bin/env python3
"""Remakes the icon files of the ICO tests, and the pixels Pillow reads from
each (its largest image, RGBA8, rows top-down) as NAME.rgba, the expected
pixels of the tests: python3 tests/data/ico/make.py"""

from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent


def picture(size):
    """A gradient under a soft-edged disc, so that every channel and the
    alpha vary."""
    image = Image.new("RGBA", (size, size))
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / centre
            alpha = max(0, min(255, int((1.1 - distance) * 400)))
            image.putpixel((x, y), (x * 255 // (size - 1), y * 255 // (size - 1), 128, alpha))
    return image


def main():
    rgba = picture(64)
    # What each writes: PNG entries; 32-bit bitmaps with alpha; 24-bit and
    # 8-bit palette bitmaps whose AND mask is all 0 (opaque).
    files = {
        "pillow-png.ico": (rgba, {}),
        "pillow-32bit.ico": (rgba, {"bitmap_format": "bmp"}),
        "pillow-24bit.ico": (rgba.convert("RGB"), {"bitmap_format": "bmp"}),
        "pillow-8bit.ico": (rgba.convert("RGB").quantize(64), {"bitmap_format": "bmp"}),
    }
    # The largest side a multiple of 32: Pillow writes the rows of a bitmap's
    # AND mask unpadded, and reads 4-byte rows back from the entry's end,
    # which is the same only then.
    sizes = [(16, 16), (32, 32)]
    for name, (image, options) in files.items():
        path = HERE / name
        image.save(path, sizes=sizes, **options)
        with Image.open(path) as read:
            (HERE / (name + ".rgba")).write_bytes(read.convert("RGBA").tobytes())


if __name__ == "__main__":
    main()
