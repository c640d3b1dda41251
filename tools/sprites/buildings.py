"""Structures: castle, knight barrack, goblin house, tower, archer range and gold mine.

Drawn at half resolution with the origin at the bottom centre (y up). The bottom `rows x 32` logical
pixels cover the building's footprint; roofs and towers rise above it. Construction sites and
ruins are derived from the finished building so they always match its shape.
"""

import math

import numpy as np

from . import gear
from .atlas import Atlas
from .palette import C, RAMPS, SIDES, palette_rgba
from .raster import Layer, upscale
from .rig import bayer_keep

R = RAMPS

# name: (logical w, logical h, footprint cells w x h)
SIZES = {
    "castle": (160, 136, (5, 3)),
    "barracks": (96, 112, (3, 3)),
    "goblin_barrack": (96, 104, (3, 3)),
    "tower": (64, 128, (2, 2)),
    "archery": (96, 104, (3, 3)),
    "gold_mine": (96, 80, (3, 2)),
}
TOWER_PLATFORM_Y = 90  # logical px above the pivot where a unit on the tower stands
SIDED = ("castle", "barracks", "goblin_barrack", "tower", "archery")


def canvas(name):
    w, h, _ = SIZES[name]
    return Layer(w, h, w // 2, h)


# -- parts -----------------------------------------------------------------------------------

def brick_wall(L, x0, y0, x1, y1, ramp="stone", bw=8, bh=4, seed=0, shade=True):
    """Stone blocks with mortar; lit from the left."""
    rng = np.random.default_rng(seed)
    rp = R[ramp]
    m = L.box_mask(x0, y0, x1, y1)
    L.idx[m] = rp[1]
    rows = int(math.ceil((y1 - y0) / bh))
    for r in range(rows):
        yb = y0 + r * bh
        off = (r % 2) * bw / 2
        x = x0 - off
        while x < x1:
            bx0, bx1 = max(x, x0), min(x + bw, x1)
            tone = rp[2] if rng.random() < 0.3 else (rp[1] if rng.random() < 0.8 else rp[0])
            L.idx[L.box_mask(bx0, yb, bx1, yb + bh) & m] = tone
            # mortar: bottom and left of each block
            L.idx[L.box_mask(bx0, yb, bx1, yb + 1) & m] = rp[0]
            L.idx[L.box_mask(bx0, yb, bx0 + 1, yb + bh) & m] = rp[0]
            # top-left glint
            L.idx[L.box_mask(bx0 + 1, yb + bh - 1, min(bx0 + 3, bx1), yb + bh) & m] = rp[3] if len(rp) > 3 else rp[2]
            x += bw
    if shade:
        # the right quarter sits in shadow
        w = x1 - x0
        sh = L.box_mask(x1 - w * 0.2, y0, x1, y1)
        for lv in range(len(rp) - 1, 0, -1):
            L.idx[sh & (L.idx == rp[lv])] = rp[lv - 1]


def crenels(L, x0, x1, y, ramp="stone", w=5, gap=3, h=4):
    x = x0
    while x + w <= x1 + 0.01:
        L.rect(x, y, x + w, y + h, R[ramp], shade=True)
        L.rect(x, y + h - 1, x + w, y + h, R[ramp][3] if len(R[ramp]) > 3 else R[ramp][2])
        x += w + gap


def cone_roof(L, cx, y0, w, h, ramp="team"):
    rp = R[ramp]
    pts = [(cx - w / 2 - 1, y0), (cx + w / 2 + 1, y0), (cx, y0 + h)]
    L.poly(pts, rp, shade=False)
    m = L.idx != 0
    # shingle rows and a lit left flank
    for k in range(int(h / 3)):
        yy = y0 + 1 + k * 3
        L.idx[L.box_mask(cx - w, yy, cx + w, yy + 1) & (L.idx == rp[1])] = rp[0]
    left = (L.X < cx - 1) & (L.Y > y0 + 1)
    L.idx[left & (L.idx == rp[1])] = rp[2]
    L.idx[(L.X < cx - w * 0.25) & (L.Y > y0 + h * 0.3) & (L.idx == rp[2])] = rp[3] if len(rp) > 3 else rp[2]
    L.rect(cx - w / 2 - 1, y0 - 1, cx + w / 2 + 1, y0 + 1, rp[0])
    return m


def gable_roof(L, x0, x1, y0, h, ramp="team", overhang=3):
    rp = R[ramp]
    cx = (x0 + x1) / 2
    L.poly([(x0 - overhang, y0), (x1 + overhang, y0), (x1 - 4, y0 + h), (x0 + 4, y0 + h)], rp, shade=False)
    for k in range(int(h / 4) + 1):
        yy = y0 + 1 + k * 4
        L.idx[L.box_mask(x0 - overhang, yy, x1 + overhang, yy + 1) & (L.idx == rp[1])] = rp[0]
    L.idx[(L.X < cx) & (L.idx == rp[1])] = rp[2]
    L.rect(x0 - overhang, y0 - 1, x1 + overhang, y0 + 1, rp[0])
    L.rect(x0 + 4, y0 + h - 1, x1 - 4, y0 + h + 1, rp[3] if len(rp) > 3 else rp[2])


def door(L, cx, y0, w, h, ramp="wood", arch=True, dark=False):
    if arch:
        L.rect(cx - w / 2, y0, cx + w / 2, y0 + h - w / 2, R[ramp], shade=False)
        L.ellipse(cx, y0 + h - w / 2, w / 2, w / 2, R[ramp], shade=False, clip=L.Y >= y0 + h - w / 2)
    else:
        L.rect(cx - w / 2, y0, cx + w / 2, y0 + h, R[ramp], shade=False)
    if dark:
        return
    rp = R[ramp]
    for x in np.arange(cx - w / 2 + 2, cx + w / 2, 3):
        L.idx[L.box_mask(x, y0, x + 1, y0 + h) & (L.idx == rp[1])] = rp[0]
    L.rect(cx - w / 2, y0 + h * 0.25, cx + w / 2, y0 + h * 0.25 + 1, R["darksteel"][1:2])
    L.rect(cx - w / 2, y0 + h * 0.6, cx + w / 2, y0 + h * 0.6 + 1, R["darksteel"][1:2])
    L.px(cx + w / 2 - 2, y0 + h * 0.42, C["gold2"])


def window(L, cx, cy, w=3, h=5, lit=False):
    L.rect(cx - w / 2 - 1, cy - h / 2 - 1, cx + w / 2 + 1, cy + h / 2 + 1, R["stone"][0:1])
    L.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, C["window_lit"] if lit else C["window"])
    L.ellipse(cx, cy + h / 2, w / 2 + 0.5, 1.5, C["window_lit"] if lit else C["window"], shade=False)


