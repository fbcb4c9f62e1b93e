#!/usr/bin/env python3
"""Draws the sample icons into two graphic search folders, app/ and theme/.

app/ holds the full set as PNG. theme/ overrides a few of them with its own
colours, holds "heart" only as BMP (app has it as PNG) and "warning" only as
BMP, so that lookups show which search folder, folder and extension win.

The output is committed; run this again only to change the icons:
    python3 examples/graphics/generate.py
"""

import math
import os
import struct
import zlib

SIZES = {"large": 48, "normal": 32, "small": 16}
SUPERSAMPLING = 4  # samples per pixel side, for smooth edges

# Pixels per metre that the files store: 144 dpi in theme's PNGs, 72 dpi in
# the BMPs, none in app's PNGs (readers then assume 96 dpi).
THEME_PNG_DENSITY = 5669
BMP_DENSITY = 2835


# --- Shapes: each maps a point of the unit square (y downwards) to a colour or None.


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width**2

    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def layers(*pairs):
    """Colour of the topmost (last) shape that holds the point."""

    def colour(x, y):
        for shape, rgb in reversed(pairs):
            if shape(x, y):
                return rgb
        return None

    return colour


# --- The icons, as functions of a palette.


def star_points(cx, cy, outer, inner):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return points


def home(p):
    roof = polygon([(0.5, 0.1), (0.93, 0.5), (0.07, 0.5)])
    body = rect(0.2, 0.45, 0.8, 0.9)
    door = rect(0.42, 0.62, 0.58, 0.9)
    return layers((union(roof, body), p["main"]), (door, p["dark"]))


def folder(p):
    tab = rect(0.08, 0.2, 0.42, 0.34)
    body = rect(0.08, 0.3, 0.92, 0.85)
    front = rect(0.08, 0.4, 0.92, 0.85)
    return layers((union(tab, body), p["dark"]), (front, p["main"]))


def document(p):
    page = polygon([(0.2, 0.08), (0.62, 0.08), (0.8, 0.26), (0.8, 0.92), (0.2, 0.92)])
    fold = polygon([(0.62, 0.08), (0.8, 0.26), (0.62, 0.26)])
    lines = union(*(rect(0.3, y, 0.7, y + 0.05) for y in (0.42, 0.56, 0.7)))
    return layers((page, p["light"]), (fold, p["dark"]), (lines, p["dark"]))


def star(p):
    return layers((polygon(star_points(0.5, 0.54, 0.46, 0.19)), p["main"]))


def heart(p):
    def inside(x, y):
        u, v = (x - 0.5) * 2.6, (0.45 - y) * 2.6
        return (u * u + v * v - 1) ** 3 - u * u * v**3 <= 0

    return layers((inside, p["main"]))


def search(p):
    lens = ring(0.42, 0.42, 0.3, 0.2)
    handle = segment(0.63, 0.63, 0.88, 0.88, 0.08)
    return layers((disc(0.42, 0.42, 0.2), p["light"]), (union(lens, handle), p["dark"]))


def trash(p):
    lid = union(rect(0.15, 0.18, 0.85, 0.26), rect(0.4, 0.1, 0.6, 0.2))
    bin_ = polygon([(0.22, 0.3), (0.78, 0.3), (0.72, 0.92), (0.28, 0.92)])
    slits = union(*(rect(x, 0.4, x + 0.06, 0.82) for x in (0.35, 0.47, 0.59)))
    return layers((union(lid, bin_), p["dark"]), (slits, p["light"]))


def check(p):
    mark = union(segment(0.15, 0.52, 0.4, 0.77, 0.09), segment(0.4, 0.77, 0.86, 0.25, 0.09))
    return layers((mark, p["ok"]))


def close(p):
    cross = union(segment(0.33, 0.33, 0.67, 0.67, 0.07), segment(0.67, 0.33, 0.33, 0.67, 0.07))
    return layers((disc(0.5, 0.5, 0.45), p["bad"]), (cross, p["light"]))


def plus(p):
    bars = union(rect(0.42, 0.15, 0.58, 0.85), rect(0.15, 0.42, 0.85, 0.58))
    return layers((bars, p["ok"]))


def play(p):
    arrow = polygon([(0.38, 0.27), (0.75, 0.5), (0.38, 0.73)])
    return layers((disc(0.5, 0.5, 0.45), p["main"]), (arrow, p["light"]))


def gear(p):
    def teeth(x, y):
        dx, dy = x - 0.5, y - 0.5
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        edge = 0.44 if math.cos(8 * angle) > 0.3 else 0.33
        return r <= edge

    return layers((minus(teeth, disc(0.5, 0.5, 0.13)), p["dark"]))


