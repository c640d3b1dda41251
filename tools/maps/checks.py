"""Playability checks run on every map, both on the generator's result and on the
files read back from disk, so a hand edit in Tiled that seals off a start is caught.

Walking is checked with 8-neighbour moves that may not cut a corner between two
blocked cells. The game's path search does allow such cuts, so a map that passes
here is at least as connected in the game.
"""

import math
import heapq

import numpy as np

from .terrain import GRASS, SAND

MIN_SIZE, MAX_SIZE = 48, 128
MAX_TREES = 400
# the game paints offsets -8..+8 around the castle's cell
BUILD_HALF = 8
MIN_BUILD_FREE = 0.90
# room kept for footprints we do not know exactly: castles and other pre-placed
# buildings block [X-3, X+3) x [Y-3, Y+3) around their point, gold mines
# [X-2, X+2) x [Y-2, Y+2)
CASTLE_HALF = 3
MINE_HALF = 2
NEAR_MINE = 14.0
# opponents try building spots up to 6 cells from their castle
ENEMY_BUILD_HALF = 7


class MapError(Exception):
    pass


NEIGHBOURS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]


def walkable_ground(data):
    return np.isin(data.terrain, (GRASS, SAND))


def _block(mask, x0, y0, half):
    h, w = mask.shape
    mask[max(0, y0 - half) : min(h, y0 + half), max(0, x0 - half) : min(w, x0 + half)] = True


def blocked_cells(data):
    """Cells a unit cannot stand on when the match starts."""
    blocked = ~walkable_ground(data)
    for x, y in data.trees:
        blocked[y, x] = True
    for x, y in data.mines:
        _block(blocked, x, y, MINE_HALF)
    for x, y in data.starts:
        _block(blocked, x, y, CASTLE_HALF)
    for _, _, x, y in data.buildings:
        _block(blocked, int(math.floor(x)), int(math.floor(y)), CASTLE_HALF)
    return blocked


def ring(x0, y0, half, w, h):
    """Cells just outside the square [x0-half, x0+half) x [y0-half, y0+half)."""
    out = []
    for y in range(y0 - half - 1, y0 + half + 1):
        for x in range(x0 - half - 1, x0 + half + 1):
            inside = x0 - half <= x < x0 + half and y0 - half <= y < y0 + half
            if not inside and 0 <= x < w and 0 <= y < h:
                out.append((x, y))
    return out


def flood(blocked, seeds):
    """Walking cost from the nearest seed to every cell (1 straight, 1.4 diagonal, as the
    game's path search counts it); -1 where no walk leads."""
    h, w = blocked.shape
    dist = np.full((h, w), -1.0)
    best = {}
    heap = []
    for x, y in seeds:
        if not blocked[y, x]:
            best[(x, y)] = 0
            heap.append((0, x, y))
    heapq.heapify(heap)
    while heap:
        d, x, y = heapq.heappop(heap)
        if dist[y, x] >= 0:
            continue
        dist[y, x] = d / 10.0
        for dx, dy in NEIGHBOURS:
            nx, ny = x + dx, y + dy
            if not (0 <= nx < w and 0 <= ny < h) or blocked[ny, nx] or dist[ny, nx] >= 0:
                continue
            if dx and dy and (blocked[y, nx] or blocked[ny, x]):
                continue
            nd = d + (14 if dx and dy else 10)
            if nd < best.get((nx, ny), 1 << 60):
                best[(nx, ny)] = nd
                heapq.heappush(heap, (nd, nx, ny))
    return dist


def _reached(dist, cells):
    vals = [dist[y, x] for x, y in cells if dist[y, x] >= 0]
    return round(float(min(vals)), 1) if vals else None


