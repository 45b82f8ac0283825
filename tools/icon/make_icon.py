#!/usr/bin/env python3
"""Draws the program icon: the mascot's head outline, stroked in the accent colour over a faint
fill of the same colour, on a transparent background, at 16, 32, 48, 64 and 256 pixels.

Writes a Windows .ico (the small sizes as 32-bit bitmaps, 256 as PNG), on request one PNG per
size for a look at the result, and on request the desktop's icon theme folders: PNGs at the
theme's sizes, the outline as SVG, and a one-colour symbolic SVG. Standard library only, so it
runs anywhere python3 does.

    python3 tools/icon/make_icon.py host/windows/resources/app_icon.ico [--preview DIR]
    python3 tools/icon/make_icon.py --hicolor DIR --id com.example.App
"""

import argparse
import math
import os
import struct
import zlib

SIZES = (16, 32, 48, 64, 256)
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
ACCENT = (0x63, 0x66, 0xF1)  # the default theme's accent
FILL_OPACITY = 0.22

# Right half of the head outline in design units: start, control 1, control 2, end of each
# cubic segment, from the top centre (300, 94) down to the chin (300, 465). The left half is
# its mirror image about X = 300.
RIGHT_HALF = (
    ((300, 94), (315, 94), (330, 96), (341, 98)),
    ((341, 98), (386.227, 110.035), (388.717, 110.885), (389.327, 109.795)),
    ((389.327, 109.795), (391.937, 105.125), (400.287, 95.285), (406.807, 89.205)),
    ((406.807, 89.205), (420.637, 76.285), (431.927, 71.155), (448.157, 70.415)),
    ((448.157, 70.415), (460.417, 69.845), (467.197, 71.015), (476.087, 75.215)),
    ((476.087, 75.215), (489.467, 81.545), (500.547, 92.845), (508.187, 107.925)),
    ((508.187, 107.925), (523.567, 138.315), (517.157, 177.155), (492.077, 205.515)),
    ((492.077, 205.515), (488.187, 209.919), (474.047, 221.999), (470.397, 224.039)),
    ((470.397, 224.039), (469.197, 224.709), (470.297, 226.779), (475.997, 234.619)),
    ((475.997, 234.619), (488.517, 251.819), (498.197, 274.249), (501.187, 292.959)),
    ((501.187, 292.959), (502.317, 300.049), (502.567, 321.089), (501.587, 327.029)),
    ((501.587, 327.029), (495.737, 362.619), (478.734, 386.787), (448.964, 410.827)),
    ((448.964, 410.827), (444.34, 413.7), (439.72, 416.6), (435.097, 419.489)),
    ((435.097, 419.489), (435.097, 419.489), (410.053, 433.946), (389.581, 438.505)),
    ((389.581, 438.505), (372.497, 442.309), (347.456, 446.892), (332.229, 455.543)),
    ((332.229, 455.543), (320.911, 461.973), (311.525, 464.822), (300, 465)),
)
MIN_X, MAX_X, MIN_Y, MAX_Y = 76.433, 523.567, 69.845, 465.0


def cubic(p0, p1, p2, p3, t):
    u = 1 - t
    return tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def outline(steps=32):
    """The closed outline as a polygon in design units, clockwise on screen."""
    right = [RIGHT_HALF[0][0]]
    for seg in RIGHT_HALF:
        right += [cubic(*seg, i / steps) for i in range(1, steps + 1)]
    left = [(600 - x, y) for x, y in reversed(right[1:-1])]
    return right + left


def placement(size):
    """Stroke width, scale and offset of the outline in a square of `size` pixels."""
    margin = max(0.5, size / 32)
    stroke = max(1.7, size * 0.075)
    inset = margin + stroke / 2
    scale = (size - 2 * inset) / (MAX_X - MIN_X)
    height = (MAX_Y - MIN_Y) * scale
    return stroke, scale, inset - MIN_X * scale, (size - height) / 2 - MIN_Y * scale


