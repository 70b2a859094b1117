#!/usr/bin/env python3
"""Draws KORVALIN's icon, a crystal ball with a glowing 9 on a golden stand.

The design is written once, in the units of the 32 by 32 icon, and drawn at
32, 64 and 128 pixels. The 32 pixel icon is a palette PNG of at most 256
colours; the larger ones are full-colour. Python's standard library only, and
no trigonometry, so every machine draws the same pixels.

    drawicon.py            writes korvalin-{32,64,128}.png next to this script
    drawicon.py --check    compares them with what the design draws now
    drawicon.py --pixels OUT
                           writes the 32 and 64 pixel PNGs' pixels as a C++ header,
                           which the window icon is compiled from (committed as
                           iconpixels.h, so building needs no Python)
"""

import math
import os
import struct
import sys
import zlib

SIZES = (32, 64, 128)
HERE = os.path.dirname(os.path.abspath(__file__))


def file_name(size):
    return os.path.join(HERE, "korvalin-%d.png" % size)


# ---- shapes, as signed distances in design units (negative inside) ----------


def length(x, y):
    return math.sqrt(x * x + y * y)  # correctly rounded everywhere, unlike hypot


def circle(px, py, cx, cy, r):
    return length(px - cx, py - cy) - r


def ellipse(px, py, cx, cy, rx, ry):
    # Close enough to a true distance for the thin outlines drawn here.
    k = length((px - cx) / rx, (py - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return length(px - ax - t * dx, py - ay - t * dy)


def polygon(px, py, points):
    """Signed distance to a simple polygon (even-odd rule for the sign)."""
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        d = min(d, segment(px, py, ax, ay, bx, by))
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return -d if inside else d


def lower_right_arc(px, py, cx, cy, r):
    """Distance to the quarter circle from (cx + r, cy) round to (cx, cy + r)."""
    if px >= cx and py >= cy:
        return abs(length(px - cx, py - cy) - r)
    return min(length(px - cx - r, py - cy), length(px - cx, py - cy - r))


# ---- the design ----------------------------------------------------------------

BALL = (16.0, 13.0, 11.6)  # centre x, centre y, radius
NINE_LOOP = (16.2, 10.3, 3.5)  # centre of the loop's stroke, its radius
NINE_STROKE = 2.3
STAND = [(9.6, 22.0), (22.4, 22.0), (26.2, 28.4), (5.8, 28.4)]


def nine(px, py):
    """The figure 9: a ring, a stem down its right side, a hook to the left."""
    lx, ly, lr = NINE_LOOP
    ring = abs(length(px - lx, py - ly) - lr)
    stem_x = lx + lr
    stem = segment(px, py, stem_x, ly, stem_x, ly + 3.8)
    hook = lower_right_arc(px, py, stem_x - 3.7, ly + 3.8, 3.7)
    tail = segment(px, py, stem_x - 3.7, ly + 7.5, stem_x - 4.9, ly + 7.3)
    return min(ring, stem, hook, tail) - NINE_STROKE / 2


def stand(px, py):
    body = polygon(px, py, STAND)
    foot = ellipse(px, py, 16.0, 28.4, 10.2, 1.9)
    collar = ellipse(px, py, 16.0, 22.0, 6.4, 1.4)
    return min(body, foot, collar)


def ball(px, py):
    return circle(px, py, *BALL)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, t):
    """Colour at t along stops [(t0, colour), ...]."""
    t = min(1.0, max(0.0, t))
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


def hexcolour(text):
    return tuple(int(text[i : i + 2], 16) / 255.0 for i in (1, 3, 5))


GOLD = [
    (0.0, hexcolour("#8c5a10")),
    (0.28, hexcolour("#f3c64e")),
    (0.42, hexcolour("#fff0b0")),
    (0.62, hexcolour("#e2a52a")),
    (1.0, hexcolour("#7a4a08")),
]
GLASS = [
    (0.0, hexcolour("#f4eeff")),
    (0.22, hexcolour("#b89ef7")),
    (0.58, hexcolour("#6b3fd2")),
    (1.0, hexcolour("#24105e")),
]
OUTLINE_BALL = hexcolour("#160a36")
OUTLINE_STAND = hexcolour("#3a2204")
RIM_LIGHT = hexcolour("#a98cff")
NINE_TOP = hexcolour("#fffbe0")
NINE_BOTTOM = hexcolour("#ffc43a")
NINE_EDGE = hexcolour("#5b2a00")
GLOW = hexcolour("#ffd75e")
WHITE = (1.0, 1.0, 1.0)
SHADOW = (0.0, 0.0, 0.0)


def layers(px, py, pixel, outline):
    """The design at one point, back to front: [(colour, coverage), ...].

    pixel is the size of one device pixel in design units, for antialiasing;
    outline is the width of the dark edges in design units."""

    def cover(d):
        return min(1.0, max(0.0, 0.5 - d / pixel))

    out = []
    # A soft shadow under the stand, for a light panel; it vanishes on a dark one.
    shadow = ellipse(px, py, 16.0, 29.3, 11.0, 1.6)
    out.append((SHADOW, 0.22 * min(1.0, max(0.0, -shadow / 1.2))))

    d = stand(px, py)
    out.append((OUTLINE_STAND, cover(d - outline)))
    shade = (px - 5.8) / (26.2 - 5.8)
    out.append((ramp(GOLD, shade), cover(d)))
    # The stand's collar catches the light on its upper half.
    collar = ellipse(px, py, 16.0, 22.0, 6.4, 1.4)
    if py < 22.0:
        out.append((hexcolour("#fff3c4"), 0.55 * cover(collar)))

    d = ball(px, py)
    out.append((OUTLINE_BALL, cover(d - outline)))
    cx, cy, r = BALL
    focal = length(px - (cx - 4.2), py - (cy - 4.6)) / (r * 1.55)
    out.append((ramp(GLASS, focal), cover(d)))
    # Light coming back through the glass along the lower right edge, so the
    # ball keeps its round edge on a dark panel too.
    facing = ((px - cx) * 0.6 + (py - cy) * 0.8) / r
    band = min(1.0, max(0.0, 1.0 - abs(d + 1.4 * outline + 0.9) / 1.3))
    out.append((RIM_LIGHT, 0.75 * band * max(0.0, facing) * cover(d)))

    # The 9 glows inside the ball.
    d9 = nine(px, py)
    glow = min(1.0, max(0.0, 1.0 - max(0.0, d9) / 3.2))
    out.append((GLOW, 0.5 * glow * glow * cover(d + outline)))
    out.append((NINE_EDGE, 0.7 * cover(d9 - 0.55 * outline)))
    t = (py - (NINE_LOOP[1] - NINE_LOOP[2])) / 10.0
    out.append((mix(NINE_TOP, NINE_BOTTOM, min(1.0, max(0.0, t))), cover(d9)))

    # The window's reflection, top left, and a glint at the lower right.
    ux, uy = px - 10.3, py - 7.2
    rx = ux * 0.819152 - uy * 0.573576  # turned 35 degrees
    ry = ux * 0.573576 + uy * 0.819152
    spot = (length(rx / 3.6, ry / 2.0) - 1.0) * 2.0
    out.append((WHITE, 0.8 * min(1.0, max(0.0, 0.5 - spot / 1.4))))
    glint = circle(px, py, 21.6, 19.4, 0.9)
    out.append((WHITE, 0.7 * cover(glint)))
    return out


def render(size):
    """RGBA bytes, row by row, of the design drawn at size by size pixels."""
    scale = size / 32.0
    pixel = 1.0 / scale
    outline_px = {32: 1.0, 64: 1.7, 128: 2.8}.get(size, 1.0 + (scale - 1.0) * 0.6)
    outline = outline_px / scale
    data = bytearray()
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) * pixel, (y + 0.5) * pixel
            # Premultiplied "over", back to front.
            r = g = b = a = 0.0
            for colour, alpha in layers(px, py, pixel, outline):
                if alpha <= 0.0:
                    continue
                r = colour[0] * alpha + r * (1.0 - alpha)
                g = colour[1] * alpha + g * (1.0 - alpha)
                b = colour[2] * alpha + b * (1.0 - alpha)
                a = alpha + a * (1.0 - alpha)
            if a <= 0.0:
                data += b"\0\0\0\0"
            else:
                data += bytes(
                    (round(255 * r / a), round(255 * g / a), round(255 * b / a), round(255 * a))
                )
    return bytes(data)