def banner(L, x, ytop, w=6, h=12, emblem=True):
    L.rect(x - 1, ytop, x + w + 1, ytop + 1.5, R["wood"][0:1])
    L.poly([(x, ytop), (x + w, ytop), (x + w, ytop - h), (x + w / 2, ytop - h + 2.5), (x, ytop - h)], R["team"],
           shade=False)
    L.rect(x + w - 1.5, ytop - h + 1, x + w, ytop, R["team"][0:1])
    L.rect(x, ytop - 0.5, x + w, ytop, R["team"][2:3])
    if emblem:
        L.rect(x + w / 2 - 1, ytop - h / 2 - 1, x + w / 2 + 1, ytop - h / 2 + 2, R["gold"][2:3])


def flag(L, x, y, h=12, t=0.0):
    L.rect(x, y, x + 1, y + h, R["wood"][0:1])
    L.ellipse(x + 0.5, y + h + 0.5, 1.0, 1.0, R["gold"], shade=False)
    wave = [0, 1, 1, 0, -1, -1]
    pts = []
    for k in range(6):
        pts.append((x + 1 + k * 1.6, y + h - 0.5 + wave[(k + int(t * 6)) % 6] * 0.6))
    bottom = [(px, py - 5) for px, py in pts[::-1]]
    L.poly(pts + bottom, R["team"], shade=False)
    L.poly(pts[:3] + [(p[0], p[1] - 5) for p in pts[:3][::-1]], R["team"][2:3], shade=False)


def round_tower(L, cx, y0, w, h, seed=0, ramp="stone"):
    brick_wall(L, cx - w / 2, y0, cx + w / 2, y0 + h, ramp=ramp, bw=6, bh=4, seed=seed, shade=False)
    rp = R[ramp]
    # cylinder shading: light left band, dark right band
    m = L.box_mask(cx - w / 2, y0, cx + w / 2, y0 + h)
    for lv in range(len(rp) - 1, 0, -1):
        L.idx[m & (L.X > cx + w * 0.22) & (L.idx == rp[lv])] = rp[lv - 1]
    for lv in range(0, len(rp) - 1):
        L.idx[m & (L.X < cx - w * 0.32) & (L.idx == rp[lv])] = rp[lv + 1]


