"""Ground tiles: 64 x 64 frames in one row, in ORDER (the maps use tiles.png as a Tiled tileset:
11 columns, tile index = position in ORDER).

Every tile is drawn at 32 x 32 logical pixels with wrap-around, so it tiles with itself; the three
grass variants share one base pattern and keep their decorations off the edges, so they also tile
with each other.
"""

import numpy as np

from .atlas import Atlas
from .palette import ramp_rgb
from .raster import upscale

N = 32
ORDER = ["grass", "grass_2", "grass_3", "sand", "cliff", "cliff_top", "water", "water_2", "building_area",
         "placement_cell", "shadow"]
COLUMNS = len(ORDER)


def periodic_noise(rng, n=N, cells=(4, 8), weights=(0.65, 0.35)):
    """Smooth noise that wraps at the tile edges (bilinear value noise on wrapped lattices)."""
    out = np.zeros((n, n))
    for c, wgt in zip(cells, weights):
        lat = rng.random((c, c))
        ys = np.arange(n) * c / n
        xs = np.arange(n) * c / n
        y0 = np.floor(ys).astype(int)
        x0 = np.floor(xs).astype(int)
        fy = (ys - y0)[:, None]
        fx = (xs - x0)[None, :]
        fy = fy * fy * (3 - 2 * fy)
        fx = fx * fx * (3 - 2 * fx)
        a = lat[y0 % c][:, x0 % c]
        b = lat[y0 % c][:, (x0 + 1) % c]
        cc = lat[(y0 + 1) % c][:, x0 % c]
        d = lat[(y0 + 1) % c][:, (x0 + 1) % c]
        out += wgt * (a * (1 - fx) * (1 - fy) + b * fx * (1 - fy) + cc * (1 - fx) * fy + d * fx * fy)
    return out


class Img:
    def __init__(self, n=N):
        self.a = np.zeros((n, n, 4), np.uint8)
        self.n = n

    def put(self, x, y, rgb, alpha=255, wrap=True):
        n = self.n
        if wrap:
            x, y = x % n, y % n
        elif not (0 <= x < n and 0 <= y < n):
            return
        self.a[y, x] = (*rgb, alpha)

    def fill(self, rgb, alpha=255):
        self.a[..., :3] = rgb
        self.a[..., 3] = alpha


def _grass_base(seed=11):
    rng = np.random.default_rng(seed)
    nz = periodic_noise(rng, cells=(4, 8), weights=(0.55, 0.45))
    img = Img()
    g = [ramp_rgb("grass", i) for i in range(4)]
    soft_dark = tuple((a + b) // 2 for a, b in zip(g[0], g[1]))
    soft_light = tuple((a + b) // 2 for a, b in zip(g[1], g[2]))
    img.fill(g[1])
    img.a[nz > 0.6, :3] = soft_light
    img.a[nz > 0.72, :3] = g[2]
    img.a[nz < 0.33, :3] = soft_dark
    # fine speckle, wrapped
    for _ in range(30):
        x, y = rng.integers(0, N, 2)
        img.put(x, y, soft_light if rng.random() < 0.6 else soft_dark)
    return img


def _tuft(img, x, y, dark, light):
    img.put(x, y, dark, wrap=False)
    img.put(x - 1, y - 1, dark, wrap=False)
    img.put(x + 1, y - 1, dark, wrap=False)
    img.put(x, y - 1, light, wrap=False)
    img.put(x + 2, y - 2, light, wrap=False)
    img.put(x - 2, y - 2, light, wrap=False)


def grass(variant=0):
    img = _grass_base()
    rng = np.random.default_rng(100 + variant)
    g = [ramp_rgb("grass", i) for i in range(4)]
    for _ in range(5 + variant):
        x, y = rng.integers(3, N - 3, 2)
        _tuft(img, int(x), int(y), g[0], g[3])
    if variant == 1:  # a few flowers
        cols = [(255, 240, 120), (255, 255, 255), (255, 160, 190)]
        for i in range(4):
            x, y = rng.integers(3, N - 3, 2)
            c = cols[i % len(cols)]
            for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
                img.put(int(x) + dx, int(y) + dy, c, wrap=False)
            img.put(int(x), int(y), (250, 190, 60), wrap=False)
    if variant == 2:  # pebbles and clover
        st = [ramp_rgb("stone", i) for i in range(4)]
        for i in range(3):
            x, y = (int(v) for v in rng.integers(4, N - 4, 2))
            img.put(x, y, st[2], wrap=False)
            img.put(x + 1, y, st[1], wrap=False)
            img.put(x, y + 1, st[0], wrap=False)
            img.put(x + 1, y + 1, st[0], wrap=False)
            img.put(x, y - 1, st[3], wrap=False)
        for i in range(3):
            x, y = (int(v) for v in rng.integers(4, N - 4, 2))
            for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1), (-1, 1)):
                img.put(x + dx, y + dy, g[0] if (dx + dy) % 2 else g[2], wrap=False)
    return img.a