# ---- at most 256 colours ------------------------------------------------------


def quantise(rgba, limit=256):
    """Median cut over the colours used; fully transparent pixels share index 0.

    Returns the palette [(r, g, b, a), ...] and one index per pixel."""
    pixels = [tuple(rgba[i : i + 4]) for i in range(0, len(rgba), 4)]
    counts = {}
    for p in pixels:
        if p[3] == 0:
            continue
        counts[p] = counts.get(p, 0) + 1
    boxes = [sorted(counts)]
    while len(boxes) < limit - 1:
        # Split the box whose widest channel is widest, at its weighted median.
        best, channel, width = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for c in range(4):
                lo = min(p[c] for p in box)
                hi = max(p[c] for p in box)
                if hi - lo > width:
                    best, channel, width = i, c, hi - lo
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda p: (p[channel], p))
        total = sum(counts[p] for p in box)
        run, cut = 0, 1
        for j, p in enumerate(box[:-1]):
            run += counts[p]
            cut = j + 1
            if run * 2 >= total:
                break
        boxes += [box[:cut], box[cut:]]
    palette = [(0, 0, 0, 0)]
    index_of = {}
    for box in sorted(boxes):
        total = sum(counts[p] for p in box)
        mean = tuple(round(sum(p[c] * counts[p] for p in box) / total) for c in range(4))
        for p in box:
            index_of[p] = len(palette)
        palette.append(mean)
    indices = bytes(0 if p[3] == 0 else index_of[p] for p in pixels)
    return palette, indices