def ground_shadow(L, cx, w, h=3):
    L.ellipse(cx, 1.0, w / 2, h, C["shadow"], shade=False)


# -- buildings ---------------------------------------------------------------------------------

def castle(t=0.0):
    L = canvas("castle")
    # back keep with its roof
    keep = L.blank()
    brick_wall(keep, -32, 40, 32, 96, seed=1)
    crenels(keep, -34, 34, 96, w=6, gap=3)
    window(keep, -14, 78, lit=False)
    window(keep, 14, 78, lit=False)
    window(keep, 0, 84, w=4, h=6)
    L.paste(keep)
    roof = L.blank()
    gable_roof(roof, -26, 26, 100, 22)
    L.paste(roof)
    fl = L.blank()
    flag(fl, -1, 122, h=10, t=t)
    L.paste(fl)
    # inner buildings peeking over the curtain wall
    for sx in (-1, 1):
        hut = L.blank()
        brick_wall(hut, sx * 40 - 11, 40, sx * 40 + 11, 62, ramp="warmstone", seed=2 + sx)
        gable_roof(hut, sx * 40 - 11, sx * 40 + 11, 62, 10, ramp="roof", overhang=2)
        L.paste(hut)
    # curtain wall across the front
    wall = L.blank()
    brick_wall(wall, -52, 0, 52, 46, seed=3)
    wall.rect(-52, 46, 52, 49, R["stone"][2:3])
    crenels(wall, -52, 52, 49, w=5, gap=3)
    L.paste(wall)
    gate = L.blank()
    gate.rect(-15, 0, 15, 36, R["stone"][0:1])
    gate.ellipse(0, 24, 15, 15, R["stone"][0:1], shade=False, clip=gate.Y >= 24)
    door(gate, 0, 0, 22, 34)
    # portcullis teeth over the door
    for x in range(-9, 10, 3):
        gate.rect(x, 28, x + 1, 34, R["darksteel"][1:2])
    L.paste(gate)
    bn = L.blank()
    banner(bn, -30, 42, w=8, h=16)
    banner(bn, 22, 42, w=8, h=16)
    L.paste(bn)
    # corner towers with team roofs
    for sx in (-1, 1):
        tw = L.blank()
        cx = sx * 62
        round_tower(tw, cx, 0, 30, 76, seed=4 + sx)
        tw.rect(cx - 17, 76, cx + 17, 80, R["stone"][2:3])
        crenels(tw, cx - 17, cx + 17, 80, w=4, gap=2)
        window(tw, cx, 56, w=3, h=6)
        window(tw, cx, 30, w=3, h=6)
        L.paste(tw)
        rf = L.blank()
        cone_roof(rf, cx, 84, 30, 26)
        L.paste(rf)
        f2 = L.blank()
        flag(f2, cx - 0.5, 110, h=8, t=t + 0.3 * sx)
        L.paste(f2)
    return L


def barracks(t=0.0):
    L = canvas("barracks")
    body = L.blank()
    brick_wall(body, -40, 0, 40, 30, seed=10)
    # timber-framed upper floor
    body.rect(-40, 30, 40, 62, R["cloth"][1:2])
    for x in (-40, -20, 0, 20, 39):
        body.rect(x, 30, x + 2, 62, R["wood"][0:2])
    body.rect(-40, 30, 40, 32, R["wood"][0:1])
    body.rect(-40, 46, 40, 48, R["wood"][0:1])
    for x0 in (-40, 0):
        body.line((x0 + 2, 32), (x0 + 19, 46), C["wood1"])
        body.line((x0 + 21, 32), (x0 + 38, 46), C["wood1"])
    for wx in (-30, -10, 10, 30):
        window(body, wx, 55, w=4, h=5)
    L.paste(body)
    roof = L.blank()
    gable_roof(roof, -44, 44, 62, 30)
    L.paste(roof)
    chim = L.blank()
    brick_wall(chim, 24, 78, 32, 96, seed=11)
    L.paste(chim)
    fr = L.blank()
    # gabled porch over the door with a shield of crossed swords
    fr.rect(-13, 0, 13, 26, R["stone"][0:1])
    door(fr, 0, 0, 18, 24)
    L.paste(fr)
    porch = L.blank()
    gable_roof(porch, -14, 14, 26, 8, overhang=2)
    L.paste(porch)
    sh = L.blank()
    gear.sword(sh, (-5, 34), 45, blade=13, r=0.9, guard=2.0)
    gear.sword(sh, (5, 34), 135, blade=13, r=0.9, guard=2.0)
    L.paste(sh)
    em = L.blank()
    em.poly([(-5, 44), (5, 44), (5, 38), (0, 33), (-5, 38)], R["team"], shade=False)
    em.rect(-1, 36, 1, 43, R["gold"][2:3])
    L.paste(em)
    bn = L.blank()
    banner(bn, -34, 28, w=7, h=14)
    banner(bn, 27, 28, w=7, h=14)
    L.paste(bn)
    fl = L.blank()
    flag(fl, -2, 92, h=10, t=t)
    L.paste(fl)
    return L


