"""HUD and menu pieces: bars, panels, buttons, form widgets, icons and portraits.

Frames meant for 9-slice scaling carry "border": [left, top, right, bottom] in atlas pixels.
"""

import numpy as np
from PIL import Image

from . import buildings, effects, gear, units
from .atlas import Atlas
from .palette import C, RAMPS, palette_rgba
from .raster import Layer, upscale

R = RAMPS
PAL = palette_rgba("blue")


def rgba(L):
    return upscale(PAL[L.idx], 2)


def box(w, h):
    """Layer with the origin at the bottom-left corner."""
    return Layer(w, h, 0, h)


def frame_box(L, x0, y0, x1, y1, fill, rim, hi=None, lo=None, r=2):
    """Rounded, outlined box: outline, rim, fill, a light top edge and a dark bottom edge."""
    m = L.box_mask(x0, y0, x1, y1)
    for cx, cy in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
        for dx in range(r):
            for dy in range(r - dx):
                xx = cx + (dx if cx == x0 else -dx)
                yy = cy + (dy if cy == y0 else -dy)
                m &= ~L.box_mask(xx, yy, xx + 1, yy + 1)
    L.idx[m] = C["outline"]
    inner = m & L.box_mask(x0 + 1, y0 + 1, x1 - 1, y1 - 1)
    L.idx[inner] = rim
    core = inner & L.box_mask(x0 + 2, y0 + 2, x1 - 2, y1 - 2)
    L.idx[core] = fill
    if hi is not None:
        L.idx[inner & L.box_mask(x0 + 2, y1 - 3, x1 - 2, y1 - 2)] = hi
    if lo is not None:
        L.idx[inner & L.box_mask(x0 + 2, y0 + 2, x1 - 2, y0 + 3)] = lo


def healthbar_back():
    L = box(32, 6)
    frame_box(L, 0, 0, 32, 6, C["char0"], C["char1"], r=1)
    return L


def healthbar_fill():
    L = box(30, 4)
    L.idx[:, :] = C["white"]
    L.idx[-1, :] = C["cloth2"]  # slight lower shade survives tinting
    return L


def level_badge():
    L = Layer(12, 14, 6, 14)
    s = L.blank()
    s.poly([(-5.5, 12.5), (5.5, 12.5), (5.5, 5), (0, 0.5), (-5.5, 5)], R["gold"], shade=False)
    s.poly([(-4.0, 11.0), (4.0, 11.0), (4.0, 5.5), (0, 2.3), (-4.0, 5.5)], R["darkcloth"][0:1], shade=False)
    s.rect(-4, 10, 4, 11, R["gold"][3:4])
    L.paste(s)
    return L


def panel():
    """Parchment in a wooden frame; the 8 art-pixel frame is the 9-slice border."""
    n = 48
    L = box(n, n)
    frame_box(L, 0, 0, n, n, C["wood1"], C["wood1"], r=3)
    wood = L.box_mask(1, 1, n - 1, n - 1) & (L.idx != C["outline"])
    # planks: light top and left edges, dark bottom and right edges
    L.idx[wood & L.box_mask(1, n - 3, n - 1, n - 1)] = C["wood2"]
    L.idx[wood & L.box_mask(1, 1, 3, n - 1)] = C["wood2"]
    L.idx[wood & L.box_mask(1, 1, n - 1, 3)] = C["wood0"]
    L.idx[wood & L.box_mask(n - 3, 1, n - 1, n - 1)] = C["wood0"]
    L.idx[L.box_mask(2, n - 2, n - 2, n - 1) & wood] = C["wood3"]
    # grain flecks that survive stretching of the edge slices
    for k in range(10, n - 10, 7):
        L.idx[L.box_mask(k, n - 5, k + 3, n - 4)] = C["wood0"]
        L.idx[L.box_mask(k + 2, 4, k + 5, 5)] = C["wood0"]
    L.idx[L.box_mask(6, 6, n - 6, n - 6)] = C["outline"]
    L.idx[L.box_mask(7, 7, n - 7, n - 7)] = C["robe3"]
    L.idx[L.box_mask(7, n - 8, n - 7, n - 7)] = C["cloth2"]
    L.idx[L.box_mask(7, 7, n - 7, 8)] = C["robe2"]
    for x, y in ((3, 3), (n - 4, 3), (3, n - 4), (n - 4, n - 4)):
        L.idx[L.box_mask(x, y, x + 1, y + 1)] = C["gold2"]
    return L


def button(pressed=False):
    L = box(48, 16)
    if pressed:
        frame_box(L, 0, 0, 48, 15, C["wood1"], C["wood0"], hi=None, lo=C["wood1"], r=2)
    else:
        frame_box(L, 0, 0, 48, 16, C["wood2"], C["wood1"], hi=C["wood3"], lo=C["wood0"], r=2)
    return L


def slider_back():
    L = box(48, 6)
    frame_box(L, 0, 0, 48, 6, C["char1"], C["wood0"], r=1)
    return L


