"""Weapons, props and small indexed effects shared by units, buildings and trees."""

import math

import numpy as np

from .palette import C, RAMPS
from .raster import polar

R = RAMPS


def sword(L, hand, a, blade=12.5, r=1.15, guard=2.4, ramp="steel"):
    x, y = hand
    base = polar(x, y, a, 1.8)
    tip = polar(x, y, a, blade)
    L.capsule(base, polar(*base, a, blade - 3.0), r, R[ramp])
    L.poly([polar(*polar(*base, a, blade - 3.2), a + 90, r), polar(*polar(*base, a, blade - 3.2), a - 90, r),
            tip], R[ramp], flat=True)
    L.line(polar(*base, a, 1.0), polar(*base, a, blade - 3.5), R[ramp][-1])  # fuller glint
    L.capsule(polar(*base, a + 90, guard), polar(*base, a - 90, guard), 0.8, R["gold"])
    L.capsule(polar(x, y, a, -2.2), (x, y), 0.85, R["leather"])
    L.ellipse(*polar(x, y, a, -2.6), 1.0, 1.0, R["gold"])


def greatsword(L, hand, a):
    x, y = hand
    base = polar(x, y, a, 2.2)
    L.capsule(base, polar(*base, a, 17.5), 1.7, R["steel"])
    L.poly([polar(*polar(*base, a, 17.0), a + 90, 1.7), polar(*polar(*base, a, 17.0), a - 90, 1.7),
            polar(*base, a, 21.5)], R["steel"], flat=True)
    L.line(polar(*base, a, 1.5), polar(*base, a, 17.5), R["steel"][3])
    L.capsule(polar(*base, a + 90, 4.2), polar(*base, a - 90, 4.2), 1.1, R["gold"])
    L.ellipse(*polar(*base, a + 90, 4.2), 1.4, 1.4, R["team"])
    L.ellipse(*polar(*base, a - 90, 4.2), 1.4, 1.4, R["team"])
    L.capsule(polar(x, y, a, -4.2), (x, y), 1.0, R["leather"])
    L.ellipse(*polar(x, y, a, -4.8), 1.4, 1.4, R["gold"])


def dagger(L, hand, a, blade=7.0):
    x, y = hand
    base = polar(x, y, a, 1.3)
    L.poly([polar(*base, a + 90, 1.4), polar(*polar(*base, a, blade * 0.6), a + 90, 1.6),
            polar(*base, a, blade), polar(*base, a - 90, 1.0)], R["steel"], flat=True)
    L.line(polar(*base, a, 0.5), polar(*base, a, blade - 1.5), R["steel"][3])
    L.capsule(polar(*base, a + 90, 1.8), polar(*base, a - 90, 1.8), 0.7, R["bone"])
    L.capsule(polar(x, y, a, -2.0), (x, y), 0.8, R["wood"])


def lance(L, hand, a, back=9.0, front=17.0):
    x, y = hand
    tail = polar(x, y, a, -back)
    tip0 = polar(x, y, a, front)
    L.capsule(tail, tip0, 0.95, R["wood"])
    # vamplate cone ahead of the grip
    g = polar(x, y, a, 2.0)
    L.poly([polar(*g, a + 90, 2.3), polar(*g, a - 90, 2.3), polar(*g, a, 4.5)], R["steel"], flat=True)
    L.poly([polar(*tip0, a + 90, 1.8), polar(*tip0, a - 90, 1.8), polar(*tip0, a, 6.5)], R["steel"])
    # pennant just behind the head, hanging back from the shaft
    p0 = polar(x, y, a, front - 1.0)
    p1 = polar(x, y, a, front - 5.0)
    side = a + 90 if math.cos(math.radians(a)) >= -0.01 else a - 90
    if abs(math.cos(math.radians(a))) < 0.3:
        side = 180.0
    L.poly([p0, p1, polar(*p1, side, 3.5), polar(*polar(*p0, side, 2.0), a, -1.5)], R["team"], flat=True)