def sand():
    rng = np.random.default_rng(21)
    nz = periodic_noise(rng, cells=(4, 16), weights=(0.6, 0.4))
    s = [(196, 160, 104), (226, 194, 132), (242, 216, 160), (252, 236, 196)]
    img = Img()
    img.fill(s[1])
    img.a[nz > 0.63, :3] = s[2]
    img.a[nz < 0.35, :3] = s[0]
    for _ in range(50):
        x, y = rng.integers(0, N, 2)
        img.put(x, y, s[3] if rng.random() < 0.5 else s[0])
    # ripples
    for k in range(4):
        y = 4 + k * 8
        x0 = int(rng.integers(0, N))
        for dx in range(7):
            img.put(x0 + dx, y + (1 if dx in (0, 6) else 0), s[0])
            img.put(x0 + dx, y - 1 + (1 if dx in (0, 6) else 0), s[2])
    return img.a


def water(frame=0):
    rng = np.random.default_rng(31)
    nz = periodic_noise(rng, cells=(2, 4), weights=(0.6, 0.4))
    w = [(48, 110, 184), (54, 120, 194), (64, 134, 204), (172, 222, 250)]
    img = Img()
    img.fill(w[1])
    img.a[nz > 0.64, :3] = w[2]
    img.a[nz < 0.3, :3] = w[0]
    # wave crests: short bright strokes that drift between the two frames
    rng2 = np.random.default_rng(33)
    for k in range(6):
        x, y = (int(v) for v in rng2.integers(0, N, 2))
        x += frame * 2
        ln = int(rng2.integers(3, 6))
        for dx in range(ln):
            img.put(x + dx, y, w[3] if 0 < dx < ln - 1 else w[2])
        img.put(x + 1, y + 1, w[0])
        img.put(x + ln - 2, y + 1, w[0])
    return img.a


def _rocks(seed, n_pts, stretch, ramp, crack):
    """Wrapped Voronoi boulders lit from the top: light upper rims, dark lower rims."""
    rng = np.random.default_rng(seed)
    pts = rng.random((n_pts, 2)) * N
    tone = rng.integers(0, 2, n_pts)
    ys, xs = np.mgrid[0:N, 0:N] + 0.5
    best = np.full((N, N), 1e9)
    second = np.full((N, N), 1e9)
    owner = np.zeros((N, N), int)
    for i, (px, py) in enumerate(pts):
        dx = np.abs(xs - px)
        dx = np.minimum(dx, N - dx) * stretch
        dy = np.abs(ys - py)
        dy = np.minimum(dy, N - dy)
        d = np.sqrt(dx * dx + dy * dy)
        closer = d < best
        second = np.where(closer, best, np.minimum(second, d))
        owner = np.where(closer, i, owner)
        best = np.where(closer, d, best)
    img = Img()
    base = np.array([ramp[1], ramp[2]])[tone[owner]]
    img.a[..., :3] = base
    img.a[..., 3] = 255
    up = np.roll(owner, 1, axis=0)
    down = np.roll(owner, -1, axis=0)
    img.a[(up != owner)] = (*ramp[3], 255)
    img.a[(down != owner)] = (*ramp[0], 255)
    img.a[(second - best) < 0.9] = (*crack, 255)
    return img, rng


