"""Trees: a round leafy tree ("tree_*") and a pine ("tree2_*"); sway, shake, fall and stump."""

import math

import numpy as np

from .atlas import Atlas
from .palette import C, RAMPS, palette_rgba
from .raster import Layer, upscale

R = RAMPS
SIZE, ANCHOR = (48, 64), (24, 58)
FALL_SIZE, FALL_ANCHOR = (96, 64), (32, 58)  # the falling tree needs room to the right


def _trunk(L, lean, h=15.0, w=2.2):
    L.capsule((0, 1.5), (lean * 0.5, h), w, R["bark"])
    # roots
    L.poly([(-4.5, 0), (-1.5, 3.5), (1.5, 3.5), (4.5, 0), (1.0, 1.0), (-1.0, 1.0)], R["bark"], flat=True)
    L.line((-0.5, 3), (-0.5 + lean * 0.3, h - 2), C["bark0"])


def _canopy_round(L, sway, rustle=0, seed=5):
    rng = np.random.default_rng(seed)
    blobs = [(-8, 22, 7.5), (8, 22, 7.5), (0, 20, 8.5), (-5, 30, 8.0), (5, 30, 8.0), (0, 36, 6.5),
             (-10, 28, 5.5), (10, 28, 5.5)]
    under = L.blank()
    for bx, by, r in blobs:
        k = (by - 18) / 20.0  # higher blobs sway more
        under.ellipse(bx + sway * k, by, r, r * 0.9, R["leaf"][0:2], shade=True, lo=0.0)
    L.paste(under)
    top = L.blank()
    for bx, by, r in blobs:
        k = (by - 18) / 20.0
        top.ellipse(bx + sway * k - 0.8, by + 1.2, r - 1.2, r * 0.9 - 1.2, R["leaf"], lo=-0.6, mid_hi=0.25, hi=0.62)
    m = top.idx != 0
    L.idx[m] = top.idx[m]
    # leaf texture: little dark crescents and light flecks
    for _ in range(26):
        x = rng.uniform(-14, 14)
        y = rng.uniform(17, 40)
        if (x / 15) ** 2 + ((y - 28) / 12) ** 2 > 0.9:
            continue
        k = (y - 18) / 20.0
        xx = x + sway * k + rustle * rng.choice([-1, 1])
        col = C["leaf3"] if y > 29 and x < 4 else C["leaf0"]
        L.px(xx, y, col)
        L.px(xx + 1, y, col)
    # a few red fruit for charm
    for fx, fy in ((-6, 24), (7, 27), (2, 33)):
        k = (fy - 18) / 20.0
        L.px(fx + sway * k, fy, C["meat1"])


def _canopy_pine(L, sway):
    tiers = [(12, 15.0, 13), (21, 12.0, 12), (30, 9.0, 11), (38, 5.5, 9)]
    for i, (y0, hw, h) in enumerate(tiers):
        k = i / 3
        s = sway * k
        t = L.blank()
        t.poly([(-hw + s * 0.6, y0), (hw + s * 0.6, y0), (s, y0 + h)], R["pine"], lo=-0.2, mid_hi=0.35)
        # drooping lower edge
        for x in range(int(-hw), int(hw) + 1, 3):
            t.ellipse(x + s * 0.6, y0 + 0.3, 1.6, 1.1, R["pine"][0:2], shade=False)
        L.paste(t)
        L.line((-hw * 0.45 + s * 0.6, y0 + 3.0), (s * 0.8 - 1, y0 + h - 3), C["pine3"])


def tree(shape, sway=0.0, rustle=0):
    L = Layer(*SIZE, *ANCHOR)
    tr = L.blank()
    if shape == 1:
        _trunk(tr, sway, h=16.0)
        L.paste(tr)
        c = L.blank()
        _canopy_round(c, sway, rustle)
        L.paste(c)
    else:
        _trunk(tr, sway, h=12.0, w=1.9)
        L.paste(tr)
        c = L.blank()
        _canopy_pine(c, sway)
        L.paste(c)
    return L