def torch_stick(L, hand, a, length=8.0):
    x, y = hand
    L.capsule(polar(x, y, a, -2.0), polar(x, y, a, length), 1.0, R["wood"])
    head = polar(x, y, a, length)
    L.ellipse(head[0], head[1], 1.9, 1.9, R["leather"])
    return head


def flame(L, base, t, h=7.0, w=3.2, seed=0, glow=True):
    """Upward flame rooted at `base`; t (0..1) animates the flicker."""
    x, y = base
    ph = 2 * math.pi * t
    sway = math.sin(ph * 2 + seed) * 1.0
    hh = h * (0.9 + 0.15 * math.sin(ph * 3 + seed * 1.7))
    if glow:
        L.ellipse(x, y + hh * 0.4, w * 1.6, hh * 0.75, C["glow"], shade=False)
    layers = [(1.0, "fire0"), (0.78, "fire1"), (0.55, "fire2"), (0.3, "fire3")]
    for k, (f, col) in enumerate(layers):
        ww = w * f
        top = (x + sway * f, y + hh * f + 0.5)
        L.poly([(x - ww, y + ww * 0.3), (x - ww * 0.6, y + hh * f * 0.55), top,
                (x + ww * 0.6, y + hh * f * 0.5), (x + ww, y + ww * 0.3)], C[col], shade=False)
        L.ellipse(x, y + ww * 0.35, ww, ww * 0.85, C[col], shade=False)
    # a loose ember above the tip
    ey = y + hh + 1.5 + 2.5 * ((t * 3 + seed * 0.37) % 1.0)
    ex = x + math.sin(ph * 3 + seed) * 1.5
    L.px(ex, ey, C["fire2"])


def bow(L, grip, a, draw=0.0, span=7.0, depth=2.6, arrow=True, ramp="wood"):
    """Bow held at `grip`, aimed along `a`. Returns the string's nock point."""
    d = (math.cos(math.radians(a)), math.sin(math.radians(a)))
    n = (-d[1], d[0])
    pts = []
    for i in range(13):
        u = -1 + i / 6
        pts.append((grip[0] + n[0] * span * u - d[0] * depth * u * u,
                    grip[1] + n[1] * span * u - d[1] * depth * u * u))
    for p, q in zip(pts, pts[1:]):
        L.capsule(p, q, 0.95, R[ramp])
    L.ellipse(grip[0], grip[1], 1.2, 1.2, R["leather"])
    nock = (grip[0] - d[0] * (depth + 0.5 + draw * 4.5), grip[1] - d[1] * (depth + 0.5 + draw * 4.5))
    L.line(pts[0], nock, C["cloth1"])
    L.line(pts[-1], nock, C["cloth1"])
    if arrow:
        head = polar(*nock, a, 11.0)
        L.line(nock, head, C["wood2"])
        L.poly([polar(*head, a + 90, 1.3), polar(*head, a - 90, 1.3), polar(*head, a, 2.5)], R["steel"],
               flat=True)
        L.line(polar(*nock, a + 150, 1.6), nock, C["cloth2"])
        L.line(polar(*nock, a - 150, 1.6), nock, C["cloth2"])
    return nock