def cliff():
    """South face of a cliff: the plateau's rim on top, boulders below, a dark foot.

    Only used on the southern edge of a cliff (cliff_top above it, open ground below), so it
    tiles sideways; its top rows continue cliff_top seamlessly."""
    r = [(70, 62, 70), (104, 92, 96), (126, 114, 114), (162, 150, 142)]
    img, rng = _rocks(41, 11, 0.55, r, (44, 36, 46))
    top = cliff_top()
    rim = 6
    img.a[:rim] = top[:rim]
    img.a[rim] = (*CLIFF_RIM, 255)
    img.a[rim + 1] = (*r[3], 255)
    # the face darkens towards its foot, ending in a dark line above the ground
    for y in range(N - 6, N):
        k = (y - (N - 7)) / 7
        img.a[y, :, :3] = (img.a[y, :, :3] * (1 - 0.45 * k)).astype(np.uint8)
    img.a[N - 1, :, :3] = (44, 36, 46)
    return img.a


CLIFF_RIM = (214, 208, 196)


def cliff_top():
    """High rocky ground: big rounded boulders and moss; reads as raised and not a path."""
    st = [(92, 86, 92), (134, 128, 126), (150, 144, 138), (196, 190, 180)]
    img, rng = _rocks(57, 10, 1.0, st, (58, 52, 60))
    moss = [(70, 122, 58), (98, 150, 70)]
    m2 = periodic_noise(np.random.default_rng(52), cells=(2, 4))
    lit = img.a[..., 0] > 120
    img.a[(m2 > 0.62) & lit, :3] = moss[1]
    img.a[(m2 > 0.74) & lit, :3] = moss[0]
    for _ in range(16):
        x, y = rng.integers(0, N, 2)
        img.put(x, y, st[0])
    return img.a


def building_area():
    img = Img()
    img.fill((255, 255, 255), 30)
    # one dotted line on the top and left edges: a grid once the tiles repeat
    for i in range(N):
        if i % 2 == 0:
            img.a[0, i] = (255, 255, 255, 80)
            img.a[i, 0] = (255, 255, 255, 80)
    return img.a


def placement_cell():
    img = Img()
    img.fill((255, 255, 255), 70)
    for i in range(1, N - 1):
        for x, y in ((i, 1), (i, N - 2), (1, i), (N - 2, i)):
            img.a[y, x] = (255, 255, 255, 235)
    for x, y in ((1, 1), (N - 2, 1), (1, N - 2), (N - 2, N - 2)):
        img.a[y, x] = (255, 255, 255, 70)
    img.a[0, :, 3] = 0
    img.a[-1, :, 3] = 0
    img.a[:, 0, 3] = 0
    img.a[:, -1, 3] = 0
    return img.a


def shadow():
    ys, xs = np.mgrid[0:N, 0:N]
    dx = (xs + 0.5 - N / 2) / 12.5
    dy = (ys + 0.5 - N / 2) / 5.5
    d = np.sqrt(dx * dx + dy * dy)
    # stepped falloff keeps it pixel-art rather than a blur
    alpha = np.where(d < 0.6, 110, np.where(d < 0.85, 80, np.where(d < 1.0, 45, 0)))
    img = np.zeros((N, N, 4), np.uint8)
    img[..., :3] = (20, 20, 30)
    img[..., 3] = alpha
    return img


def build():
    atlas = Atlas("tiles", grid=(64, 64, COLUMNS))
    makers = {
        "grass": lambda: grass(0), "grass_2": lambda: grass(1), "grass_3": lambda: grass(2), "sand": sand,
        "cliff": cliff, "cliff_top": cliff_top, "water": lambda: water(0), "water_2": lambda: water(1),
        "building_area": building_area, "placement_cell": placement_cell, "shadow": shadow,
    }
    for name in ORDER:
        pivot = (0.5, 0.5) if name == "shadow" else (0.0, 0.0)
        atlas.add(name, upscale(makers[name](), 2), pivot, index=ORDER.index(name))
    atlas.clip("water", ["water", "water_2"], 2, True)
    return atlas
