"""Writes maps as Tiled JSON (format 1.10) and reads them back for checking.

Tiled counts rows from the top and object pixels downwards; the game's cells grow
upwards from the bottom-left corner:
    cell y = height - 1 - row            row = height - 1 - cell y
    world x = px / 64                    px = world x * 64
    world y = height - py / 64           py = (height - world y) * 64
"""

import json
import math

import numpy as np

from .terrain import CLIFF, GRASS, SAND, WATER, MapData

TILE = 64
TILE_NAMES = [
    "grass", "grass_2", "grass_3", "sand", "cliff", "cliff_top",
    "water", "water_2", "building_area", "placement_cell", "shadow",
]
T = {name: i for i, name in enumerate(TILE_NAMES)}
FIRST_GID = 1
TILESET = {
    "columns": len(TILE_NAMES),
    "firstgid": FIRST_GID,
    "image": "../sprites/tiles.png",
    "imageheight": TILE,
    "imagewidth": TILE * len(TILE_NAMES),
    "margin": 0,
    "name": "tiles",
    "spacing": 0,
    "tilecount": len(TILE_NAMES),
    "tileheight": TILE,
    "tiles": [{"id": i, "type": name} for i, name in enumerate(TILE_NAMES)],
    "tilewidth": TILE,
}
TILE_LAYERS = ["Ground", "Obstacle0", "Obstacle1", "Obstacle2", "BuildingArea", "Placement"]
OBJECT_LAYERS = ["Trees", "Sheep", "GoldMines", "Buildings", "Units", "StartPositions",
                 "CameraBounds"]


def tile_grids(data):
    """Tile indices per layer, [y, x] in game cells, -1 for no tile."""
    h, w = data.height, data.width
    t, v = data.terrain, data.variant
    ground = np.full((h, w), -1, dtype=np.int64)
    grass = t == GRASS
    ground[grass & (v == 0)] = T["grass"]
    ground[grass & (v == 1)] = T["grass_2"]
    ground[grass & (v == 2)] = T["grass_3"]
    ground[t == SAND] = T["sand"]

    cliffs = np.full((h, w), -1, dtype=np.int64)
    is_cliff = t == CLIFF
    below = np.zeros_like(is_cliff)
    below[1:, :] = is_cliff[:-1, :]
    # the face shows where the rock drops to the ground in front of it (south)
    cliffs[is_cliff & ~below] = T["cliff"]
    cliffs[is_cliff & below] = T["cliff_top"]

    water = np.full((h, w), -1, dtype=np.int64)
    is_water = t == WATER
    water[is_water & (v != 1)] = T["water"]
    water[is_water & (v == 1)] = T["water_2"]

    empty = np.full((h, w), -1, dtype=np.int64)
    return {"Ground": ground, "Obstacle0": cliffs, "Obstacle1": empty.copy(),
            "Obstacle2": water, "BuildingArea": empty.copy(), "Placement": empty.copy()}


def _rows(grid):
    """Tiled data, top row first, as text rows (so a map diff stays readable)."""
    h = grid.shape[0]
    rows = []
    for row in range(h):
        y = h - 1 - row
        rows.append(",".join(str(int(i) + FIRST_GID if i >= 0 else 0) for i in grid[y]))
    return rows


def _px(wx, wy, height):
    return round(wx * TILE, 3), round((height - wy) * TILE, 3)


class _Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


def _point(ids, name, kind, wx, wy, height, props=None):
    x, y = _px(wx, wy, height)
    obj = {"height": 0, "id": ids.take(), "name": name, "point": True, "rotation": 0,
           "type": kind, "visible": True, "width": 0, "x": x, "y": y}
    if props:
        obj["properties"] = props
    return obj


def _prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def to_tiled(data):
    h, w = data.height, data.width
    ids = _Ids()
    objects = {name: [] for name in OBJECT_LAYERS}
    for x, y in data.trees:
        objects["Trees"].append(_point(ids, "", "Tree", x + 0.5, y + 0.5, h))
    for x, y in data.sheep:
        objects["Sheep"].append(_point(ids, "", "Sheep", x, y, h))
    for x, y in data.mines:
        objects["GoldMines"].append(_point(ids, "GoldMine", "GoldMine", x, y, h))
    for kind, side, x, y in data.buildings:
        objects["Buildings"].append(_point(
            ids, f"{side}{kind}", kind, x, y, h,
            [_prop("completed", "bool", True), _prop("side", "string", side)]))
    for kind, side, x, y in data.units:
        objects["Units"].append(_point(ids, kind, kind, x, y, h, [_prop("side", "string", side)]))
    for i, (x, y) in enumerate(data.starts):
        objects["StartPositions"].append(_point(ids, str(i + 1), "StartPosition", x, y, h))
    objects["CameraBounds"].append({
        "height": h * TILE, "id": ids.take(), "name": "CameraBounds", "rotation": 0,
        "type": "CameraBounds", "visible": True, "width": w * TILE, "x": 0, "y": 0})

    layers = []
    grids = tile_grids(data)
    marks = {}
    for name in TILE_LAYERS:
        mark = f"@@{name}@@"
        marks[mark] = _rows(grids[name])
        layers.append({"data": mark, "height": h, "id": len(layers) + 1, "name": name,
                       "opacity": 1, "type": "tilelayer",
                       "visible": name not in ("BuildingArea", "Placement"),
                       "width": w, "x": 0, "y": 0})
    for name in OBJECT_LAYERS:
        layers.append({"draworder": "topdown", "id": len(layers) + 1, "name": name,
                       "objects": objects[name], "opacity": 1, "type": "objectgroup",
                       "visible": True, "x": 0, "y": 0})

    doc = {
        "compressionlevel": -1,
        "height": h,
        "infinite": False,
        "layers": layers,
        "nextlayerid": len(layers) + 1,
        "nextobjectid": ids.next,
        "orientation": "orthogonal",
        "properties": [
            _prop("Description", "string", data.description),
            _prop("MapID", "int", data.map_id),
            _prop("MapName", "string", data.name),
            _prop("Players", "int", data.players),
            _prop("Preview", "string", data.preview_file),
        ],
        "renderorder": "right-down",
        "tiledversion": "1.10.2",
        "tileheight": TILE,
        "tilesets": [TILESET],
        "tilewidth": TILE,
        "type": "map",
        "version": "1.10",
        "width": w,
    }
    text = json.dumps(doc, ensure_ascii=False, indent=1)
    for mark, rows in marks.items():
        body = "[" + ",\n  ".join(rows) + "]"
        text = text.replace(f'"{mark}"', body)
    return text + "\n"


