"""Indexed pixel-art raster.

All drawing happens at the logical resolution in local coordinates: x to the right, y UP, origin
at the layer's anchor (for units: the feet centre). Shapes fill with a colour ramp and get a simple
directional shading (light from the upper left). Parts are drawn on their own layer and pasted
with a 1 px dark outline, so overlapping parts stay readable.
"""

import math

import numpy as np

from .palette import C

LIGHT = np.array([-0.55, 0.835])  # towards the light, local coords (y up)


def shade_index(v, ramp, hi=0.72, lo=-0.38, mid_hi=0.3):
    """Quantise a shading value (-1..1, lit side positive) onto a ramp of 2..4 colours."""
    ramp = list(ramp)
    out = np.full(v.shape, ramp[1] if len(ramp) > 1 else ramp[0], np.uint8)
    if len(ramp) >= 2:
        out[v < lo] = ramp[0]
    if len(ramp) >= 3:
        out[v >= mid_hi] = ramp[2]
    if len(ramp) >= 4:
        out[v >= hi] = ramp[3]
    return out


class Layer:
    def __init__(self, w, h, ox, oy):
        self.w, self.h, self.ox, self.oy = w, h, ox, oy
        self.idx = np.zeros((h, w), np.uint8)
        xs = np.arange(w) + 0.5 - ox
        ys = oy - (np.arange(h) + 0.5)
        self.X = np.broadcast_to(xs[None, :], (h, w))
        self.Y = np.broadcast_to(ys[:, None], (h, w))

    def blank(self):
        return Layer(self.w, self.h, self.ox, self.oy)

    # -- filling -----------------------------------------------------------------------------
    def fill(self, mask, ramp, v=None, **kw):
        if isinstance(ramp, (int, np.integer)):
            self.idx[mask] = ramp
            return mask
        if v is None or len(ramp) == 1:
            self.idx[mask] = ramp[1] if len(ramp) > 1 else ramp[0]
            return mask
        q = shade_index(v, ramp, **kw)
        self.idx[mask] = q[mask]
        return mask

    def ellipse(self, cx, cy, rx, ry, ramp, shade=True, rot=0.0, clip=None, **kw):
        dx, dy = self.X - cx, self.Y - cy
        if rot:
            a = math.radians(rot)
            dx, dy = dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)
        nx, ny = dx / max(rx, 1e-3), dy / max(ry, 1e-3)
        mask = nx * nx + ny * ny <= 1.0
        if clip is not None:
            mask &= clip
        v = None
        if shade:
            v = nx * LIGHT[0] + ny * LIGHT[1]
        return self.fill(mask, ramp, v, **kw)

    def capsule(self, p0, p1, r, ramp, shade=True, clip=None, **kw):
        (x0, y0), (x1, y1) = p0, p1
        ddx, ddy = x1 - x0, y1 - y0
        ll = ddx * ddx + ddy * ddy
        px, py = self.X - x0, self.Y - y0
        if ll < 1e-9:
            t = np.zeros_like(px)
        else:
            t = np.clip((px * ddx + py * ddy) / ll, 0.0, 1.0)
        qx, qy = px - t * ddx, py - t * ddy
        d2 = qx * qx + qy * qy
        mask = d2 <= r * r
        if clip is not None:
            mask &= clip
        v = None
        if shade:
            v = (qx * LIGHT[0] + qy * LIGHT[1]) / max(r, 1e-3)
        return self.fill(mask, ramp, v, **kw)

    def poly(self, pts, ramp, shade=True, clip=None, flat=False, **kw):
        mask = poly_mask(self.X, self.Y, pts)
        if clip is not None:
            mask &= clip
        v = None
        if shade and not flat:
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
            ext = max(max(xs) - min(xs), max(ys) - min(ys), 1) / 2
            v = ((self.X - cx) * LIGHT[0] + (self.Y - cy) * LIGHT[1]) / ext
        return self.fill(mask, ramp, v, **kw)

    def rect(self, x0, y0, x1, y1, ramp, shade=False, clip=None, **kw):
        """Axis-aligned box covering local x in [x0, x1), y in [y0, y1)."""
        mask = (self.X >= x0) & (self.X < x1) & (self.Y >= y0) & (self.Y < y1)
        if clip is not None:
            mask &= clip
        v = None
        if shade:
            cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
            v = ((self.X - cx) / max((x1 - x0) / 2, 1e-3) * LIGHT[0]
                 + (self.Y - cy) / max((y1 - y0) / 2, 1e-3) * LIGHT[1])
        return self.fill(mask, ramp, v, **kw)

    def box_mask(self, x0, y0, x1, y1):
        return (self.X >= x0) & (self.X < x1) & (self.Y >= y0) & (self.Y < y1)

    def px(self, x, y, col):
        ix, iy = int(math.floor(self.ox + x)), int(math.floor(self.oy - y - 1e-9))
        if 0 <= ix < self.w and 0 <= iy < self.h:
            self.idx[iy, ix] = col

    def line(self, p0, p1, col):
        """One-pixel line between two local points."""
        (x0, y0), (x1, y1) = p0, p1
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            self.px(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, col)

    def polyline(self, pts, col):
        for a, b in zip(pts, pts[1:]):
            self.line(a, b, col)

    # -- composition ---------------------------------------------------------------------------
    def mask(self):
        return self.idx != 0

    def paste(self, other, outline=True, ocol=None, under=False):
        """Composite `other` on top (or beneath, with under=True), outlining its silhouette."""
        m = other.idx != 0
        if not m.any():
            return
        if outline:
            ring = dilate(m) & ~m
            if under:
                ring &= self.idx == 0
            self.idx[ring] = C["outline"] if ocol is None else ocol
        if under:
            sel = m & (self.idx == 0)
        else:
            sel = m
        self.idx[sel] = other.idx[sel]

    def outline_all(self, ocol=None):
        m = self.idx != 0
        ring = dilate(m) & ~m
        self.idx[ring] = C["outline"] if ocol is None else ocol

    def shifted(self, dx, dy):
        """Copy moved by whole pixels (dx right, dy up)."""
        out = self.blank()
        out.idx = shift(self.idx, int(round(dx)), int(round(-dy)))
        return out

    def recentred(self, w, h, ox, oy):
        """Same picture on a canvas of another size, the anchor moved to (ox, oy)."""
        out = Layer(w, h, ox, oy)
        dx, dy = int(ox - self.ox), int(oy - self.oy)
        big = np.zeros((max(h, self.h) + abs(dy) * 2, max(w, self.w) + abs(dx) * 2), np.uint8)
        oy0, ox0 = abs(dy), abs(dx)
        big[oy0:oy0 + self.h, ox0:ox0 + self.w] = self.idx
        y0, x0 = oy0 - dy, ox0 - dx
        out.idx[:, :] = big[y0:y0 + h, x0:x0 + w]
        return out

    def rotated(self, deg, cx=0.0, cy=0.0):
        """Copy rotated counter-clockwise about a local point, nearest neighbour."""
        out = self.blank()
        a = math.radians(deg)
        ca, sa = math.cos(a), math.sin(a)
        # inverse map: source = R(-a) * (dest - c) + c
        dx, dy = self.X - cx, self.Y - cy
        sx = ca * dx + sa * dy + cx
        sy = -sa * dx + ca * dy + cy
        ix = np.floor(self.ox + sx).astype(int)
        iy = np.floor(self.oy - sy).astype(int)
        ok = (ix >= 0) & (ix < self.w) & (iy >= 0) & (iy < self.h)
        out.idx[ok] = self.idx[iy[ok], ix[ok]]
        return out


