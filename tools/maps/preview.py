"""Minimap pictures for the map chooser. Digits are drawn from a built-in bitmap so
the output does not depend on the fonts of the machine that runs the generator."""


import numpy as np
from PIL import Image, ImageDraw

from .terrain import CLIFF, GRASS, SAND, WATER

SIZE = 256
DETAIL = 8  # pixels per cell before the picture is scaled down

GRASS_RGB = [(96, 160, 72), (88, 150, 66), (106, 170, 80)]
SAND_RGB = (222, 204, 146)
WATER_RGB = (62, 126, 196)
DEEP_RGB = (48, 104, 176)
CLIFF_TOP_RGB = (150, 132, 110)
CLIFF_FACE_RGB = (98, 84, 70)
TREE_RGB = (24, 74, 34)
SHEEP_RGB = (248, 248, 240)
GOLD_RGB = (246, 202, 40)
SIDE_RGB = {"Blue": (52, 104, 232), "Red": (220, 52, 48), "Yellow": (232, 196, 24),
            "Purple": (150, 70, 200)}
START_SIDES = ["Blue", "Red", "Yellow", "Purple"]

DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
}


def _terrain_image(data):
    h, w = data.height, data.width
    t = data.terrain
    rgb = np.zeros((h, w, 3), dtype=np.uint8)
    for i, c in enumerate(GRASS_RGB):
        rgb[(t == GRASS) & (data.variant == i)] = c
    rgb[t == SAND] = SAND_RGB
    water = t == WATER
    shore = np.zeros_like(water)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            shore |= ~np.roll(np.roll(water, dy, axis=0), dx, axis=1)
    rgb[water] = WATER_RGB
    rgb[water & ~shore] = DEEP_RGB
    cliff = t == CLIFF
    below = np.zeros_like(cliff)
    below[1:, :] = cliff[:-1, :]
    rgb[cliff & below] = CLIFF_TOP_RGB
    rgb[cliff & ~below] = CLIFF_FACE_RGB
    img = Image.fromarray(rgb[::-1, :, :], "RGB")  # top row first
    img = img.resize((w * DETAIL, h * DETAIL), Image.NEAREST)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def _digit(draw, ch, cx, cy, scale, colour):
    rows = DIGITS[ch]
    x0 = cx - 1.5 * scale
    y0 = cy - 2.5 * scale
    for r, line in enumerate(rows):
        for c, bit in enumerate(line):
            if bit == "1":
                draw.rectangle([x0 + c * scale, y0 + r * scale,
                                x0 + (c + 1) * scale - 1, y0 + (r + 1) * scale - 1], fill=colour)


def render(data, path):
    img = _terrain_image(data)
    draw = ImageDraw.Draw(img)
    s = SIZE / data.width

    def px(wx, wy):
        return wx * s, (data.height - wy) * s

    r = max(1.2, 0.62 * s)
    for x, y in data.trees:
        cx, cy = px(x + 0.5, y + 0.5)
        draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=TREE_RGB)
    for x, y in data.sheep:
        cx, cy = px(x, y)
        draw.ellipse([cx - 1.2, cy - 1.2, cx + 1.2, cy + 1.2], fill=SHEEP_RGB)
    g = max(3.0, 1.6 * s)
    for x, y in data.mines:
        cx, cy = px(x, y)
        draw.rectangle([cx - g, cy - g, cx + g, cy + g], fill=GOLD_RGB, outline=(90, 70, 10))
    for kind, side, x, y in data.buildings:
        cx, cy = px(x, y)
        b = max(6.0, 2.0 * s)
        draw.rectangle([cx - b, cy - b, cx + b, cy + b], fill=SIDE_RGB[side],
                       outline=(255, 255, 255))
    for kind, side, x, y in data.units:
        cx, cy = px(x, y)
        draw.ellipse([cx - 1.6, cy - 1.6, cx + 1.6, cy + 1.6], fill=SIDE_RGB[side],
                     outline=(255, 255, 255))
    for i, (x, y) in enumerate(data.starts):
        cx, cy = px(x, y)
        rad = 8
        draw.ellipse([cx - rad, cy - rad, cx + rad, cy + rad], fill=SIDE_RGB[START_SIDES[i]],
                     outline=(255, 255, 255), width=2)
        _digit(draw, str(i + 1), cx, cy, 2, (255, 255, 255))
    img.save(path, optimize=True)