def slider_fill():
    L = box(46, 4)
    L.idx[:, :] = C["gold2"]
    L.idx[0, :] = C["gold3"]
    L.idx[-1, :] = C["gold1"]
    return L


def slider_knob():
    L = Layer(10, 12, 5, 12)
    k = L.blank()
    k.rect(-4, 1, 4, 11, R["wood"], shade=True)
    k.rect(-1, 3, 1, 9, R["wood"][0:1])
    L.paste(k)
    return L


def dropdown(item=False):
    if item:
        L = box(48, 12)
        frame_box(L, 0, 0, 48, 12, C["robe3"], C["robe2"], r=1)
        return L
    L = box(48, 14)
    frame_box(L, 0, 0, 48, 14, C["robe3"], C["wood1"], hi=C["cloth2"], r=2)
    a = L.blank()
    a.poly([(36, 9), (44, 9), (40, 4.5)], R["wood"][0:1], shade=False)
    L.idx[a.idx != 0] = a.idx[a.idx != 0]
    L.idx[L.box_mask(33, 3, 34, 11)] = C["wood1"]
    return L


def checkbox(on):
    L = box(12, 12)
    frame_box(L, 0, 0, 12, 12, C["robe3"], C["wood1"], hi=C["cloth2"], r=1)
    if on:
        c = L.blank()
        c.polyline([(2.5, 6.5), (4.5, 3.5), (9.5, 9.5)], C["heal1"])
        c.polyline([(3.0, 5.5), (4.5, 2.5), (9.0, 8.0)], C["heal0"])
        c.polyline([(2.5, 7.0), (4.8, 4.2), (9.5, 10.0)], C["heal1"])
        L.idx[c.idx != 0] = c.idx[c.idx != 0]
    return L


# -- icons ------------------------------------------------------------------------------------

def icon_layer():
    return Layer(24, 24, 12, 12)


def icon_pause():
    L = icon_layer()
    s = L.blank()
    s.rect(-6, -7, -2, 7, R["cloth"], shade=True)
    s.rect(2, -7, 6, 7, R["cloth"], shade=True)
    L.paste(s)
    return L


def icon_select_rect():
    L = icon_layer()
    s = L.blank()
    for i in range(-9, 9, 3):
        s.rect(i, 7, i + 2, 8, C["cloth2"])
        s.rect(i, -8, i + 2, -7, C["cloth2"])
        s.rect(-9, i, -8, i + 2, C["cloth2"])
        s.rect(8, i, 9, i + 2, C["cloth2"])
    L.paste(s)
    cur = L.blank()
    cur.poly([(1, 1), (1, -10), (4, -7), (6, -11), (8, -10), (6, -6), (10, -6)], R["cloth"], shade=False)
    L.paste(cur)
    return L


def _mini_head(L, x, y, r=3.2):
    h = L.blank()
    h.ellipse(x, y + 3.5, r, r, R["cloth"], lo=-0.8)
    h.ellipse(x, y - 2.5, r + 1.3, 2.8, R["cloth"], lo=-0.8, clip=h.Y < y - 0.5)
    L.paste(h)


def icon_select_all():
    L = icon_layer()
    for x, y in ((-6, -1), (6, -1), (0, -4)):
        _mini_head(L, x, y)
    return L


def icon_workers():
    L = icon_layer()
    _mini_head(L, -2, -3, r=3.6)
    a = L.blank()
    gear.axe(a, (3, -8), 70, length=13)
    L.paste(a)
    return L


def icon_home():
    L = icon_layer()
    s = L.blank()
    s.rect(-7, -8, 7, 2, R["cloth"], shade=True)
    s.rect(-2, -8, 2, -2, R["wood"][0:1])
    L.paste(s)
    r = L.blank()
    r.poly([(-10, 1), (10, 1), (0, 10)], R["team"], shade=False)
    L.paste(r)
    return L


def icon_cancel():
    L = icon_layer()
    s = L.blank()
    s.capsule((-7, -7), (7, 7), 1.8, R["meat"])
    s.capsule((-7, 7), (7, -7), 1.8, R["meat"])
    L.paste(s)
    return L


# -- the black screen: plain black at rising opacity, for the fade clips -----------------------

FADE_STEPS = 6


def fade_frame(k):
    img = np.zeros((8, 8, 4), dtype=np.uint8)
    img[:, :, 3] = round(255 * k / (FADE_STEPS - 1))
    return img


def add_fade(atlas):
    names = [atlas.add("fade_%d" % k, fade_frame(k), (0.5, 0.5)) for k in range(FADE_STEPS)]
    atlas.clip("fade_clear", names[:1], 12, False)
    atlas.clip("fade_black", names[-1:], 12, False)
    atlas.clip("fade_in", names, 12, False)
    atlas.clip("fade_out", names[::-1], 12, False)