def goblin_barrack(t=0.0):
    L = canvas("goblin_barrack")
    # stilts and a plank platform
    st = L.blank()
    for x in (-34, -14, 14, 34):
        st.rect(x - 2, 0, x + 2, 20, R["wood"], shade=True)
    st.rect(-42, 18, 42, 23, R["wood"], shade=True)
    for x in range(-42, 42, 6):
        st.rect(x, 18, x + 1, 23, R["wood"][0:1])
    L.paste(st)
    hut = L.blank()
    hut.rect(-34, 23, 34, 58, R["wood"][1:2])
    for x in range(-34, 34, 5):
        hut.rect(x, 23, x + 1, 58, R["wood"][0:1])
        hut.rect(x + 1, 23, x + 2, 58, R["wood"][2:3])
    door(hut, 0, 23, 14, 24, ramp="brown", arch=False, dark=True)
    hut.rect(-6, 23, 6, 45, C["window"])
    window(hut, -22, 42, w=5, h=5, lit=True)
    window(hut, 22, 42, w=5, h=5, lit=True)
    L.paste(hut)
    roof = L.blank()
    # shaggy thatch
    roof.poly([(-44, 56), (44, 56), (30, 84), (0, 96), (-30, 84)], R["robe"], shade=False)
    for k in range(16):
        x = -42 + k * 5.5
        roof.poly([(x, 58), (x + 4, 58), (x + 2, 52)], R["robe"][0:2], flat=True)
    for y in (66, 76, 86):
        roof.line((-40 + (y - 56) * 0.6, y), (40 - (y - 56) * 0.6, y), C["robe0"])
    roof.idx[(roof.X < 0) & (roof.idx == C["robe1"])] = C["robe2"]
    L.paste(roof)
    sk = L.blank()
    sk.ellipse(0, 52, 4.0, 3.5, R["bone"])
    sk.px(-1.5, 52, C["eye"])
    sk.px(1.5, 52, C["eye"])
    sk.rect(-2, 48, 2, 49.5, R["bone"][0:1])
    L.paste(sk)
    # team rag flags on poles and a ring of stakes
    for x, h in ((-40, 34), (40, 30)):
        fl = L.blank()
        flag(fl, x, 60, h=h - 14, t=t + x * 0.01)
        L.paste(fl)
    stk = L.blank()
    for x in (-46, -40, 40, 46):
        stk.poly([(x - 1.5, 0), (x + 1.5, 0), (x, 10)], R["wood"], flat=True)
    L.paste(stk)
    tm = L.blank()
    tm.rect(-34, 30, 34, 33, R["team"])
    L.paste(tm)
    return L


def tower(t=0.0):
    L = canvas("tower")
    body = L.blank()
    round_tower(body, 0, 0, 40, 80, seed=20)
    L.paste(body)
    top = L.blank()
    brick_wall(top, -25, 80, 25, 88, seed=21)
    top.rect(-25, 88, 25, 90, R["stone"][3:4])
    L.paste(top)
    # back parapet first (the archer stands between back and front merlons)
    cr = L.blank()
    crenels(cr, -25, 25, 90, w=6, gap=5, h=6)
    L.paste(cr)
    for y in (60, 34):
        sl = L.blank()
        sl.rect(-1, y - 4, 1, y + 4, C["window"])
        sl.rect(-3, y - 1, 3, y + 1, C["window"])
        L.paste(sl, outline=False)
    bn = L.blank()
    banner(bn, 6, 76, w=9, h=18)
    L.paste(bn)
    dr = L.blank()
    door(dr, 0, 0, 12, 18)
    L.paste(dr)
    return L