# --- reading back ------------------------------------------------------------------------


def _props(obj):
    return {p["name"]: p["value"] for p in obj.get("properties", [])}


def from_tiled(text, key):
    """Parse a map file into MapData, the way the game will read it."""
    doc = json.loads(text)
    for field, want in (("orientation", "orthogonal"), ("renderorder", "right-down"),
                        ("infinite", False), ("tilewidth", TILE), ("tileheight", TILE),
                        ("type", "map")):
        if doc.get(field) != want:
            raise ValueError(f"{key}: {field} is {doc.get(field)!r}, want {want!r}")
    w, h = doc["width"], doc["height"]
    sets = [s for s in doc["tilesets"] if s.get("name") == "tiles"]
    if not sets:
        raise ValueError(f"{key}: no tileset named 'tiles'")
    first = sets[0]["firstgid"]
    layers = {l["name"]: l for l in doc["layers"]}
    for name in TILE_LAYERS + OBJECT_LAYERS:
        if name not in layers:
            raise ValueError(f"{key}: layer {name} missing")

    def grid(name):
        data = np.array(layers[name]["data"], dtype=np.int64).reshape(h, w)
        # top row first in the file; flip so [y, x] is the game's cell
        data = data[::-1, :] & 0x1FFFFFFF  # strip Tiled's flip flags
        return np.where(data > 0, data - first, -1)

    ground = grid("Ground")
    terrain = np.full((h, w), CLIFF, dtype=np.int8)  # no ground: not walkable
    terrain[ground >= 0] = GRASS
    terrain[ground == T["sand"]] = SAND
    blockers = (grid("Obstacle0") >= 0) | (grid("Obstacle1") >= 0)
    terrain[blockers] = CLIFF
    terrain[grid("Obstacle2") >= 0] = WATER
    for name in ("BuildingArea", "Placement"):
        if (grid(name) >= 0).any():
            raise ValueError(f"{key}: layer {name} must be empty, the game paints it")

    props = {p["name"]: p["value"] for p in doc.get("properties", [])}
    data = MapData(key=key, map_id=props["MapID"], name=props["MapName"],
                   description=props["Description"], width=w, height=h, terrain=terrain,
                   variant=np.zeros((h, w), dtype=np.int8))

    def world(o):
        return o["x"] / TILE, h - o["y"] / TILE

    def kind(o):
        # Tiled 1.9 saved an object's type as "class"
        return o.get("type") or o.get("class", "")

    for o in layers["Trees"]["objects"]:
        wx, wy = world(o)
        data.trees.append((int(math.floor(wx)), int(math.floor(wy))))
    data.sheep = [world(o) for o in layers["Sheep"]["objects"]]
    data.mines = [tuple(int(round(c)) for c in world(o)) for o in layers["GoldMines"]["objects"]]
    starts = sorted(layers["StartPositions"]["objects"], key=lambda o: int(o["name"]))
    if [o["name"] for o in starts] != [str(i + 1) for i in range(len(starts))]:
        raise ValueError(f"{key}: start positions must be named 1..N")
    data.starts = [tuple(int(round(c)) for c in world(o)) for o in starts]
    if props["Players"] != len(starts):
        raise ValueError(f"{key}: Players is {props['Players']} but {len(starts)} starts")
    for o in layers["Units"]["objects"]:
        data.units.append((kind(o), _props(o)["side"], *world(o)))
    for o in layers["Buildings"]["objects"]:
        data.buildings.append((kind(o), _props(o)["side"], *world(o)))
    bounds = layers["CameraBounds"]["objects"]
    if len(bounds) != 1 or kind(bounds[0]) != "CameraBounds" or bounds[0].get("point"):
        raise ValueError(f"{key}: CameraBounds must hold one rectangle")
    return data, props
