#!/usr/bin/python3
"""Remakes the WebP test files and their expected pixels, and the WebP seeds of
the decoder fuzzer (among them a lossless stream of 256 Huffman groups in
1.2 KB, written bit by bit).

Needs Debian's python3-pil and webp (cwebp, dwebp, img2webp, webpmux). Run
from anywhere: python3 tests/data/webp/make.py

A detailed 64 x 48 picture (gradients, circles, thin lines, an alpha ramp and
fully transparent pixels) is drawn here and encoded by cwebp as lossy, lossless
and lossy with alpha (alpha compressed losslessly, quantised, and raw), and with a
second picture as a two-frame animation by img2webp. The expected pixels of
each file are what dwebp decodes (PAM, RGBA): for an animation, frame 1 taken
out by webpmux, decoded by dwebp and placed at its offset on a transparent
canvas (the second animation's frame 1 is smaller than the canvas, at an
offset). dwebp and the decoder under test use the same libwebp with the same
output (RGBA, straight alpha, default upsampling), so the pixels must be equal.
"""

import os
import re
import struct
import subprocess
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "decoders", "seeds")


def picture(width, height, shift):
    image = Image.new("RGBA", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            alpha = 255 if x < width * 2 // 3 else min(255, (height - 1 - y) * 255 // height)
            if x > width - 6 and y > height - 6:
                alpha = 0
            pixels[x, y] = ((x * 4 + shift) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256, alpha)
    draw = ImageDraw.Draw(image)
    draw.ellipse((6 + shift % 8, 5, 30, 29), fill=(250, 240, 20, 255), outline=(10, 10, 120, 255))
    for i in range(0, width, 4):
        draw.line((i, height - 12, i + 3, height - 2), fill=(255, 255, 255, 255))
    draw.rectangle((40, 8, 52, 20), fill=(0, 160, 60, 200))
    return image


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def first_frame_canvas(animated, pam, work):
    """Frame 1 of `animated` over a transparent canvas, as a PAM."""
    info = subprocess.run(["webpmux", "-info", animated], check=True, capture_output=True,
                          text=True).stdout
    canvas = re.search(r"Canvas size: (\d+) x (\d+)", info)
    frame = re.search(r"^\s*1:\s+(\d+)\s+(\d+)\s+\S+\s+(\d+)\s+(\d+)", info, re.M)
    width, height = int(canvas[1]), int(canvas[2])
    left, top = int(frame[3]), int(frame[4])
    still = os.path.join(work, "frame1.webp")
    run("webpmux", "-get", "frame", "1", animated, "-o", still)
    run("dwebp", "-pam", still, "-o", os.path.join(work, "frame1.pam"))
    result = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    result.paste(read_pam(os.path.join(work, "frame1.pam")), (left, top))
    write_pam(result, pam)


def read_pam(path):
    with open(path, "rb") as pam:
        data = pam.read()
    header, pixels = data.split(b"ENDHDR\n", 1)
    fields = dict(line.split(b" ", 1) for line in header.splitlines()[1:])
    size = (int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]))
    return Image.frombytes("RGBA", size, pixels)


def write_pam(image, path):
    with open(path, "wb") as out:
        out.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                  % image.size)
        out.write(image.tobytes())


