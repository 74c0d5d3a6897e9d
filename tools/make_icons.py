#!/usr/bin/env python3
"""Draws the plugin's three 16x16 icons (32 bits per pixel with alpha) into plugin/icons/."""
import os
import struct

SIZE = 16
CLEAR = (0, 0, 0, 0)


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = img[y][x1] = colour


def window(img, x0, y0, x1, y1, border, title, body):
    rect(img, x0, y0, x1, y1, body)
    rect(img, x0, y0, x1, y0 + 2, title)
    frame(img, x0, y0, x1, y1, border)


def stay_on_top():
    """A window standing above another one."""
    img = canvas()
    window(img, 0, 5, 10, 15, (90, 90, 90, 255), (150, 150, 150, 255), (225, 225, 225, 255))
    window(img, 5, 0, 15, 10, (20, 60, 140, 255), (40, 110, 220, 255), (250, 250, 255, 255))
    return img


def transparency():
    """A window whose lower half is see-through."""
    img = canvas()
    window(img, 1, 2, 14, 13, (20, 100, 60, 255), (40, 170, 100, 255), (235, 250, 240, 255))
    for y in range(8, 14):
        for x in range(1, 15):
            r, g, b, _ = img[y][x]
            img[y][x] = (r, g, b, 90)
    return img


def about():
    """A blue disc with a white letter i."""
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.6 ** 2:
                img[y][x] = (30, 100, 200, 255)
    white = (255, 255, 255, 255)
    rect(img, 7, 3, 8, 4, white)
    rect(img, 7, 6, 8, 12, white)
    rect(img, 6, 6, 6, 6, white)
    rect(img, 6, 12, 9, 12, white)
    return img


def ico_bytes(img):
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        for x in range(SIZE):
            r, g, b, a = img[y][x]
            pixels += bytes((b, g, r, a))
    mask_row = 4  # 16 bits of AND mask padded to 32
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if img[y][x][3] == 0:
                bits |= 1 << (15 - x)
        mask += struct.pack('>H', bits) + b'\0\0'
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + bytes(mask)
    assert len(mask) == mask_row * SIZE
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'plugin', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, draw in (('stay_on_top', stay_on_top), ('transparency', transparency), ('about', about)):
        with open(os.path.join(out, name + '.ico'), 'wb') as f:
            f.write(ico_bytes(draw()))


if __name__ == '__main__':
    main()
