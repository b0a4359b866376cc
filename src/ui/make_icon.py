#!/usr/bin/env python3
"""Draws the program icon (icon resource 3) and writes it as qvsfx.ico.

The picture is a parcel with a zipper and an arrow leaving it: an archive that unpacks
itself. It is drawn from a few polygons, sampled 8 by 8 times per pixel so that the
edges are smooth and every outline is one pixel wide at each size, then each pixel takes
the nearest of the 16 colours below. The images are 16-colour bitmaps with a
transparency mask, the classic icon format that every Windows version reads, at the
three sizes Windows asks for: 16 (window title, lists), 32 (the usual icon, the
minimised dialog and the dialogs' icon controls) and 48. At 4 bits a pixel the three
images take 2.6 KB of the program, where 32-bit images would take 15 KB.

    src/ui/make_icon.py src/ui/qvsfx.ico
"""
import struct
import sys

SIZES = (48, 32, 16)
SAMPLES = 8


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


# Shapes back to front: (polygon, top colour, bottom colour, outline colour). Colours
# are (r, g, b); fills run from the top colour to the bottom one over the shape's height.
ARROW = [(0.74, 0.03), (0.97, 0.31), (0.83, 0.31), (0.83, 0.66), (0.65, 0.66),
         (0.65, 0.31), (0.51, 0.31)]
SHAPES = [
    (rect(0.07, 0.40, 0.81, 0.95), (0xF4, 0xC8, 0x6A), (0xD2, 0x8E, 0x22), (0x6E, 0x44, 0x0E)),
    (rect(0.03, 0.29, 0.85, 0.45), (0xE8, 0xAE, 0x48), (0xC8, 0x84, 0x1C), (0x6E, 0x44, 0x0E)),
    (rect(0.36, 0.29, 0.50, 0.95), (0x70, 0x70, 0x78), (0x48, 0x48, 0x50), (0x30, 0x30, 0x34)),
    (ARROW, (0x5C, 0xD0, 0x6C), (0x1E, 0x90, 0x3A), (0x0E, 0x50, 0x20)),
]
# The zipper's teeth: light bars across the zipper's stripe.
TEETH = [rect(0.385, 0.33 + 0.08 * i, 0.475, 0.36 + 0.08 * i) for i in range(8)]
TEETH_COLOUR = (0xD8, 0xD8, 0xDC)


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def edge_distance(poly, x, y):
    best = 1e9
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        best = min(best, (px * px + py * py) ** 0.5)
    return best


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sample(x, y, stroke):
    """The colour at (x, y), or None where the icon is transparent."""
    colour = None
    for poly, top, bottom, line in SHAPES:
        if not inside(poly, x, y):
            continue
        if edge_distance(poly, x, y) < stroke:
            colour = line
        else:
            ys = [p[1] for p in poly]
            colour = mix(top, bottom, (y - min(ys)) / (max(ys) - min(ys)))
            if poly is SHAPES[2][0] and any(inside(t, x, y) for t in TEETH):
                colour = TEETH_COLOUR
    return colour


# The 16 colours of the images; index 0 is what masked (transparent) pixels hold.
PALETTE = [
    (0x00, 0x00, 0x00), (0xF4, 0xC8, 0x6A), (0xE3, 0xAB, 0x46), (0xD2, 0x8E, 0x22),
    (0x6E, 0x44, 0x0E), (0x70, 0x70, 0x78), (0x50, 0x50, 0x58), (0x30, 0x30, 0x34),
    (0xD8, 0xD8, 0xDC), (0x5C, 0xD0, 0x6C), (0x3A, 0xB0, 0x52), (0x1E, 0x90, 0x3A),
    (0x0E, 0x50, 0x20), (0xFF, 0xFF, 0xFF), (0xA8, 0x70, 0x20), (0x90, 0x90, 0x98),
]


def nearest(colour):
    return min(range(1, len(PALETTE)), key=lambda i: sum((PALETTE[i][k] - colour[k]) ** 2 for k in range(3)))


def render(size):
    """Rows top to bottom of (b, g, r, a) pixels."""
    stroke = 1.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size, stroke)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += c[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (round(t / covered) for t in total)
                row.append((b, g, r, round(255 * covered / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def icon_image(size):
    """One image of the icon file: its bitmap header, palette, colour rows (two pixels a
    byte) and mask rows, both bottom-up as icon images store them. A pixel less than
    half covered is transparent."""
    rows = render(size)
    stride = (size * 4 + 31) // 32 * 4
    colour = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (b, g, r, a) in enumerate(row):
            index = nearest((r, g, b)) if a >= 128 else 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += line
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    return header + palette + bytes(colour) + bytes(mask)


def main():
    images = [icon_image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