def render(size):
    """RGBA rows (straight alpha) of the icon at one size."""
    stroke, scale, ox, oy = placement(size)
    poly = [(ox + x * scale, oy + y * scale) for x, y in outline()]
    edges = list(zip(poly, poly[1:] + poly[:1]))

    # Distance from every pixel centre near the outline to the outline.
    dist = [[math.inf] * size for _ in range(size)]
    reach = stroke / 2 + 1.5
    for (x0, y0), (x1, y1) in edges:
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-12
        for py in range(max(0, int(min(y0, y1) - reach)), min(size, int(max(y0, y1) + reach) + 1)):
            cy = py + 0.5
            row = dist[py]
            for px in range(max(0, int(min(x0, x1) - reach)),
                            min(size, int(max(x0, x1) + reach) + 1)):
                cx = px + 0.5
                t = max(0.0, min(1.0, ((cx - x0) * dx + (cy - y0) * dy) / length2))
                d = math.hypot(cx - x0 - t * dx, cy - y0 - t * dy)
                if d < row[px]:
                    row[px] = d

    rows = []
    for py in range(size):
        cy = py + 0.5
        crossings = sorted(x0 + (cy - y0) * (x1 - x0) / (y1 - y0)
                           for (x0, y0), (x1, y1) in edges if (y0 <= cy) != (y1 <= cy))
        row = bytearray()
        for px in range(size):
            cx = px + 0.5
            inside = sum(1 for x in crossings if x < cx) % 2 == 1
            d = dist[py][px]
            fill = min(1.0, max(0.0, 0.5 + d if inside else 0.5 - d))
            line = min(1.0, max(0.0, stroke / 2 - d + 0.5))
            alpha = line + FILL_OPACITY * fill * (1 - line)
            row += bytes((*ACCENT, round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def dib(size, rows):
    """A 32-bit icon bitmap: header, bottom-up BGRA rows, then the 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for r in reversed(rows):
        for i in range(0, len(r), 4):
            red, green, blue, alpha = r[i:i + 4]
            pixels += bytes((blue, green, red, alpha))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for r in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            if r[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return directory + entries + blobs


def svg_path(size):
    """The closed outline as SVG path data, in a square of `size` units."""
    _, scale, ox, oy = placement(size)

    def pt(p):
        return f"{ox + p[0] * scale:.3f},{oy + p[1] * scale:.3f}"

    right = RIGHT_HALF
    left = [tuple((600 - x, y) for x, y in reversed(seg)) for seg in reversed(RIGHT_HALF)]
    parts = [f"M{pt(right[0][0])}"]
    for seg in list(right) + left:
        parts.append(f"C{pt(seg[1])} {pt(seg[2])} {pt(seg[3])}")
    return " ".join(parts) + "Z"


def svg(size, color, fill_opacity):
    stroke = placement(size)[0]
    hex_color = "#%02x%02x%02x" % color
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n'
            f'  <path d="{svg_path(size)}" fill="{hex_color}" fill-opacity="{fill_opacity}" '
            f'stroke="{hex_color}" stroke-width="{stroke:.3f}" stroke-linejoin="round"/>\n'
            f'</svg>\n')


def write_hicolor(folder, app_id):
    """The icon theme's folders: <size>x<size>/apps, scalable/apps and symbolic/apps."""
    for size in HICOLOR_SIZES:
        path = os.path.join(folder, f"{size}x{size}", "apps")
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, f"{app_id}.png"), "wb") as f:
            f.write(png(size, render(size)))
    path = os.path.join(folder, "scalable", "apps")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, f"{app_id}.svg"), "w", encoding="utf-8") as f:
        f.write(svg(256, ACCENT, FILL_OPACITY))
    # Symbolic icons are one colour, which the desktop recolours to match its text.
    path = os.path.join(folder, "symbolic", "apps")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, f"{app_id}-symbolic.svg"), "w", encoding="utf-8") as f:
        f.write(svg(16, (0x2E, 0x34, 0x36), 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", help="the .ico file to write")
    parser.add_argument("--preview", help="folder for one PNG per size")
    parser.add_argument("--hicolor", help="icon theme folder to fill (needs --id)")
    parser.add_argument("--id", help="the program's reverse-DNS id, the icons' file name")
    args = parser.parse_args()
    if args.hicolor:
        if not args.id:
            parser.error("--hicolor needs --id")
        write_hicolor(args.hicolor, args.id)
    if not args.output:
        if not args.hicolor:
            parser.error("nothing to write")
        return
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 256 else dib(size, rows)))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            with open(os.path.join(args.preview, f"icon_{size}.png"), "wb") as f:
                f.write(png(size, rows))
    with open(args.output, "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