def crossbow(L, grip, a, loaded=True, recoil=0.0):
    """Heavy crossbow: stock along `a`, bow across its front. `grip` is the trigger hand."""
    g = polar(*grip, a, -recoil)
    front = polar(*g, a, 11.0)
    L.capsule(polar(*g, a, -4.0), front, 1.6, R["wood"])
    L.capsule(polar(*g, a, -4.0), polar(*polar(*g, a, -5.5), a - 90, 1.5), 1.6, R["wood"])
    # prod (bow arms) bent back from the front end
    tips = [polar(*polar(*front, a + 90, 7.5), a, -3.0), polar(*polar(*front, a - 90, 7.5), a, -3.0)]
    mid = polar(*front, a, 0.5)
    for tp in tips:
        L.capsule(mid, polar(*mid, math.degrees(math.atan2(tp[1] - mid[1], tp[0] - mid[0])), 3.5), 1.3,
                  R["darksteel"])
        L.capsule(polar(*mid, math.degrees(math.atan2(tp[1] - mid[1], tp[0] - mid[0])), 3.0), tp, 0.9,
                  R["darksteel"])
    L.rect(mid[0] - 1.2, mid[1] - 1.2, mid[0] + 1.2, mid[1] + 1.2, R["team"])
    latch = polar(*g, a, 3.0 if loaded else 9.0)
    L.line(tips[0], latch, C["cloth1"])
    L.line(tips[1], latch, C["cloth1"])
    if loaded:
        head = polar(*g, a, 14.5)
        L.capsule(polar(*g, a, 2.0), head, 0.7, R["wood"])
        L.poly([polar(*head, a + 90, 1.8), polar(*head, a - 90, 1.8), polar(*head, a, 3.5)], R["steel"],
               flat=True)


def bomb(L, c, t=0.0, r=3.0, spark=True):
    x, y = c
    L.ellipse(x, y, r, r, R["powder"])
    L.px(x - r * 0.4, y + r * 0.45, C["steel3"])
    L.rect(x - 0.8, y + r - 0.5, x + 1.2, y + r + 1.0, R["darksteel"][1:2])
    fuse = [(x + 0.2, y + r + 1.0), (x + 1.2, y + r + 2.2), (x + 2.4, y + r + 2.6)]
    L.polyline(fuse, C["cloth1"])
    if spark:
        sx, sy = fuse[-1]
        k = int(t * 6) % 3
        L.px(sx, sy + 0.5, C["fire3"])
        for i in range(4):
            ang = 45 + i * 90 + k * 30
            p = polar(sx, sy + 0.5, ang, 1.4 + (k % 2))
            L.px(p[0], p[1], C["fire2"] if i % 2 else C["fire1"])


def staff(L, hand, a, length=21.0, below=5.0, top="ring", t=0.0, glow=0.0):
    x, y = hand
    tip = polar(x, y, a, length - below)
    L.capsule(polar(x, y, a, -below), tip, 0.9, R["wood"])
    if top == "ring":
        L.ellipse(tip[0], tip[1] + 1.6, 2.6, 2.8, R["gold"])
        # open ring; it lights up while a heal is cast
        L.ellipse(tip[0], tip[1] + 1.6, 1.2, 1.4, C["clear"] if glow <= 0 else C["heal3"], shade=False)
    elif top == "crook":
        # a forked top that cradles an orb
        L.capsule(tip, polar(*tip, a + 35, 4.5), 0.8, R["wood"])
        L.capsule(tip, polar(*tip, a - 35, 4.5), 0.8, R["wood"])
    elif top == "skull":
        L.ellipse(tip[0], tip[1] + 1.8, 2.8, 2.5, R["bone"])
        L.px(tip[0] + 0.8, tip[1] + 1.6, C["eye"])
        L.px(tip[0] + 2.0, tip[1] + 1.6, C["eye"])
        L.capsule(polar(*tip, a + 110, 1.0), polar(*tip, a + 150, 4.5), 0.6, R["team"])
    return tip


def halo(L, c, r, col, keep=0.5):
    """Dithered glow: reads as light without washing the ground out."""
    x, y = c
    m = L.ellipse(x, y, r, r, C["clear"], shade=False)  # mask only
    h, w = L.idx.shape
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.sqrt((L.X - x) ** 2 + (L.Y - y) ** 2) / max(r, 1e-3)
    bay = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0
    thr = bay[yy % 4, xx % 4]
    sel = m & (thr < keep * (1.2 - d)) & (L.idx == 0)
    L.idx[sel] = col