def flatten(palette, indices):
    return b"".join(bytes(palette[i]) for i in indices)


# ---- PNG ---------------------------------------------------------------------


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(size, colour_type, rows, extra=b""):
    header = struct.pack(">IIBBBBB", size, size, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + extra
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def encode(size, rgba):
    if size == 32:
        palette, indices = quantise(rgba)
        extra = chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette))
        extra += chunk(b"tRNS", bytes(c[3] for c in palette))
        rows = [indices[y * size : (y + 1) * size] for y in range(size)]
        return png(size, 3, rows, extra)
    rows = [rgba[y * size * 4 : (y + 1) * size * 4] for y in range(size)]
    return png(size, 6, rows)


def decode(data):
    """RGBA bytes of a PNG of the kinds written above (any row filters)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette, alpha = 8, b"", None, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour_type not in (3, 6) or body[12] != 0:
                raise ValueError("unexpected PNG kind")
        elif kind == b"PLTE":
            palette = [body[i : i + 3] for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp = 1 if colour_type == 3 else 4
    stride = width * bpp
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[i] = (row[i] + pred) & 255
        previous = row
        if colour_type == 6:
            out += row
        else:
            for i in row:
                out += palette[i] + bytes((alpha[i] if i < len(alpha) else 255,))
    return bytes(out), colour_type, len(palette or ())


# ---- the pixels the program compiles in -------------------------------------

PIXEL_SIZES = (32, 64)


HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "iconpixels.h")


def pixels_text():
    """The PNGs' pixels as 32-bit 0xAARRGGBB words, row by row (QImage's ARGB32)."""
    text = ["// Made by ui/icons/drawicon.py --pixels from the icon PNGs; do not edit.", "#pragma once", ""]
    for size in PIXEL_SIZES:
        with open(file_name(size), "rb") as f:
            rgba = decode(f.read())[0]
        words = ["0x%02x%02x%02x%02xu" % (rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2]) for i in range(0, len(rgba), 4)]
        text.append("inline constexpr unsigned int IconPixels%d[%d * %d] = {" % (size, size, size))
        text += ["    " + ", ".join(words[i : i + 8]) + "," for i in range(0, len(words), 8)]
        text += ["};", ""]
    return "\n".join(text)


def pixels_header(out):
    with open(out, "w") as f:
        f.write(pixels_text())
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--pixels":
        return pixels_header(argv[2])
    check = "--check" in argv[1:]
    failed = False
    for size in SIZES:
        rgba = render(size)
        wanted = encode(size, rgba)
        if not check:
            with open(file_name(size), "wb") as f:
                f.write(wanted)
            print(file_name(size))
            continue
        try:
            with open(file_name(size), "rb") as f:
                have, colour_type, colours = decode(f.read())
        except (OSError, ValueError, zlib.error) as error:
            print("%s: %s" % (file_name(size), error))
            failed = True
            continue
        if have != decode(wanted)[0]:
            print("%s: differs from what drawicon.py draws; run it and commit the result" % file_name(size))
            failed = True
        if size == 32 and (colour_type != 3 or colours > 256):
            print("%s: must be a palette PNG of at most 256 colours" % file_name(size))
            failed = True
    if check:
        try:
            with open(HEADER) as f:
                stale = f.read() != pixels_text()
        except OSError:
            stale = True
        if stale:
            print("%s: differs from the PNGs' pixels; run drawicon.py and commit the result" % HEADER)
            failed = True
    else:
        pixels_header(HEADER)
        print(HEADER)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
