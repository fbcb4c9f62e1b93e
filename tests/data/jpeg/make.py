#!/usr/bin/python3
"""Remakes the JPEG test files and the JPEG fuzz seeds.

Photo-like files (a drawing with gradients, edges and noise) are written by
Pillow and cjpeg in several variants; djpeg of the same libjpeg-turbo decodes
each into the expected pixels (.ppm, or .pgm for grayscale) with its defaults:
the accurate integer IDCT and smooth upsampling, which the decoder uses too,
so the pixels must match exactly.

Run from anywhere: python3 tests/data/jpeg/make.py (needs python3-pil and
libjpeg-turbo-progs).
"""
import io
import os
import random
import struct
import subprocess

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "decoders", "seeds")


def drawing(width, height):
    random.seed(7)
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = (x * 255 // width, y * 255 // height, (x * y) % 256)
    draw = ImageDraw.Draw(image)
    draw.ellipse((4, 3, width // 2, height // 2 + 6), fill=(240, 220, 30), outline=(10, 10, 10))
    draw.line((0, height - 1, width - 1, 0), fill=(250, 250, 250), width=2)
    draw.rectangle((width // 2, height // 2, width - 5, height - 4), fill=(30, 40, 200))
    for _ in range(width * height // 6):
        x, y = random.randrange(width), random.randrange(height)
        r, g, b = pixels[x, y]
        pixels[x, y] = ((r + 70) % 256, g, (b + 40) % 256)
    return image


def save(image, name, **options):
    path = os.path.join(HERE, name)
    image.save(path, "JPEG", **options)
    return path


def cjpeg(image, name, *arguments):
    ppm = io.BytesIO()
    image.save(ppm, "PPM")
    path = os.path.join(HERE, name)
    with open(path, "wb") as out:
        subprocess.run(["cjpeg", *arguments], input=ppm.getvalue(), stdout=out, check=True)
    return path


def expected(path):
    gray = path.endswith("-gray.jpg")
    target = path[:-4] + (".pgm" if gray else ".ppm")
    with open(target, "wb") as out:
        subprocess.run(["djpeg", "-pnm", path], stdout=out, check=True)


def exif_app1(orientation):
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
    tiff += struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0)
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def seed(name, data):
    with open(os.path.join(SEEDS, "jpeg-" + name + ".jpg"), "wb") as out:
        out.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def repeat_last_scan(data, scans):
    last = data.rfind(b"\xff\xda")
    count = data.count(b"\xff\xda")
    body = data[last:-2]
    return data[:-2] + body * (scans - count) + b"\xff\xd9"


def main():
    photo = drawing(45, 37)
    files = [
        save(photo, "photo-q75-420.jpg", quality=75, subsampling=2),
        save(photo, "photo-q90-444-progressive.jpg", quality=90, subsampling=0, progressive=True),
        save(photo, "photo-q50-422-optimized.jpg", quality=50, subsampling=1, optimize=True),
        save(photo.convert("L"), "photo-q85-gray.jpg", quality=85),
        cjpeg(photo, "photo-arithmetic-420.jpg", "-arithmetic", "-quality", "80"),
        cjpeg(photo, "photo-restart-411.jpg", "-restart", "1", "-sample", "4x1", "-quality", "70"),
    ]
    for path in files:
        expected(path)

    os.makedirs(SEEDS, exist_ok=True)
    small = drawing(16, 12)
    for name, options in [("baseline-420", dict(quality=60, subsampling=2)),
                          ("progressive-444", dict(quality=60, subsampling=0, progressive=True)),
                          ("gray", dict(quality=60))]:
        out = io.BytesIO()
        (small.convert("L") if name == "gray" else small).save(out, "JPEG", **options)
        seed(name, out.getvalue())
    out = io.BytesIO()
    small.convert("CMYK").save(out, "JPEG", quality=60)
    seed("adobe-cmyk", out.getvalue())
    ppm = io.BytesIO()
    small.save(ppm, "PPM")
    for name, arguments in [("arithmetic", ["-arithmetic"]),
                            ("arithmetic-progressive", ["-arithmetic", "-progressive"]),
                            ("restart-rgb", ["-restart", "1", "-rgb"])]:
        seed(name, subprocess.run(["cjpeg", "-quality", "60", *arguments], input=ppm.getvalue(),
                                  stdout=subprocess.PIPE, check=True).stdout)
    baseline = read(os.path.join(SEEDS, "jpeg-baseline-420.jpg"))
    seed("exif-orientation-6", baseline[:2] + exif_app1(6) + baseline[2:])
    seed("truncated", baseline[: len(baseline) * 2 // 3])
    frame = baseline.find(b"\xff\xc0")
    seed("12bit-refused", baseline[: frame + 4] + b"\x0c" + baseline[frame + 5:])
    tiny = io.BytesIO()
    Image.new("RGB", (8, 8), (90, 20, 200)).save(tiny, "JPEG", quality=50, progressive=True)
    seed("1001-scans-refused", repeat_last_scan(tiny.getvalue(), 1001))


main()