def orb(L, c, t, r=2.2, ramp="magic", glow=True):
    x, y = c
    if glow:
        k = 1.0 + 0.25 * math.sin(2 * math.pi * t * 2)
        halo(L, c, r * 2.4 * k, R[ramp][2], keep=0.55)
    L.ellipse(x, y, r, r, R[ramp])
    L.px(x - r * 0.4, y + r * 0.4, R[ramp][-1])


def axe(L, hand, a, length=9.0):
    x, y = hand
    head = polar(x, y, a, length)
    L.capsule(polar(x, y, a, -1.5), head, 0.85, R["wood"])
    # blade on the leading side (clockwise of the handle)
    b0 = polar(*head, a, 0.5)
    b1 = polar(*head, a, -3.5)
    L.poly([b0, b1, polar(*polar(*b1, a, -0.5), a - 90, 3.8), polar(*polar(*b0, a, 1.2), a - 90, 4.0)],
           R["steel"], flat=True)
    L.line(polar(*polar(*b1, a, -0.3), a - 90, 3.6), polar(*polar(*b0, a, 1.0), a - 90, 3.8), C["steel3"])


def hammer(L, hand, a, length=8.0):
    x, y = hand
    head = polar(x, y, a, length)
    L.capsule(polar(x, y, a, -1.5), head, 0.85, R["wood"])
    h0 = polar(*head, a + 90, 2.6)
    h1 = polar(*head, a - 90, 2.6)
    L.capsule(h0, h1, 1.7, R["darksteel"])


def sack(L, c, r=3.4, ramp="robe"):
    x, y = c
    L.ellipse(x, y, r, r * 1.05, R[ramp])
    L.rect(x - 1.0, y + r - 0.5, x + 1.0, y + r + 1.2, R["leather"][1:2])
    L.ellipse(x + 0.2, y + r + 1.4, 1.5, 0.8, R[ramp])


def arc_band(L, cx, cy, r0, r1, a0, a1, col):
    """Motion smear between two angles (degrees, counter-clockwise from a0 to a1 or back)."""
    dx, dy = L.X - cx, L.Y - cy
    d = np.sqrt(dx * dx + dy * dy)
    ang = np.degrees(np.arctan2(dy, dx))
    lo, hi = min(a0, a1), max(a0, a1)
    m = np.zeros(L.X.shape, bool)
    for off in (-360, 0, 360):
        m |= (ang + off >= lo) & (ang + off <= hi)
    m &= (d >= r0) & (d <= r1)
    L.idx[m] = col
    return m


def trail(L, samples):
    """Swept area of a blade: `samples` are (inner, outer) point pairs from oldest to newest."""
    n = len(samples)
    for i in range(n - 1):
        (a0, b0), (a1, b1) = samples[i], samples[i + 1]
        L.poly([a0, b0, b1, a1], C["trail"], shade=False)
    for i in range(n - 1):
        r = 0.4 + 0.8 * i / max(1, n - 2)
        L.capsule(samples[i][1], samples[i + 1][1], r, C["trail_hi"], shade=False)


def puff(L, c, r, dark=False):
    x, y = c
    L.ellipse(x, y, r, r * 0.85, C["smoke"] if dark else C["smoke_l"], shade=False)


def sparkle(L, c, size, col):
    x, y = c
    L.px(x, y, col)
    for k in range(1, int(size) + 1):
        L.px(x + k, y, col)
        L.px(x - k, y, col)
        L.px(x, y + k, col)
        L.px(x, y - k, col)


def plus(L, c, col, edge=None):
    x, y = c
    if edge is not None:
        L.rect(x - 2, y - 1, x + 3, y + 2, edge)
        L.rect(x - 1, y - 2, x + 2, y + 3, edge)
    L.rect(x - 1.0, y, x + 2.0, y + 1.0, col)
    L.rect(x, y - 1.0, x + 1.0, y + 2.0, col)
