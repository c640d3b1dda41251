"""Checks on the checker: each case breaks a generated map in one way and expects the
map checks (or the file reader) to refuse it; the file layout is pinned on a tiny map.
Run with: /usr/bin/python3 tools/gen_maps.py --selftest
"""

import copy
import json

import numpy as np

from . import checks, designs, pipeline, tiled
from .terrain import CLIFF, GRASS, WATER, MapData


def _wall_between_starts(m):
    # water on every cell nearer to start 2 than to start 1 by less than two cells
    (ax, ay), (bx, by) = m.starts[0], m.starts[1]
    ys, xs = np.mgrid[0 : m.height, 0 : m.width]
    da = np.hypot(xs + 0.5 - ax, ys + 0.5 - ay)
    db = np.hypot(xs + 0.5 - bx, ys + 0.5 - by)
    m.terrain[np.abs(da - db) < 1.5] = WATER


def _diagonal_staircase(m):
    # a wall one cell thick along the anti-diagonal through the map: only corner cuts
    # lead through it, and the check must not count those
    n = m.width
    for x in range(n):
        m.terrain[n - 1 - x, x] = CLIFF
    m.trees = [(x, y) for x, y in m.trees if x + y != n - 1]


def _trees_round_start(m):
    x0, y0 = m.starts[0]
    for c in checks.ring(x0, y0, checks.CASTLE_HALF, m.width, m.height):
        m.terrain[c[1], c[0]] = GRASS
        m.trees.append(c)


def _cliff_on_building_area(m):
    x0, y0 = m.starts[0]
    m.terrain[y0 + 5 : y0 + 9, x0 - 8 : x0 + 9] = CLIFF


def _rock_by_castle(m):
    x0, y0 = m.starts[1]
    m.terrain[y0 + 6, x0 - 1 : x0 + 1] = CLIFF


def _no_home_mine(m):
    x0, y0 = m.starts[0]
    m.mines = [p for p in m.mines if np.hypot(p[0] - x0, p[1] - y0) > checks.NEAR_MINE]


def _far_from_starts(m, pts):
    return max(pts, key=lambda p: min(np.hypot(p[0] - sx, p[1] - sy) for sx, sy in m.starts))


def _sheep_in_water(m):
    x, y = _far_from_starts(m, m.sheep)
    m.terrain[int(y), int(x)] = WATER


def _start_off_map(m):
    m.starts[0] = (m.width + 3, 5)


def _too_many_trees(m):
    free = [(x, y) for y in range(m.height) for x in range(m.width)
            if m.terrain[y, x] == GRASS]
    m.trees = free[: checks.MAX_TREES + 1]


def _unit_in_water(m):
    ys, xs = np.nonzero(m.terrain == WATER)
    kind, side, _, _ = m.units[0]
    m.units[0] = (kind, side, xs[0] + 0.5, ys[0] + 0.5)


MAP_CASES = [
    # (what is broken, map index, mutation, words the error must contain)
    ("river with no crossing", 1, _wall_between_starts, "cannot be reached"),
    ("diagonal wall passable only by corner cuts", 1, _diagonal_staircase, "cannot be reached"),
    ("trees all round a castle", 1, _trees_round_start, "hemmed in"),
    ("cliff over the building area", 2, _cliff_on_building_area, "building area"),
    ("rock where an opponent would build", 2, _rock_by_castle, "within 7"),
    ("no gold mine near a start", 3, _no_home_mine, "no gold mine"),
    ("sheep in water", 2, _sheep_in_water, "sheep"),
    ("start off the map", 1, _start_off_map, "outside the map"),
    ("too many trees", 3, _too_many_trees, "trees"),
    ("pre-placed unit in water", 0, _unit_in_water, "stands on a blocked cell"),
]


def _tiny_map():
    n = 48
    m = MapData(key="tiny", map_id=9, name="小", description="测", width=n, height=n,
                terrain=np.full((n, n), GRASS, dtype=np.int8),
                variant=np.zeros((n, n), dtype=np.int8))
    m.terrain[0, 2] = WATER  # bottom row, third column
    m.terrain[n - 1, 0] = CLIFF  # top-left corner
    m.trees = [(5, 0)]
    m.starts = [(10, 10), (38, 38)]
    m.mines = [(20, 10), (28, 38)]
    m.units = [("Worker", "Blue", 14.0, 10.0)]
    return m


def _file_layout():
    m = _tiny_map()
    doc = json.loads(tiled.to_tiled(m))
    n = m.width
    layers = {l["name"]: l for l in doc["layers"]}
    water = layers["Obstacle2"]["data"]
    ground = layers["Ground"]["data"]
    cliffs = layers["Obstacle0"]["data"]
    assert water[(n - 1) * n + 2] == 1 + tiled.T["water"], "cell (2, 0) must be the last row"
    assert ground[(n - 1) * n + 2] == 0, "no ground under water"
    assert cliffs[0] == 1 + tiled.T["cliff"], "top-left cell holds the cliff face"
    tree = layers["Trees"]["objects"][0]
    assert (tree["x"], tree["y"]) == (5.5 * 64, (n - 0.5) * 64), tree
    start = layers["StartPositions"]["objects"][1]
    assert (start["name"], start["x"], start["y"]) == ("2", 38 * 64, (n - 38) * 64), start
    unit = layers["Units"]["objects"][0]
    assert unit["type"] == "Worker" and unit["properties"] == [
        {"name": "side", "type": "string", "value": "Blue"}], unit
    back, _ = tiled.from_tiled(json.dumps(doc), "tiny")
    assert back.trees == m.trees and back.starts == m.starts and back.mines == m.mines
    assert (back.terrain == m.terrain).all()


def _painted_building_area():
    doc = json.loads(tiled.to_tiled(_tiny_map()))
    for l in doc["layers"]:
        if l["name"] == "BuildingArea":
            l["data"][0] = 1 + tiled.T["building_area"]
    try:
        tiled.from_tiled(json.dumps(doc), "tiny")
    except ValueError as e:
        assert "must be empty" in str(e), e
        return
    raise AssertionError("a painted BuildingArea layer was accepted")


def run():
    built = [pipeline.build_map(d)[0] for d in designs.ALL]
    for m in built:
        try:
            checks.check_map(m)
        except checks.MapError as e:
            print(f"  the real maps must pass first: {e}")
            return False
    failures = []
    for what, index, mutate, words in MAP_CASES:
        m = copy.deepcopy(built[index])
        mutate(m)
        try:
            checks.check_map(m)
            failures.append(f"{what}: accepted")
        except checks.MapError as e:
            if words not in str(e):
                failures.append(f"{what}: refused for another reason: {e}")
    for what, case in (("file layout", _file_layout),
                       ("painted BuildingArea", _painted_building_area)):
        try:
            case()
        except AssertionError as e:
            failures.append(f"{what}: {e}")
    total = len(MAP_CASES) + 2
    for f in failures:
        print(f"  FAIL {f}")
    print(f"selftest: {total - len(failures)}/{total} cases passed")
    return not failures
