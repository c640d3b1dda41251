"""Turns a map plan (lakes, rivers, cliffs, fords, clearings, forests, flocks, mines,
start positions) into cell arrays and object lists.

Cells use the game's frame: cell (x, y) covers [x, x+1) x [y, y+1) in world units,
y grows upwards, the origin is the map's bottom-left corner. Arrays are indexed
[y, x]. Every feature is given once, for the first player, and copied onto the
other players by rotating it about the map centre, so multi-player maps are
fair by construction. With 2 or 4 players on a square map the rotation maps
cells onto cells, and the result is made exactly symmetric afterwards.
"""

import math
from dataclasses import dataclass, field

import numpy as np

from .noise import SymmetricNoise, ValueNoise

GRASS, SAND, WATER, CLIFF = 0, 1, 2, 3


@dataclass
class Shape:
    points: list  # polyline; a single point makes a disc
    half_width: float
    wobble: float = 0.0  # how far noise may push the edge, in cells


@dataclass
class MapData:
    """Everything that goes into one map file."""

    key: str
    map_id: int
    name: str
    description: str
    width: int
    height: int
    terrain: np.ndarray  # [y, x] of GRASS/SAND/WATER/CLIFF
    variant: np.ndarray  # [y, x] small ints used to pick tile variants
    trees: list = field(default_factory=list)  # cells (x, y)
    sheep: list = field(default_factory=list)  # world points
    mines: list = field(default_factory=list)  # world points, whole numbers
    starts: list = field(default_factory=list)  # world points, whole numbers, in number order
    units: list = field(default_factory=list)  # (kind, side, wx, wy)
    buildings: list = field(default_factory=list)  # (kind, side, wx, wy)

    @property
    def players(self):
        return len(self.starts)

    @property
    def preview_file(self):
        return f"{self.key}_preview.png"

    @property
    def file(self):
        return f"{self.key}.json"


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0.0:
        return np.hypot(px - ax, py - ay)
    t = np.clip(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0)
    return np.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polyline_distance(px, py, points):
    if len(points) == 1:
        (ax, ay) = points[0]
        return np.hypot(px - ax, py - ay)
    best = None
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        d = _segment_distance(px, py, ax, ay, bx, by)
        best = d if best is None else np.minimum(best, d)
    return best


