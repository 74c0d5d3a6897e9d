#!/usr/bin/env python3
"""Draws the plugin's three icons into plugin/icons/: each a single 16x16 image, 32 bits per pixel with alpha.

    about.ico        (200)  a white "i" on a blue disc
    stay_on_top.ico  (201)  a window standing above another one, with an arrow pointing up
    transparency.ico (202)  a window whose right half is see-through

Run it again after changing a picture; the build takes the .ico files as they are committed.
With --preview DIR it also writes each picture as a magnified .ppm on a checkerboard, for looking at.
"""
import os
import struct
import sys

SIZE = 16
SUBSAMPLES = 4  # per pixel and axis, for smooth round edges


# Pixels hold colour in 0..255 and coverage (alpha) in 0..1 until they are written out.
def canvas():
    return [[(0.0, 0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]


def paint(img, inside, colour):
    """Lays colour (r, g, b, a in 0..255) over every pixel, weighted by how much of it `inside` covers."""
    r, g, b, a = colour
    for y in range(SIZE):
        for x in range(SIZE):
            hits = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    if inside(x + (sx + 0.5) / SUBSAMPLES, y + (sy + 0.5) / SUBSAMPLES):
                        hits += 1
            if not hits:
                continue
            top = a / 255.0 * hits / SUBSAMPLES ** 2
            br, bg, bb, ba = img[y][x]
            out = top + ba * (1 - top)
            if out == 0:
                continue
            mix = lambda t, s: (t * top + s * ba * (1 - top)) / out
            img[y][x] = (mix(r, br), mix(g, bg), mix(b, bb), out)


def box(x0, y0, x1, y1):
    """Pixels x0..x1, y0..y1 inclusive."""
    return lambda x, y: x0 <= x < x1 + 1 and y0 <= y < y1 + 1


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def window(img, x0, y0, x1, y1, border, title, body, alpha=255):
    """A window: a one-pixel frame, a title bar two pixels high, a light client area."""
    paint(img, box(x0, y0, x1, y1), border[:3] + (alpha,))
    paint(img, box(x0 + 1, y0 + 1, x1 - 1, y0 + 2), title[:3] + (alpha,))
    paint(img, box(x0 + 1, y0 + 3, x1 - 1, y1 - 1), body[:3] + (alpha,))


def about():
    img = canvas()
    paint(img, disc(8, 8, 7.5), (24, 92, 196, 255))
    white = (255, 255, 255, 255)
    paint(img, box(7, 3, 8, 4), white)    # the dot
    paint(img, box(7, 6, 8, 11), white)   # the stem
    paint(img, box(6, 6, 6, 6), white)    # its serif
    paint(img, box(6, 12, 9, 12), white)  # its foot
    return img


def stay_on_top():
    img = canvas()
    # The window behind: grey, lower left.
    window(img, 0, 4, 9, 15, (96, 96, 96, 255), (160, 160, 160, 255), (228, 228, 228, 255))
    # A clear pixel around the front window keeps the two apart.
    for y in range(0, 12):
        for x in range(4, SIZE):
            img[y][x] = (0.0, 0.0, 0.0, 0.0)
    # The window in front: blue, upper right, above the other.
    window(img, 5, 0, 15, 10, (16, 56, 132, 255), (40, 112, 224, 255), (250, 250, 255, 255))
    # An arrow pointing up in its client area.
    orange = (232, 112, 0, 255)
    for row, (x0, x1) in enumerate(((9, 10), (8, 11), (7, 12))):
        paint(img, box(x0, 4 + row, x1, 4 + row), orange)
    paint(img, box(9, 7, 10, 9), orange)
    return img


def transparency():
    img = canvas()
    border, title, body = (20, 104, 64, 255), (40, 168, 100, 255), (236, 250, 242, 255)
    # Left half solid, right half mostly clear; the frame stays visible on both.
    window(img, 1, 1, 14, 14, border, title, body)
    for y in range(SIZE):
        for x in range(8, SIZE):
            r, g, b, a = img[y][x]
            edge = y in (1, 14) or x == 14
            img[y][x] = (r, g, b, a * (0.55 if edge else 0.3))
    return img


def ico_bytes(img):
    """An icon file holding one 16x16 image: 32-bit BGRA rows bottom-up, then the AND mask."""
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            r, g, b, a = (int(round(v)) for v in img[y][x][:3] + (img[y][x][3] * 255,))
            if a == 0:
                r = g = b = 0
                bits |= 1 << (15 - x)
            pixels += bytes((b, g, r, a))
        mask += struct.pack('>H', bits) + b'\0\0'  # each mask row padded to 32 bits
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def write_preview(img, path, scale=16):
    """The picture over a grey checkerboard, so that the clear parts show."""
    rows = []
    for y in range(SIZE * scale):
        row = bytearray()
        for x in range(SIZE * scale):
            r, g, b, a = img[y // scale][x // scale]
            back = 200 if ((x // 8) + (y // 8)) % 2 else 150
            t = a
            row += bytes(int(round(c * t + back * (1 - t))) for c in (r, g, b))
        rows.append(bytes(row))
    with open(path, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (SIZE * scale, SIZE * scale) + b''.join(rows))


PICTURES = (('about', about), ('stay_on_top', stay_on_top), ('transparency', transparency))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'plugin', 'icons')
    os.makedirs(out, exist_ok=True)
    preview = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == '--preview' else None
    for name, draw in PICTURES:
        img = draw()
        with open(os.path.join(out, name + '.ico'), 'wb') as f:
            f.write(ico_bytes(img))
        if preview:
            os.makedirs(preview, exist_ok=True)
            write_preview(img, os.path.join(preview, name + '.ppm'))


if __name__ == '__main__':
    main()
