"""Seeded value noise, plus a version averaged over a rotation group so that
noisy shore lines and forest edges come out the same for every player."""

import math

import numpy as np


class ValueNoise:
    PERIOD = 256

    def __init__(self, seed):
        rng = np.random.default_rng(seed)
        self.lattice = rng.random((self.PERIOD, self.PERIOD)) * 2.0 - 1.0

    def sample(self, x, y):
        x = np.asarray(x, dtype=np.float64)
        y = np.asarray(y, dtype=np.float64)
        x0 = np.floor(x)
        y0 = np.floor(y)
        fx = x - x0
        fy = y - y0
        # smoothstep keeps the gradient continuous at lattice lines
        sx = fx * fx * (3.0 - 2.0 * fx)
        sy = fy * fy * (3.0 - 2.0 * fy)
        p = self.PERIOD
        ix = x0.astype(np.int64) % p
        iy = y0.astype(np.int64) % p
        jx = (ix + 1) % p
        jy = (iy + 1) % p
        g = self.lattice
        a = g[iy, ix] + (g[iy, jx] - g[iy, ix]) * sx
        b = g[jy, ix] + (g[jy, jx] - g[jy, ix]) * sx
        return a + (b - a) * sy

    def fractal(self, x, y, scale, octaves=3):
        total = 0.0
        amp = 1.0
        norm = 0.0
        freq = 1.0 / scale
        for o in range(octaves):
            # offset each octave so the lattices do not line up
            total = total + amp * self.sample(x * freq + 17.3 * o, y * freq + 31.7 * o)
            norm += amp
            amp *= 0.5
            freq *= 2.0
        return total / norm


class SymmetricNoise:
    """Noise that is invariant under rotation by 360/order degrees about centre."""

    def __init__(self, seed, centre, order):
        self.noise = ValueNoise(seed)
        self.cx, self.cy = centre
        self.order = max(1, order)

    def fractal(self, x, y, scale, octaves=3):
        x = np.asarray(x, dtype=np.float64) - self.cx
        y = np.asarray(y, dtype=np.float64) - self.cy
        acc = 0.0
        for k in range(self.order):
            a = 2.0 * math.pi * k / self.order
            c, s = math.cos(a), math.sin(a)
            rx = c * x - s * y + self.cx
            ry = s * x + c * y + self.cy
            acc = acc + self.noise.fractal(rx, ry, scale, octaves)
        # averaging k independent samples shrinks the spread by sqrt(k)
        return np.clip(acc / math.sqrt(self.order), -1.0, 1.0)