def archery(t=0.0):
    L = canvas("archery")
    body = L.blank()
    brick_wall(body, -38, 0, 38, 12, ramp="warmstone", seed=30)
    body.rect(-38, 12, 38, 50, R["wood"][1:2])
    for x in range(-38, 38, 6):
        body.rect(x, 12, x + 1, 50, R["wood"][0:1])
    body.rect(-38, 30, 38, 32, R["wood"][0:1])
    body.rect(-22, 0, -6, 28, R["wood"][0:1])
    door(body, -14, 0, 13, 26, ramp="leather")
    window(body, 16, 38, w=6, h=5)
    window(body, 30, 38, w=4, h=5)
    L.paste(body)
    roof = L.blank()
    gable_roof(roof, -42, 42, 50, 26, ramp="roof")
    L.paste(roof)
    # team awning over the front
    aw = L.blank()
    aw.poly([(-2, 36), (40, 36), (44, 28), (-4, 28)], R["team"], shade=False)
    for x in range(-4, 44, 6):
        aw.poly([(x, 28), (x + 6, 28), (x + 3, 25)], R["team"][2:3] if (x // 6) % 2 else R["team"][0:1], flat=True)
    L.paste(aw)
    # a rack of bows on the wall and a round straw target in front
    rack = L.blank()
    for k, x in enumerate((-33, -27)):
        gear.bow(rack, (x, 40), 0, span=6, depth=2.0, arrow=False, ramp="bow")
    rack.rect(-36, 33, -24, 34.5, R["wood"][0:1])
    L.paste(rack)
    tg = L.blank()
    tg.rect(22, 0, 24, 14, R["wood"][0:2])
    tg.rect(34, 0, 36, 14, R["wood"][0:2])
    tg.ellipse(29, 16, 9, 9, R["robe"], shade=False)
    tg.ellipse(29, 16, 6.5, 6.5, C["white"], shade=False)
    tg.ellipse(29, 16, 4.5, 4.5, R["team"][1:2], shade=False)
    tg.ellipse(29, 16, 2, 2, R["gold"][2:3], shade=False)
    L.paste(tg)
    ar = L.blank()
    for (x, y, a) in ((27, 18, 160), (31, 13, 200)):
        ar.line((x, y), (x + math.cos(math.radians(a)) * 6, y + math.sin(math.radians(a)) * 6), C["wood2"])
        ar.px(x + math.cos(math.radians(a)) * 6, y + math.sin(math.radians(a)) * 6, C["cloth2"])
    L.paste(ar, outline=False)
    fl = L.blank()
    flag(fl, -36, 72, h=10, t=t)
    L.paste(fl)
    return L


def gold_mine(active=False, t=0.0):
    L = canvas("gold_mine")
    hill = L.blank()
    pts = [(-48, 0), (-44, 22), (-34, 40), (-18, 54), (0, 58), (18, 54), (34, 42), (44, 24), (48, 0)]
    hill.poly(pts, R["warmstone"], lo=-0.25, mid_hi=0.35)
    rng = np.random.default_rng(40)
    for _ in range(22):
        x, y = rng.uniform(-40, 40), rng.uniform(4, 50)
        if hill.idx[int(hill.oy - y), int(hill.ox + x)] == 0:
            continue
        hill.ellipse(x, y, rng.uniform(3, 6), rng.uniform(2, 4), R["warmstone"], lo=-0.3)
    L.paste(hill)
    rocks = L.blank()
    for (x, y, r) in ((-40, 4, 6), (40, 5, 7), (-28, 2, 4), (30, 2, 4)):
        rocks.ellipse(x, y, r, r * 0.8, R["stone"])
    L.paste(rocks)
    # gold veins
    gold = L.blank()
    for (x, y) in ((-26, 30), (-18, 44), (22, 36), (28, 20), (-34, 16), (10, 50)):
        gold.ellipse(x, y, 2.4, 1.8, R["gold"])
    L.paste(gold)
    ent = L.blank()
    ent.rect(-15, 0, 15, 32, R["wood"], shade=True)
    ent.rect(-12, 0, 12, 28, C["window_lit"] if active else C["window"])
    if active:
        ent.ellipse(0, 8, 10, 10, C["fire2"], shade=False, clip=ent.box_mask(-12, 0, 12, 28))
        ent.ellipse(0, 6, 6, 6, C["fire3"], shade=False, clip=ent.box_mask(-12, 0, 12, 28))
    ent.rect(-17, 30, 17, 35, R["wood"], shade=True)
    ent.rect(-15, 0, -11, 30, R["wood"], shade=True)
    ent.rect(11, 0, 15, 30, R["wood"], shade=True)
    L.paste(ent)
    # rails out of the entrance and a cart
    rl = L.blank()
    rl.rect(-8, 0, -6, 4, R["darksteel"][1:2])
    rl.rect(6, 0, 8, 4, R["darksteel"][1:2])
    for y in (1, 3):
        rl.rect(-9, y, 9, y + 1, R["wood"][0:1])
    L.paste(rl, outline=False)
    cart = L.blank()
    cart.poly([(20, 4), (36, 4), (38, 14), (18, 14)], R["darksteel"])
    cart.ellipse(23, 3, 2.5, 2.5, R["char"])
    cart.ellipse(33, 3, 2.5, 2.5, R["char"])
    L.paste(cart)
    load = L.blank()
    for (x, y) in ((22, 15), (26, 16.5), (30, 15.5), (34, 15)):
        load.ellipse(x, y, 2.6, 2.2, R["gold"])
    if active:
        load.ellipse(28, 18.5, 2.6, 2.2, R["gold"])
    L.paste(load)
    # a lantern by the entrance
    ln = L.blank()
    ln.rect(-21, 26, -20, 36, R["wood"][0:1])
    ln.rect(-23, 22, -18, 27, C["window_lit"] if active else C["window"])
    L.paste(ln)
    if active:
        sp = L.blank()
        k = int(t * 4)
        for i, (x, y) in enumerate(((-26, 30), (22, 36), (28, 20), (-18, 44), (30, 17))):
            if (i + k) % 2 == 0:
                gear.sparkle(sp, (x, y + 2), 2, C["gold3"])
        gear.halo(sp, (-20.5, 24.5), 6, C["fire3"], keep=0.45)
        L.paste(sp, outline=False, under=False)
    return L


# -- derived states ----------------------------------------------------------------------------

def _neutral(L):
    """Team colours turned to plain canvas for sites and ruins, which belong to nobody."""
    out = L.blank()
    out.idx = L.idx.copy()
    for i, ti in enumerate(R["team"]):
        out.idx[L.idx == ti] = R["cloth"][min(i, 2)]
    return out


def _darken_map():
    m = np.arange(256, dtype=np.uint8)
    for name, rp in R.items():
        for i in range(1, len(rp)):
            m[rp[i]] = rp[i - 1]
    for i, ti in enumerate(R["team"]):
        m[ti] = R["char"][min(i, 2)]
    for name in ("window_lit",):
        m[C[name]] = C["window"]
    return m


def construction(L, seed=0):
    """Foundations and the first courses, wrapped in scaffolding."""
    base = _neutral(L)
    h = L.h
    rng = np.random.default_rng(seed)
    ys, xs = (base.idx != 0).nonzero()
    x0, x1 = xs.min() - L.ox, xs.max() - L.ox
    cut = h * 0.28
    # ragged top of the unfinished walls
    heights = cut + np.cumsum(rng.integers(-1, 2, L.w)) * 0.5
    heights = np.clip(heights, cut - 4, cut + 4)
    out = base.blank()
    keep = base.Y < heights[None, :]
    out.idx[keep] = base.idx[keep]
    out.outline_all()
    sc = out.blank()
    top = h * 0.62
    poles = np.linspace(x0 + 3, x1 - 3, max(3, int((x1 - x0) / 22) + 1))
    for x in poles:
        sc.rect(x - 1, 0, x + 1, top, R["wood"], shade=True)
    for y in (cut * 0.7, cut + 6, top - 4):
        sc.rect(x0, y, x1, y + 2, R["wood"], shade=True)
    for a, b in zip(poles, poles[1:]):
        sc.line((a, cut + 7), (b, top - 5), C["wood1"])
    out.paste(sc)
    pile = out.blank()
    pile.rect(x0 + 2, 0, x0 + 14, 4, R["wood"], shade=True)
    pile.rect(x0 + 4, 4, x0 + 12, 7, R["wood"], shade=True)
    for k in range(3):
        pile.ellipse(x1 - 6 - k * 4.5, 2.5, 2.6, 2.2, R["stone"])
    pile.ellipse(x1 - 10, 5.5, 2.6, 2.2, R["stone"])
    out.paste(pile)
    return out


def ruins(L, seed=0):
    """What is left after the fall: broken, scorched walls and rubble."""
    rng = np.random.default_rng(seed + 99)
    dm = _darken_map()
    ys, xs = (L.idx != 0).nonzero()
    x0, x1 = xs.min() - L.ox, xs.max() - L.ox
    h = L.h
    walk = np.cumsum(rng.integers(-2, 3, L.w)).astype(float)
    heights = np.clip(h * 0.22 + walk, h * 0.08, h * 0.4)
    out = L.blank()
    keep = L.Y < heights[None, :]
    out.idx[keep] = dm[L.idx[keep]]
    out.idx[out.idx == C["outline"]] = C["outline"]
    # scorch marks
    sc = out.blank()
    for _ in range(6):
        x, y = rng.uniform(x0 + 5, x1 - 5), rng.uniform(2, h * 0.2)
        sc.ellipse(x, y, rng.uniform(3, 7), rng.uniform(2, 4), R["char"][0:1], shade=False)
    m = (sc.idx != 0) & (out.idx != 0)
    out.idx[m] = sc.idx[m]
    out.outline_all()
    rb = out.blank()
    n = int((x1 - x0) / 5)
    for _ in range(n):
        x = rng.uniform(x0 + 2, x1 - 2)
        r = rng.uniform(2, 4.5)
        rb.ellipse(x, r * 0.6, r, r * 0.7, R["rubble"])
    for _ in range(3):
        x = rng.uniform(x0 + 8, x1 - 8)
        a = rng.uniform(20, 160)
        rb.capsule((x, 2), (x + math.cos(math.radians(a)) * 9, 2 + math.sin(math.radians(a)) * 6), 1.0,
                   R["wood"][0:2])
    out.paste(rb)
    sm = out.blank()
    for _ in range(3):
        x, y = rng.uniform(x0 + 10, x1 - 10), rng.uniform(h * 0.2, h * 0.35)
        sm.ellipse(x, y, 4, 3.2, R["cloud"][0:2], lo=-0.3)
    sm.idx[~bayer_keep(sm.idx.shape, 0.5)] = 0
    out.paste(sm, outline=False)
    return out


BUILDERS = {
    "castle": castle, "barracks": barracks, "goblin_barrack": goblin_barrack, "tower": tower,
    "archery": archery,
}


def build():
    atlas = Atlas("buildings", max_width=2048)
    piv = (0.5, 0.0)
    px = lambda L, side: upscale(palette_rgba(side)[L.idx], 2)
    for i, (name, fn) in enumerate(BUILDERS.items()):
        w, h, fp = SIZES[name]
        L = fn()
        extra = {"footprint": list(fp)}
        if name == "tower":
            extra["standY"] = round(TOWER_PLATFORM_Y * 2 / 64, 4)
        for side in SIDES:
            atlas.add("%s_%s" % (side, name), px(L, side), piv, **extra)
        atlas.add(name, px(L, "blue"), piv, **extra)
        atlas.add(name + "_construction", px(construction(L, seed=i), "blue"), piv, **extra)
        atlas.add(name + "_destroyed", px(ruins(L, seed=i), "blue"), piv, **extra)
    fp = {"footprint": list(SIZES["gold_mine"][2])}
    gm = gold_mine()
    atlas.add("gold_mine", px(gm, "blue"), piv, **fp)
    actives = [gold_mine(True, t=k / 4) for k in range(4)]
    atlas.add("gold_mine_active", px(actives[0], "blue"), piv, **fp)
    for k in range(1, 4):
        atlas.add("gold_mine_active_%d" % k, px(actives[k], "blue"), piv, **fp)
    atlas.clip("gold_mine_active", ["gold_mine_active"] + ["gold_mine_active_%d" % k for k in range(1, 4)], 6, True)
    atlas.add("gold_mine_construction", px(construction(gm, seed=9), "blue"), piv, **fp)
    atlas.add("gold_mine_destroyed", px(ruins(gm, seed=9), "blue"), piv, **fp)
    return atlas