class MapBuilder:
    def __init__(self, key, map_id, name, description, size, order, seed):
        self.key = key
        self.map_id = map_id
        self.name = name
        self.description = description
        self.size = size
        self.order = order  # rotation order of the layout: 1 (none), 2, 3 or 4
        self.seed = seed
        self.centre = (size / 2.0, size / 2.0)
        self.rng = np.random.default_rng(seed)
        self.edge_noise = SymmetricNoise(seed * 7 + 1, self.centre, order)
        self.sand_noise = SymmetricNoise(seed * 7 + 2, self.centre, order)
        self.variant_noise = SymmetricNoise(seed * 7 + 3, self.centre, order)
        self.warp_noise = SymmetricNoise(seed * 7 + 5, self.centre, order)
        self.warp = 4.0  # cells by which shapes bend away from their drawn lines
        self.forest_noise = ValueNoise(seed * 7 + 4)
        self.water = []
        self.cliffs = []
        self.fords = []
        self.passes = []
        self.clearings = []  # (x, y, r): ground only, no trees
        self.forests = []  # (x, y, r, density, wobble)
        self.flocks = []  # (x, y, count)
        self.mine_points = []
        self.start_points = []
        self.sea_radius = None  # round maps: water beyond this distance from the centre
        self.units = []
        self.buildings = []

    # --- symmetry -----------------------------------------------------------------

    def rotate(self, p, k):
        cx, cy = self.centre
        a = 2.0 * math.pi * k / self.order
        c, s = math.cos(a), math.sin(a)
        x, y = p[0] - cx, p[1] - cy
        return (cx + c * x - s * y, cy + s * x + c * y)

    def orbit(self, p):
        return [self.rotate(p, k) for k in range(self.order)]

    def _orbit_shape(self, points, half_width, wobble):
        return [
            Shape([self.rotate(p, k) for p in points], half_width, wobble)
            for k in range(self.order)
        ]

    # --- plan -----------------------------------------------------------------------

    def lake(self, centre, radius, wobble=1.5):
        self.water += self._orbit_shape([centre], radius, wobble)

    def river(self, points, width, wobble=1.0):
        self.water += self._orbit_shape(points, width / 2.0, wobble)

    def cliff(self, points, width, wobble=1.0):
        self.cliffs += self._orbit_shape(points, width / 2.0, wobble)

    def ford(self, points, width):
        self.fords += self._orbit_shape(points, width / 2.0, 0.7)

    def cliff_pass(self, points, width):
        self.passes += self._orbit_shape(points, width / 2.0, 0.0)

    def clearing(self, centre, radius):
        for p in self.orbit(centre):
            self.clearings.append((p[0], p[1], radius))

    def forest(self, centre, radius, density=0.75, wobble=None):
        if wobble is None:
            wobble = 0.5 * radius  # ragged edges, but a small wood stays small
        self.forests.append((centre[0], centre[1], radius, density, wobble))

    def flock(self, centre, count):
        self.flocks.append((centre[0], centre[1], count))
        self.clearing(centre, 3.0)

    def mine(self, pos):
        self.mine_points.append(pos)
        self.clearing(pos, 3.6)

    def start(self, pos):
        self.start_points.append(pos)
        self.clearing(pos, 10.5)

    def round_island(self, radius):
        self.sea_radius = radius

    def unit(self, kind, side, pos):
        self.units.append((kind, side, pos[0], pos[1]))

    def building(self, kind, side, pos):
        self.buildings.append((kind, side, pos[0], pos[1]))
        self.clearing(pos, 4.0)

    # --- build ----------------------------------------------------------------------

    def _cell_centres(self):
        n = self.size
        ys, xs = np.mgrid[0:n, 0:n]
        return xs + 0.5, ys + 0.5

    def _mask(self, shapes, px, py, noise):
        m = np.zeros(px.shape, dtype=bool)
        for s in shapes:
            d = polyline_distance(px, py, s.points)
            m |= d + s.wobble * noise < s.half_width
        return m

    def _symmetrise(self, arr):
        """Copy each rotation orbit's first cell onto the rest (orders 2 and 4 only)."""
        if self.order not in (2, 4):
            return arr
        n = self.size
        out = arr.copy()
        ys, xs = np.mgrid[0:n, 0:n]
        # orbit representative: the first of the orbit in the bottom-left quadrant order
        rep_x, rep_y = xs.copy(), ys.copy()
        cx, cy = xs, ys
        for _ in range(self.order - 1):
            if self.order == 2:
                cx, cy = n - 1 - cx, n - 1 - cy
            else:
                cx, cy = n - 1 - cy, cx  # one quarter turn, counter-clockwise
            better = (cy * n + cx) < (rep_y * n + rep_x)
            rep_x = np.where(better, cx, rep_x)
            rep_y = np.where(better, cy, rep_y)
        out[:, :] = arr[rep_y, rep_x]
        return out

    def _snap_cell(self, p):
        return (int(math.floor(p[0] + 1e-6)), int(math.floor(p[1] + 1e-6)))

    def _snap_point(self, p):
        return (int(round(p[0])), int(round(p[1])))

    def _warped(self, px, py):
        # the gradient of a rotation-invariant field turns with the layout, so bending
        # the shapes along it keeps every player's copy alike
        scale, e = 14.0, 0.5
        f = self.warp_noise.fractal
        gx = (f(px + e, py, scale, 2) - f(px - e, py, scale, 2)) / (2 * e)
        gy = (f(px, py + e, scale, 2) - f(px, py - e, scale, 2)) / (2 * e)
        k = self.warp * scale / 2.0
        return px + k * gx, py + k * gy

    def build(self):
        n = self.size
        px0, py0 = self._cell_centres()
        px, py = self._warped(px0, py0)
        edge = self.edge_noise.fractal(px0, py0, 5.0)

        water = self._mask(self.water, px, py, edge)
        if self.sea_radius is not None:
            r = np.hypot(px0 - self.centre[0], py0 - self.centre[1])
            water |= r + 2.0 * edge > self.sea_radius
        cliff = self._mask(self.cliffs, px, py, edge) & ~water

        ford = self._mask(self.fords, px, py, edge)
        water &= ~ford
        cliff &= ~self._mask(self.passes, px, py, edge)

        clear = np.zeros((n, n), dtype=bool)
        for cx, cy, r in self.clearings:
            clear |= np.hypot(px0 - cx, py0 - cy) < r
        water &= ~clear
        cliff &= ~clear

        cliff = self._tidy_cliffs(cliff)

        terrain = np.full((n, n), GRASS, dtype=np.int8)
        terrain[cliff] = CLIFF
        terrain[water] = WATER
        terrain[self._beach(water, px0, py0) & ~water & ~cliff] = SAND
        terrain[ford & ~water & ~cliff] = SAND
        terrain = self._symmetrise(terrain)

        v = self.variant_noise.fractal(px0, py0, 3.0, octaves=2)
        variant = np.zeros((n, n), dtype=np.int8)
        variant[v > 0.25] = 1
        variant[v > 0.55] = 2
        variant = self._symmetrise(variant)

        data = MapData(
            key=self.key,
            map_id=self.map_id,
            name=self.name,
            description=self.description,
            width=n,
            height=n,
            terrain=terrain,
            variant=variant,
        )
        clear = self._symmetrise(clear)
        data.starts = [self._snap_point(q) for p in self.start_points for q in self.orbit(p)]
        data.starts = self._start_order(data.starts)
        data.mines = [self._snap_point(q) for p in self.mine_points for q in self.orbit(p)]
        data.trees = self._place_trees(terrain, clear)
        data.sheep = self._place_sheep()
        data.units = list(self.units)
        data.buildings = list(self.buildings)
        return data

    def _start_order(self, starts):
        # each listed start brings its rotated copies; number them copy by copy so that
        # start k of every orbit follows the player order 1..N
        per = self.order
        count = len(self.start_points)
        return [starts[i * per + k] for k in range(per) for i in range(count)]

    def _tidy_cliffs(self, cliff):
        # a cliff is drawn as a top plus a face below it, so it needs to be two cells
        # tall; lone cells and one-row slivers are dropped
        c = cliff.copy()
        for _ in range(3):
            up = np.zeros_like(c)
            up[:-1, :] = c[1:, :]
            down = np.zeros_like(c)
            down[1:, :] = c[:-1, :]
            c &= up | down
            left = np.zeros_like(c)
            left[:, 1:] = c[:, :-1]
            right = np.zeros_like(c)
            right[:, :-1] = c[:, 1:]
            c &= left | right
        return c

    def _beach(self, water, px, py):
        n = self.size
        near1 = np.zeros_like(water)
        near2 = np.zeros_like(water)
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                shifted = np.zeros_like(water)
                ys = slice(max(0, dy), n + min(0, dy))
                yd = slice(max(0, -dy), n + min(0, -dy))
                xs = slice(max(0, dx), n + min(0, dx))
                xd = slice(max(0, -dx), n + min(0, -dx))
                shifted[yd, xd] = water[ys, xs]
                if max(abs(dx), abs(dy)) <= 1:
                    near1 |= shifted
                near2 |= shifted
        sand = self.sand_noise.fractal(px, py, 4.0)
        return (near1 & (sand > -0.45)) | (near2 & (sand > 0.5))

    def _place_trees(self, terrain, clear):
        n = self.size
        cells = set()
        for fx, fy, r, density, wobble in self.forests:
            local = []
            for cy in range(int(fy - r - 3), int(fy + r + 4)):
                for cx in range(int(fx - r - 3), int(fx + r + 4)):
                    x, y = cx + 0.5, cy + 0.5
                    d = math.hypot(x - fx, y - fy)
                    e = float(self.forest_noise.fractal(x, y, 3.0))
                    keep = d + wobble * e < r and self.rng.random() < density
                    if keep:
                        local.append((x, y))
            for k in range(self.order):
                for p in local:
                    cells.add(self._snap_cell(self.rotate(p, k)))
        trees = []
        for x, y in sorted(cells, key=lambda c: (c[1], c[0])):
            if 0 <= x < n and 0 <= y < n and terrain[y, x] == GRASS and not clear[y, x]:
                trees.append((x, y))
        return trees

    def _place_sheep(self):
        sheep = []
        for fx, fy, count in self.flocks:
            local = []
            for i in range(count):
                a = 2.0 * math.pi * (i + self.rng.random() * 0.5) / count
                r = 0.8 + self.rng.random() * 1.2
                local.append((fx + r * math.cos(a), fy + r * math.sin(a)))
            for k in range(self.order):
                for p in local:
                    q = self.rotate(p, k)
                    sheep.append((round(q[0], 2), round(q[1], 2)))
        return sheep