def task_icon(kind):
    L = Layer(16, 16, 8, 8)
    s = L.blank()
    if kind == "none":
        for (x, y, k) in ((-4, -3, 4), (1, 1, 3), (4, 4, 2)):
            s.polyline([(x, y + k), (x + k, y + k), (x, y), (x + k, y)], C["cloth2"])
    elif kind == "build":
        gear.hammer(s, (-4, -5), 50, length=9)
    elif kind == "chop":
        gear.axe(s, (-4, -5), 60, length=9)
    elif kind == "kill":
        gear.dagger(s, (-4, -4), 45, blade=9)
    elif kind == "mine":
        s.capsule((-5, -5), (4, 4), 0.8, R["wood"])
        s.poly([(0, 7), (7, 0), (5, 6)], R["steel"], flat=True)
        s.capsule((-1, 6), (6, -1), 1.1, R["steel"])
    elif kind == "transport":
        gear.sack(s, (0, -1), r=5.0)
    L.paste(s)
    return L


# -- portraits ----------------------------------------------------------------------------------

def _portrait_frame(content_rgba, bg):
    """64 x 64: wooden frame, coloured backdrop, the picture centred and clipped inside."""
    n = 32
    L = box(n, n)
    frame_box(L, 0, 0, n, n, bg, C["wood1"], hi=C["wood2"], lo=C["wood0"], r=2)
    base = PAL[L.idx].copy()
    h, w = content_rgba.shape[:2]
    x0, y0 = (n - w) // 2, n - 3 - h
    inner = np.zeros((n, n), bool)
    inner[3:n - 3, 3:n - 3] = True
    for yy in range(h):
        for xx in range(w):
            X, Y = x0 + xx, y0 + yy
            if 0 <= X < n and 0 <= Y < n and inner[Y, X] and content_rgba[yy, xx, 3] > 0:
                base[Y, X] = content_rgba[yy, xx]
    return upscale(base, 2)


def unit_portrait(t):
    clips = units.unit_clips(t)
    f = clips["idle"].frames[0]
    img = PAL[f.idx]
    ys, xs = (f.idx != 0).nonzero()
    top = ys.min()
    cx = int(round(f.ox + 1))
    size = 28
    y0 = max(0, top - 1)
    x0 = max(0, cx - size // 2)
    crop = img[y0:y0 + size, x0:x0 + size]
    return _portrait_frame(crop, C["crystal1"] if t.name != "sheep" else C["grass2"])


def building_portrait(name):
    L = buildings.BUILDERS[name]() if name in buildings.BUILDERS else buildings.gold_mine()
    img = PAL[L.idx]
    ys, xs = (L.idx != 0).nonzero()
    img = img[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    h, w = img.shape[:2]
    k = 26.0 / max(h, w)
    nw, nh = max(1, int(round(w * k))), max(1, int(round(h * k)))
    small = np.asarray(Image.fromarray(img, "RGBA").resize((nw, nh), Image.LANCZOS)).copy()
    small[..., 3] = np.where(small[..., 3] > 110, 255, 0)  # hard edges, no halo
    return _portrait_frame(small, C["crystal1"])


def build():
    atlas = Atlas("ui")
    full = lambda L: (0.5, 0.5)
    items = [
        ("healthbar_back", healthbar_back(), {"border": [4, 4, 4, 4]}),
        ("healthbar_fill", healthbar_fill(), {"border": [2, 2, 2, 2]}),
        ("level_badge", level_badge(), {}),
        ("panel", panel(), {"border": [16, 16, 16, 16]}),
        ("button", button(False), {"border": [8, 8, 8, 8]}),
        ("button_pressed", button(True), {"border": [8, 8, 8, 8]}),
        ("slider_back", slider_back(), {"border": [4, 4, 4, 4]}),
        ("slider_fill", slider_fill(), {"border": [2, 2, 2, 2]}),
        ("slider_knob", slider_knob(), {}),
        ("dropdown", dropdown(False), {"border": [8, 8, 30, 8]}),
        ("dropdown_item", dropdown(True), {"border": [6, 6, 6, 6]}),
        ("checkbox_off", checkbox(False), {}),
        ("checkbox_on", checkbox(True), {}),
        ("icon_pause", icon_pause(), {}),
        ("icon_select_rect", icon_select_rect(), {}),
        ("icon_select_all", icon_select_all(), {}),
        ("icon_workers", icon_workers(), {}),
        ("icon_home", icon_home(), {}),
        ("icon_cancel", icon_cancel(), {}),
    ]
    for kind in ("none", "build", "chop", "kill", "mine", "transport"):
        items.append(("icon_task_" + kind, task_icon(kind), {}))
    for name, L, extra in items:
        atlas.add(name, rgba(L), full(L), **extra)
    for t in units.ALL:
        atlas.add("portrait_" + t.name, unit_portrait(t), (0.5, 0.5))
    for name in ("castle", "barracks", "goblin_barrack", "tower", "archery", "gold_mine"):
        atlas.add("portrait_" + name, building_portrait(name), (0.5, 0.5))
    # resource icons again, so the HUD needs only this atlas
    for kind in ("wood", "meat", "gold", "crystal", "army"):
        atlas.add("icon_" + kind, rgba(effects.icon(kind)), (0.5, 0.5))
    add_fade(atlas)
    return atlas