def warning(p):
    sign = polygon([(0.5, 0.08), (0.95, 0.88), (0.05, 0.88)])
    mark = union(rect(0.45, 0.32, 0.55, 0.64), disc(0.5, 0.75, 0.06))
    return layers((sign, p["warn"]), (mark, p["dark"]))


APP = {
    "main": (33, 118, 210),
    "dark": (38, 50, 72),
    "light": (245, 247, 250),
    "ok": (46, 160, 67),
    "bad": (210, 45, 45),
    "warn": (250, 190, 20),
}
THEME = {
    "main": (140, 60, 170),
    "dark": (60, 30, 70),
    "light": (250, 240, 252),
    "ok": (20, 150, 140),
    "bad": (200, 40, 120),
    "warn": (255, 150, 0),
}

APP_ICONS = {
    "home": home,
    "folder": folder,
    "document": document,
    "star": star,
    "heart": heart,
    "search": search,
    "trash": trash,
    "check": check,
    "close": close,
    "plus": plus,
    "play": play,
    "gear": gear,
}
THEME_PNG_ICONS = {"home": home, "folder": folder, "star": star}
# theme's BMPs: name, icon, whether the file keeps an alpha channel, sizes.
THEME_BMP_ICONS = [
    ("warning", warning, True, ("large", "normal", "small")),
    ("heart", heart, False, ("normal",)),
]


# --- Rasterising and file formats.


def rasterise(icon, side, background=None):
    """RGBA rows of the icon, alpha from coverage; over `background` when given."""
    rows = []
    n = SUPERSAMPLING
    for py in range(side):
        row = []
        for px in range(side):
            covered, total = 0, [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    rgb = icon((px + (sx + 0.5) / n) / side, (py + (sy + 0.5) / n) / side)
                    if rgb:
                        covered += 1
                        total = [t + c for t, c in zip(total, rgb)]
            alpha = covered * 255 // (n * n)
            rgb = [t // covered for t in total] if covered else [0, 0, 0]
            if background:
                rgb = [(c * alpha + b * (255 - alpha)) // 255 for c, b in zip(rgb, background)]
                alpha = 255
            row.append((*rgb, alpha))
        rows.append(row)
    return rows


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(rows, density=None):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    chunks = [png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))]
    if density:
        chunks.append(png_chunk(b"pHYs", struct.pack(">IIB", density, density, 1)))
    chunks.append(png_chunk(b"IDAT", zlib.compress(raw, 9)))
    chunks.append(png_chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def bmp_bytes(rows, alpha):
    """A bottom-up BMP: 32-bit with an alpha mask (108-byte header) or plain 24-bit."""
    height, width = len(rows), len(rows[0])
    if alpha:
        header_size, bits = 108, 32
        pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    else:
        header_size, bits = 40, 24
        padding = b"\0" * (-width * 3 % 4)
        pixels = b"".join(
            b"".join(bytes((b, g, r)) for r, g, b, _ in row) + padding for row in reversed(rows)
        )
    offset = 14 + header_size
    info = struct.pack(
        "<IiiHHIIiiII",
        header_size, width, height, 1, bits,
        3 if alpha else 0,  # BI_BITFIELDS with masks, else BI_RGB
        len(pixels), BMP_DENSITY, BMP_DENSITY, 0, 0,
    )
    if alpha:
        masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info += masks + struct.pack("<I", 0x73524742) + b"\0" * (108 - 40 - 16 - 4)  # LCS_sRGB
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return file_header + info + pixels


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    root = os.path.dirname(os.path.abspath(__file__))
    for size_name, side in SIZES.items():
        app = os.path.join(root, "app", "icons", size_name)
        theme = os.path.join(root, "theme", "icons", size_name)
        for name, draw in APP_ICONS.items():
            write(os.path.join(app, name + ".png"), png_bytes(rasterise(draw(APP), side)))
        for name, draw in THEME_PNG_ICONS.items():
            rows = rasterise(draw(THEME), side)
            write(os.path.join(theme, name + ".png"), png_bytes(rows, THEME_PNG_DENSITY))
        for name, draw, alpha, sizes in THEME_BMP_ICONS:
            if size_name in sizes:
                rows = rasterise(draw(THEME), side, None if alpha else (255, 255, 255))
                write(os.path.join(theme, name + ".bmp"), bmp_bytes(rows, alpha))


if __name__ == "__main__":
    main()