def dilate(m):
    d = m.copy()
    d[1:, :] |= m[:-1, :]
    d[:-1, :] |= m[1:, :]
    d[:, 1:] |= m[:, :-1]
    d[:, :-1] |= m[:, 1:]
    return d


def shift(a, dx, dy):
    """Shift a 2D array by whole pixels (dx right, dy down), filling with zeros."""
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    if xs0 < xs1 and ys0 < ys1:
        out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = a[ys0:ys1, xs0:xs1]
    return out


def poly_mask(X, Y, pts):
    """Even-odd point-in-polygon test on pixel centres."""
    inside = np.zeros(X.shape, bool)
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % n]
        if y0 == y1:
            continue
        cond = (Y >= min(y0, y1)) & (Y < max(y0, y1))
        xint = x0 + (Y - y0) * (x1 - x0) / (y1 - y0)
        inside ^= cond & (X < xint)
    return inside


def to_rgba(idx, pal):
    return pal[idx]


def upscale(img, k):
    if k == 1:
        return img
    return np.repeat(np.repeat(img, k, axis=0), k, axis=1)


def polar(cx, cy, ang, dist):
    a = math.radians(ang)
    return (cx + math.cos(a) * dist, cy + math.sin(a) * dist)


def lerp(a, b, t):
    return a + (b - a) * t