def make(out_dir, stem, width, height, truncate_seed=False):
    with tempfile.TemporaryDirectory() as work:
        rgba = os.path.join(work, "rgba.png")
        rgb = os.path.join(work, "rgb.png")
        second = os.path.join(work, "second.png")
        picture(width, height, 0).save(rgba)
        picture(width, height, 0).convert("RGB").save(rgb)
        # The second frame differs only in part, so img2webp may store a
        # smaller rectangle for it.
        frame2 = picture(width, height, 0)
        ImageDraw.Draw(frame2).rectangle((2, 2, width // 3, height // 3), fill=(200, 0, 0, 255))
        frame2.save(second)
        files = {
            "lossy": ["cwebp", "-q", "75", rgb],
            "lossless": ["cwebp", "-lossless", "-exact", rgba],
            "alpha": ["cwebp", "-q", "75", "-alpha_q", "100", "-exact", rgba],
            "alpha-quantised": ["cwebp", "-q", "75", "-alpha_q", "40", rgba],
            "alpha-raw": ["cwebp", "-q", "75", "-alpha_method", "0", "-alpha_filter", "none",
                          rgba],
        }
        if out_dir == SEEDS:
            # The same seeds as "alpha" at this size.
            del files["alpha-quantised"], files["alpha-raw"]
        made = {}
        for name, command in files.items():
            path = os.path.join(out_dir, f"{stem}{name}.webp")
            run(*command, "-quiet", "-o", path)
            made[name] = path
        animated = os.path.join(out_dir, f"{stem}animated.webp")
        run("img2webp", "-lossless", rgba, "-d", "100", "-lossy", second, "-o", animated)
        made["animated"] = animated
        # Frame 1 smaller than the canvas, at an offset (even, as ANMF keeps
        # offsets halved); webpmux makes the canvas as large as the frames.
        small = os.path.join(work, "small.png")
        picture(width // 2, height // 2, 3).save(small)
        small_webp = os.path.join(work, "small.webp")
        run("cwebp", "-lossless", "-exact", "-quiet", small, "-o", small_webp)
        lossy = made["lossy"]
        offset = os.path.join(out_dir, f"{stem}animated-offset.webp")
        run("webpmux", "-frame", small_webp, "+100+%d+%d" % (width // 8 * 2, height // 8 * 2),
            "-frame", lossy, "+100", "-loop", "0", "-bgcolor", "255,255,0,0", "-o", offset)
        made["animated-offset"] = offset
        if out_dir == HERE:
            for name, path in made.items():
                pam = path[:-len(".webp")] + ".pam"
                if name.startswith("animated"):
                    first_frame_canvas(path, pam, work)
                else:
                    run("dwebp", "-pam", path, "-o", pam)
        if truncate_seed:
            with open(made["lossy"], "rb") as whole:
                data = whole.read()
            with open(os.path.join(out_dir, f"{stem}truncated.webp"), "wb") as cut:
                cut.write(data[: len(data) * 2 // 3])


def many_groups_lossless(side, groups):
    """A lossless side x side stream whose entropy image names `groups`
    Huffman groups (as WebPTestFiles.h's ManyGroupsLossless)."""
    bits = []

    def put(value, count):
        bits.extend((value >> i) & 1 for i in range(count))

    def put_code(code, length):
        bits.extend((code >> i) & 1 for i in reversed(range(length)))

    def eight_bit_code(alphabet):
        put(0, 1)
        put(12 - 4, 4)
        for symbol in (17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8):
            put(1 if symbol in (0, 8) else 0, 3)
        put(0, 1)
        for i in range(alphabet):
            put(1 if i < 256 else 0, 1)

    put(0x2F, 8)
    put(side - 1, 14)
    put(side - 1, 14)
    put(0, 4)
    put(0, 2)
    put(1, 1)
    put(0, 3)
    put(0, 1)
    eight_bit_code(280)
    eight_bit_code(256)
    for _ in range(3):
        put(0b0001, 4)
    for i in range((side // 4) ** 2):
        put_code(i % groups & 0xFF, 8)
        put_code(i % groups >> 8, 8)
    for _ in range(groups * 5):
        put(0b0001, 4)
    stream = bytearray((len(bits) + 7) // 8)
    for i, bit in enumerate(bits):
        stream[i >> 3] |= bit << (i & 7)
    chunk = b"VP8L" + struct.pack("<I", len(stream)) + stream + b"\0" * (len(stream) % 2)
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


make(HERE, "photo-", 64, 48)
make(SEEDS, "webp-", 16, 12, truncate_seed=True)
with open(os.path.join(SEEDS, "webp-many-huffman-groups.webp"), "wb") as seed:
    seed.write(many_groups_lossless(64, 256))