def stump(shape):
    L = Layer(*SIZE, *ANCHOR)
    s = L.blank()
    w = 3.0 if shape == 1 else 2.6
    s.poly([(-5.5, 0), (-w, 2.5), (-w, 5.0), (w, 5.0), (w, 2.5), (5.5, 0), (1.0, 1.0), (-1.0, 1.0)], R["bark"],
           flat=True)
    s.rect(-w, 1.5, w, 5.0, R["bark"], shade=True)
    s.ellipse(0, 5.2, w, 1.4, R["wood"][2:4], shade=False)
    s.ellipse(0, 5.2, w - 1.4, 0.7, R["wood"][1:2], shade=False)
    s.px(0, 5.2, C["wood2"])
    L.paste(s)
    return L


def falling(shape, ang):
    """The tree toppling to the right by `ang` degrees; the stump stays."""
    big = Layer(96, 96, 48, 70)
    t = tree(shape)
    big.idx[70 - ANCHOR[1]:70 - ANCHOR[1] + SIZE[1], 48 - ANCHOR[0]:48 - ANCHOR[0] + SIZE[0]] = t.idx
    cut = big.Y > 4.5
    top = big.blank()
    top.idx[cut] = big.idx[cut]
    top = top.rotated(-ang, 0.0, 5.0)
    ys = (top.idx != 0).nonzero()[0]
    if len(ys):
        low = top.oy - 1 - ys.max()  # local y of the lowest pixel
        if low < -2:
            top = top.shifted(0, -2 - low)  # the crown comes to rest on the ground, not under it
    out = big.blank()
    st = stump(shape)
    out.idx[70 - ANCHOR[1]:70 - ANCHOR[1] + SIZE[1], 48 - ANCHOR[0]:48 - ANCHOR[0] + SIZE[0]] = st.idx
    out.paste(top, outline=False)
    return out.recentred(*FALL_SIZE, *FALL_ANCHOR)


def leaves(L, t, shape):
    rng = np.random.default_rng(7)
    col = [C["leaf2"], C["leaf1"]] if shape == 1 else [C["pine2"], C["pine1"]]
    for i in range(6):
        x0 = rng.uniform(-12, 12)
        y0 = rng.uniform(20, 34)
        x = x0 + math.sin(t * 6 + i) * 2
        y = y0 - t * 16
        L.px(x, y, col[i % 2])
        L.px(x + 1, y, col[(i + 1) % 2])


def build():
    atlas = Atlas("trees")
    pal = palette_rgba("blue")
    px = lambda L: upscale(pal[L.idx], 2)
    piv = lambda L: (L.ox / L.w, (L.h - L.oy) / L.h)
    for shape, prefix in ((1, "tree"), (2, "tree2")):
        sway = [0, 0, 1, 1, 1, 0, 0, -1]
        idle = [tree(shape, s, rustle=(i % 4 == 2)) for i, s in enumerate(sway)]
        atlas.add_clip(prefix + "_idle", [px(f) for f in idle], 6, True, piv(idle[0]))
        hit = []
        for i, s in enumerate([3, -3, 2, -2, 1, 0]):
            f = tree(shape, s, rustle=1)
            lv = f.blank()
            leaves(lv, i / 6, shape)
            f.paste(lv, outline=False)
            hit.append(f)
        atlas.add_clip(prefix + "_hit", [px(f) for f in hit], 14, False, piv(hit[0]))
        st = stump(shape)
        atlas.add(prefix + "_stump", px(st), piv(st))
        atlas.clip(prefix + "_stump", [prefix + "_stump"], 1, False)
        fall = [falling(shape, a) for a in (0, 12, 30, 55, 80, 90)]
        fall.append(stump(shape).recentred(*FALL_SIZE, *FALL_ANCHOR))  # the trunk is gone
        atlas.add_clip(prefix + "_death", [px(f) for f in fall], 10, False, piv(fall[0]))
    return atlas
