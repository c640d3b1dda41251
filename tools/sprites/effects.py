"""Projectiles, area effects, resource icons and carried loads."""

import math

import numpy as np

from . import gear
from .atlas import Atlas
from .palette import C, RAMPS, palette_rgba
from .raster import Layer, polar, upscale
from .rig import bayer_keep
from .units import HOLD_Y, explosion

R = RAMPS
PAL = palette_rgba("blue")


def rgba(L):
    return upscale(PAL[L.idx], 2)


def pivot(L):
    return (L.ox / L.w, (L.h - L.oy) / L.h)


# -- projectiles -------------------------------------------------------------------------------

def arrow(length=13.0, big=False, broken=False):
    w = 28 if big else 16
    L = Layer(w, 8, w // 2, 4)
    a = L.blank()
    half = length / 2
    tail, head = (-half, 0), (half - 2.5, 0)
    if broken:
        head = (0.5, 0)
    a.capsule(tail, head, 0.8 if big else 0.55, R["wood"])
    if not broken:
        s = 2.2 if big else 1.6
        a.poly([(half - 3.0, s), (half + (1.5 if big else 0.8), 0), (half - 3.0, -s)], R["steel"], flat=True)
    else:
        a.line((1.5, 0.5), (4.0, 1.5), C["wood1"])  # the snapped-off end
    fl = R["meat"]  # red fletching
    f0 = -half
    a.poly([(f0 - 0.5, 0), (f0 + 3.5, 0), (f0 + 1.5, 2.2 if big else 1.8), (f0 - 1.5, 2.2 if big else 1.8)], fl,
           flat=True)
    a.poly([(f0 - 0.5, 0), (f0 + 3.5, 0), (f0 + 1.5, -2.2 if big else -1.8), (f0 - 1.5, -2.2 if big else -1.8)],
           fl, flat=True)
    L.paste(a)
    return L


def grenade(t):
    L = Layer(16, 16, 8, 8)
    b = L.blank()
    gear.bomb(b, (0, -1), t, r=3.2)
    L.paste(b)
    return L


def grenade_boom(k, n):
    L = Layer(64, 64, 32, 32)
    e = L.blank()
    explosion(e, (0, 0), k, n, rmax=26.0, seed=11)
    L.paste(e, outline=False)
    return L


def magic_boom(k, n):
    """Purple vortex that sucks inwards, then bursts; frame `hit` is the burst."""
    L = Layer(64, 64, 32, 32)
    e = L.blank()
    if k < 5:  # swirling pull
        r = 26 - k * 4
        for arm in range(4):
            pts = []
            for i in range(9):
                u = i / 8
                ang = arm * 90 + k * 35 + u * 220
                pts.append(polar(0, 0, ang, r * (1 - u * 0.75)))
            for p, q in zip(pts, pts[1:]):
                e.capsule(p, q, 1.3, C["magic1"], shade=False)
            for p in pts[::3]:
                e.px(*p, C["magic3"])
        e.ellipse(0, 0, 3 + k * 1.2, 3 + k * 1.2, R["magic"], lo=-0.5)
        e.ellipse(0, 0, 1.5 + k * 0.5, 1.5 + k * 0.5, C["white"], shade=False)
    elif k < n - 2:  # burst
        r = 8 + (k - 4) * 7
        e.ellipse(0, 0, r, r, C["magic_glow"], shade=False)
        e.ellipse(0, 0, r * 0.75, r * 0.75, C["magic1"], shade=False)
        e.ellipse(0, 0, r * 0.55, r * 0.55, C["magic2"], shade=False)
        e.ellipse(0, 0, r * 0.3, r * 0.3, C["white"], shade=False)
        if k > 5:
            e.ellipse(0, 0, r * 0.5, r * 0.5, C["clear"], shade=False)
        for i in range(8):
            p = polar(0, 0, i * 45 + k * 10, r + 3)
            gear.sparkle(e, p, 1 + (i % 2), C["magic3"])
    else:  # fading sparkles
        rng = np.random.default_rng(k)
        for i in range(10):
            p = polar(0, 0, rng.uniform(0, 360), rng.uniform(10, 28))
            gear.sparkle(e, (p[0], p[1] + (k - n + 3) * 3), 1, C["magic2"] if i % 2 else C["magic3"])
    L.paste(e, outline=False)
    return L


def fire(k, n):
    L = Layer(24, 32, 12, 28)
    f = L.blank()
    t = k / n
    gear.flame(f, (-3.5, 0), (t + 0.3) % 1.0, h=9, w=3.5, seed=2, glow=False)
    gear.flame(f, (4.0, 0), (t + 0.6) % 1.0, h=10, w=3.5, seed=5, glow=False)
    gear.flame(f, (0, 0), t, h=15, w=5.0, seed=0, glow=False)
    L.paste(f, outline=False)
    base = L.blank()
    base.ellipse(0, 0.5, 8, 1.8, R["char"][0:2], shade=False)
    L.paste(base, under=True, outline=False)
    return L


def heal_show(k, n):
    L = Layer(48, 48, 24, 40)
    e = L.blank()
    f = k / (n - 1)
    # ground ring that grows then fades, and a soft column of light
    r = 6 + f * 9
    if f < 0.8:
        col = e.blank()
        col.rect(-r * 0.6, 0, r * 0.6, 12 + 20 * min(1.0, f * 2), C["heal_glow"], shade=False)
        col.idx[~bayer_keep(col.idx.shape, 0.5)] = 0
        e.paste(col, outline=False)
    ring = e.blank()
    ring.ellipse(0, 0, r, r * 0.4, C["heal3"] if f < 0.6 else C["heal2"], shade=False)
    ring.ellipse(0, 0, r - 1.5, r * 0.4 - 1.0, C["clear"], shade=False)
    if f > 0.7:
        ring.idx[~bayer_keep(ring.idx.shape, 1.3 - f)] = 0
    e.paste(ring, outline=False)
    rng = np.random.default_rng(4)
    for i in range(8):
        x = rng.uniform(-11, 11)
        y0 = rng.uniform(0, 8)
        start = rng.uniform(0, 0.4)
        u = (f - start) / 0.6
        if not 0 <= u <= 1:
            continue
        y = y0 + u * 26
        if i % 3 == 0:
            gear.sparkle(e, (x, y), 1, C["white"])
        else:
            p = e.blank()
            gear.plus(p, (x, y), C["heal3"] if u < 0.6 else C["heal2"])
            e.paste(p, ocol=C["heal0"])
    L.paste(e, outline=False)
    return L


def blood(k, n):
    L = Layer(32, 32, 16, 28)
    e = L.blank()
    rng = np.random.default_rng(8)
    f = k / (n - 1)
    cy = 13
    if k < 2:
        e.ellipse(0, cy, 4 + k * 2.5, 3.5 + k * 2, R["meat"][0:2], shade=False)
    for i in range(9):
        ang = rng.uniform(0, 360)
        sp = rng.uniform(5, 12)
        x = math.cos(math.radians(ang)) * sp * f * 1.2
        y = cy + math.sin(math.radians(ang)) * sp * f - 18 * f * f
        if y < 0:
            y = 0
        r = max(1.0, 2.2 - f * 1.2)
        e.ellipse(x, y, r, r, C["meat1"] if i % 2 else C["meat0"], shade=False)
    if k >= n - 2:
        e.idx[~bayer_keep(e.idx.shape, 0.5 if k == n - 2 else 0.25)] = 0
    L.paste(e, outline=False)
    return L


def level_up(k, n):
    L = Layer(48, 64, 24, 58)
    e = L.blank()
    f = k / (n - 1)
    # golden arrow rising out of a ring
    ring_r = 7 + f * 6
    if f < 0.8:
        e.ellipse(0, 0, ring_r, ring_r * 0.4, C["gold2"], shade=False)
        e.ellipse(0, 0, ring_r - 1.5, ring_r * 0.4 - 1.0, C["clear"], shade=False)
    y = 6 + f * 30
    ar = e.blank()
    ar.poly([(-5, y + 6), (0, y + 12), (5, y + 6), (2, y + 6), (2, y), (-2, y), (-2, y + 6)], R["gold"], lo=-0.4)
    if f > 0.85:
        ar.idx[~bayer_keep(ar.idx.shape, 0.5)] = 0
    e.paste(ar)
    for i in range(6):
        ang = i * 60 + k * 25
        p = polar(0, y + 4, ang, 8 + f * 4)
        gear.sparkle(e, p, 1 if (i + k) % 2 else 2, C["gold3"] if i % 2 else C["white"])
    L.paste(e, outline=False)
    return L


def pointer(k, n):
    """Click marker: four arrowheads closing in on a ring; the game scales it over time."""
    L = Layer(32, 32, 16, 16)
    e = L.blank()
    d = 10.5 - (k % n) * 0.8
    ring = e.blank()
    ring.ellipse(0, 0, 5.5, 3.0, C["gold2"], shade=False)
    ring.ellipse(0, 0, 3.8, 1.6, C["clear"], shade=False)
    e.paste(ring)
    for ang in (0, 90, 180, 270):
        tip = polar(0, 0, ang, d - 3.0)
        tip = (tip[0], tip[1] * 0.7)
        base = polar(0, 0, ang, d + 1.0)
        base = (base[0], base[1] * 0.7)
        ar = e.blank()
        ar.poly([tip, polar(*base, ang + 90, 2.6), polar(*base, ang - 90, 2.6)], R["gold"][1:4], shade=False)
        e.paste(ar)
    L.paste(e)
    return L


def dust(k, n):
    L = Layer(32, 24, 16, 20)
    e = L.blank()
    f = k / (n - 1)
    for i, (dx, s) in enumerate(((-5, 1.0), (0, 1.2), (5, 0.9))):
        x = dx * (1 + f * 1.5)
        y = 2 + f * 6 + i % 2
        r = (2 + f * 3) * s
        e.ellipse(x, y, r, r * 0.85, R["cloud"][0:3], lo=-0.3)
    if f > 0.5:
        e.idx[~bayer_keep(e.idx.shape, 1.4 - f)] = 0
    L.paste(e, ocol=C["cloud0"])
    return L


def splash(k, n):
    L = Layer(48, 32, 24, 26)
    e = L.blank()
    f = k / (n - 1)
    r = 4 + f * 12
    ring = e.blank()
    ring.ellipse(0, 0, r, r * 0.35, C["crystal2"], shade=False)
    ring.ellipse(0, 0, r - 1.6, r * 0.35 - 1.0, C["clear"], shade=False)
    e.paste(ring, outline=False)
    rng = np.random.default_rng(6)
    for i in range(8):
        ang = 30 + i * 15 + rng.uniform(-5, 5)
        sp = rng.uniform(6, 11)
        x = math.cos(math.radians(ang)) * sp * f * 1.3
        y = math.sin(math.radians(ang)) * sp * f * 2.0 - 20 * f * f
        if y >= 0:
            e.ellipse(x, y, 1.2, 1.2, C["crystal3"] if i % 2 else C["crystal2"], shade=False)
    if k < 3:
        e.poly([(-3, 0), (0, 8 - k), (3, 0)], C["crystal3"], shade=False)
    if f > 0.7:
        e.idx[~bayer_keep(e.idx.shape, 1.4 - f)] = 0
    L.paste(e, outline=False)
    return L


# -- icons and loads ---------------------------------------------------------------------------

def _logs(L, cx, cy, s=1.0):
    for (dx, dy) in ((-3.5, 0), (3.5, 0), (0, 4.5)):
        x, y = cx + dx * s, cy + dy * s
        L.capsule((x - 7 * s, y), (x + 6 * s, y), 2.4 * s, R["wood"], lo=-0.6)
        L.ellipse(x + 6 * s, y, 1.6 * s, 2.4 * s, R["wood"][2:4], shade=False)
        L.px(x + 6 * s, y, C["wood1"])


def icon(kind, size=24):
    L = Layer(size, size, size // 2, size // 2)
    e = L.blank()
    if kind == "wood":
        _logs(e, 0, -2.5, 1.0)
    elif kind == "meat":
        e.capsule((-4, -3), (4, 3), 6.0, R["meat"], lo=-0.5)
        e.capsule((3, 3), (8, 8), 1.6, R["bone"])
        e.ellipse(8.5, 8.5, 1.6, 1.6, R["bone"])
        e.ellipse(9.5, 7.0, 1.4, 1.4, R["bone"])
        e.ellipse(-2, 0, 2.5, 2.0, R["meat"][2:4], shade=False)
    elif kind == "gold":
        for (x, y, r) in ((-4, -4, 4.2), (4, -4, 4.2), (0, 2, 4.5)):
            e.ellipse(x, y, r, r * 0.8, R["gold"], lo=-0.5, mid_hi=0.2, hi=0.55)
        e.px(-1, 3.5, C["white"])
    elif kind == "crystal":
        e.poly([(0, 10), (6, 3), (4, -8), (-4, -8), (-6, 3)], R["crystal"], lo=-0.2, mid_hi=0.35)
        e.line((0, 9), (0, -7), C["crystal3"])
        e.line((-5, 3), (5, 3), C["crystal0"])
    elif kind == "army":
        gear.sword(e, (-5, -6), 45, blade=15, r=1.1, guard=2.6)
        gear.sword(e, (5, -6), 135, blade=15, r=1.1, guard=2.6)
        e.ellipse(0, -4, 4.5, 5.0, R["team"])
        e.rect(-0.5, -7, 0.5, -1, C["gold2"])
    L.paste(e)
    return L


def load(kind):
    """A carried load, bottom-centre pivot; drawn at the worker's position + the hold offset."""
    L = Layer(24, 20, 12, 20)
    e = L.blank()
    if kind == "wood":
        _logs(e, 0, 3.0, 0.9)
    elif kind == "meat":
        e.capsule((-4, 5), (3, 7), 4.5, R["meat"], lo=-0.5)
        e.capsule((3, 7), (8, 9), 1.3, R["bone"])
        e.ellipse(8.5, 9.5, 1.4, 1.4, R["bone"])
    elif kind == "gold":
        e.ellipse(0, 6, 8, 6, R["robe"], lo=-0.5)
        e.rect(-2, 11, 2, 13, R["leather"][1:2])
        for (x, y) in ((-3, 12), (1, 13), (4, 12)):
            e.ellipse(x, y, 2.2, 1.8, R["gold"])
    elif kind == "crystal":
        for (x, h) in ((-4, 10), (1, 14), (5, 9)):
            e.poly([(x - 2.5, 0.5), (x + 2.5, 0.5), (x + 2, h - 2), (x, h), (x - 2, h - 2)], R["crystal"], lo=-0.3)
    L.paste(e)
    return L


def piece(kind):
    L = Layer(12, 12, 6, 6)
    e = L.blank()
    if kind == "wood":
        e.capsule((-3.5, -1), (3.5, 1), 1.8, R["wood"], lo=-0.6)
        e.ellipse(3.5, 1, 1.2, 1.8, R["wood"][2:4], shade=False)
    else:
        e.capsule((-2, -1), (2, 1), 3.0, R["meat"], lo=-0.5)
        e.capsule((2, 1), (4.5, 3), 0.9, R["bone"])
    L.paste(e)
    return L


def build():
    atlas = Atlas("effects")
    for name, L in (("arrow", arrow()), ("arrow_broken", arrow(broken=True)), ("big_arrow", arrow(22, True)),
                    ("big_arrow_broken", arrow(22, True, broken=True))):
        atlas.add(name, rgba(L), (0.5, 0.5))

    def clip(name, fn, n, fps, loop, hit=None):
        frames = [fn(k, n) for k in range(n)]
        extra = {"hit": hit} if hit is not None else {}
        atlas.add_clip(name, [rgba(f) for f in frames], fps, loop, pivot(frames[0]), **extra)

    grenades = [grenade(k / 4) for k in range(4)]
    atlas.add("grenade", rgba(grenades[0]), pivot(grenades[0]))
    names = ["grenade"] + [atlas.add("grenade_spin_%d" % k, rgba(g), pivot(g)) for k, g in enumerate(grenades[1:], 1)]
    atlas.clip("grenade_spin", names, 12, True)
    clip("grenade_boom", grenade_boom, 8, 14, False, hit=0)
    clip("magic_boom", magic_boom, 10, 12, False, hit=5)
    atlas.add("magic_explosion", rgba(magic_boom(0, 10)), (0.5, 0.5))
    clip("fire", fire, 6, 12, True)
    clip("heal_show", heal_show, 10, 12, False)
    atlas.add("heal_effect", rgba(heal_show(2, 10)), pivot(heal_show(2, 10)))
    clip("blood", blood, 6, 14, False)
    clip("level_up", level_up, 10, 12, False)
    clip("pointer", pointer, 6, 12, True)
    atlas.add("click_marker", rgba(pointer(0, 6)), (0.5, 0.5))
    clip("dust", dust, 6, 12, False)
    clip("splash", splash, 7, 12, False)
    atlas.add("water_splash", rgba(splash(0, 7)), pivot(splash(0, 7)))
    for kind in ("wood", "meat", "gold", "crystal", "army"):
        L = icon(kind)
        atlas.add("icon_" + kind, rgba(L), (0.5, 0.5))
    for kind in ("wood", "meat", "gold", "crystal"):
        L = load(kind)
        atlas.add(kind + "_load", rgba(L), (0.5, 0.0), holdY=round(HOLD_Y * 2 / 64, 4))
    for kind in ("wood", "meat"):
        L = piece(kind)
        atlas.add(kind + "_piece", rgba(L), (0.5, 0.5))
    return atlas