def check_map(data):
    """Raise MapError on the first broken rule; return a report dict otherwise."""
    where = data.file
    w, h = data.width, data.height
    if not (MIN_SIZE <= w <= MAX_SIZE and MIN_SIZE <= h <= MAX_SIZE):
        raise MapError(f"{where}: size {w}x{h} outside {MIN_SIZE}..{MAX_SIZE}")
    if not 2 <= data.players <= 4:
        raise MapError(f"{where}: {data.players} start positions, need 2..4")
    if len(data.trees) > MAX_TREES:
        raise MapError(f"{where}: {len(data.trees)} trees, at most {MAX_TREES}")

    ground = walkable_ground(data)

    def inside(x, y):
        return 0 <= x < w and 0 <= y < h

    for kind, pts in (("start", data.starts), ("mine", data.mines), ("sheep", data.sheep)):
        for x, y in pts:
            if not inside(int(math.floor(x)), int(math.floor(y))):
                raise MapError(f"{where}: {kind} at ({x}, {y}) outside the map")
    for x, y in data.trees:
        if not inside(x, y) or not ground[y, x]:
            raise MapError(f"{where}: tree at cell ({x}, {y}) not on walkable ground")

    blocked = blocked_cells(data)
    tree_mask = np.zeros((h, w), dtype=bool)
    for x, y in data.trees:
        tree_mask[y, x] = True
    mine_mask = np.zeros((h, w), dtype=bool)
    for x, y in data.mines:
        _block(mine_mask, x, y, MINE_HALF)

    report = {"file": data.file, "size": f"{w}x{h}", "players": data.players,
              "trees": len(data.trees), "sheep": len(data.sheep), "mines": len(data.mines),
              "starts": []}

    seeds = [ring(x, y, CASTLE_HALF, w, h) for x, y in data.starts]
    for i, (x, y) in enumerate(data.starts):
        free_seeds = [c for c in seeds[i] if not blocked[c[1], c[0]]]
        if len(free_seeds) < len(seeds[i]):
            raise MapError(f"{where}: start {i + 1} at ({x}, {y}) is hemmed in: "
                           f"{len(seeds[i]) - len(free_seeds)} cells next to the castle blocked")
        free = total = 0
        for cy in range(y - BUILD_HALF, y + BUILD_HALF + 1):
            for cx in range(x - BUILD_HALF, x + BUILD_HALF + 1):
                total += 1
                if inside(cx, cy) and ground[cy, cx] and not tree_mask[cy, cx] \
                        and not mine_mask[cy, cx]:
                    free += 1
        if free < MIN_BUILD_FREE * total:
            raise MapError(f"{where}: start {i + 1} building area only {free}/{total} free")
        e = ENEMY_BUILD_HALF
        near = (slice(max(0, y - e), y + e + 1), slice(max(0, x - e), x + e + 1))
        if not (ground[near] & ~tree_mask[near] & ~mine_mask[near]).all() \
                or y - e < 0 or x - e < 0 or y + e >= h or x + e >= w:
            raise MapError(f"{where}: start {i + 1} has blocked cells within {e} of it")
        report["starts"].append({"n": i + 1, "pos": (x, y), "build_free": f"{free}/{total}"})

    dist = [flood(blocked, s) for s in seeds]
    for i in range(data.players):
        for j in range(data.players):
            if i != j and _reached(dist[i], seeds[j]) is None:
                raise MapError(f"{where}: start {j + 1} cannot be reached on foot from "
                               f"start {i + 1}")
    for x, y in data.mines:
        if _reached(dist[0], ring(x, y, MINE_HALF, w, h)) is None:
            raise MapError(f"{where}: gold mine at ({x}, {y}) cannot be reached")
    for x, y in data.sheep:
        c = (int(math.floor(x)), int(math.floor(y)))
        if blocked[c[1], c[0]] or dist[0][c[1], c[0]] < 0:
            raise MapError(f"{where}: sheep at ({x}, {y}) stands on a blocked or cut-off cell")
    for kind, side, x, y in data.units:
        c = (int(math.floor(x)), int(math.floor(y)))
        if not inside(*c) or blocked[c[1], c[0]] or dist[0][c[1], c[0]] < 0:
            raise MapError(f"{where}: {side} {kind} at ({x}, {y}) stands on a blocked cell")

    for i, (x, y) in enumerate(data.starts):
        s = report["starts"][i]
        near = [math.hypot(mx - x, my - y) for mx, my in data.mines]
        if not near or min(near) > NEAR_MINE:
            raise MapError(f"{where}: no gold mine within {NEAR_MINE} of start {i + 1}")
        mine_steps = [_reached(dist[i], ring(mx, my, MINE_HALF, w, h)) for mx, my in data.mines]
        s["mine_steps"] = sorted(v for v in mine_steps if v is not None)[:3]
        s["trees_r16"] = sum(1 for tx, ty in data.trees
                             if math.hypot(tx + 0.5 - x, ty + 0.5 - y) < 16)
        s["sheep_r16"] = sum(1 for sx, sy in data.sheep if math.hypot(sx - x, sy - y) < 16)
        s["to_starts"] = [_reached(dist[i], seeds[j]) for j in range(data.players) if j != i]
    return report


def unreachable_ground(data):
    """Walkable ground that no start can ever reach, even after every tree is felled."""
    blocked = ~walkable_ground(data)
    mines = np.zeros_like(blocked)
    for x, y in data.mines:
        _block(mines, x, y, MINE_HALF)
    seeds = [c for x, y in data.starts for c in ring(x, y, CASTLE_HALF, data.width, data.height)]
    dist = flood(blocked | mines, seeds)
    return walkable_ground(data) & ~mines & (dist < 0)
