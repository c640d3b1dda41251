"""Design -> finished map data, the one path both the generator and its self-test use."""

import numpy as np

from . import checks
from .terrain import CLIFF, WATER


def seal_pockets(data):
    """Ground nobody can walk to would only hold lost trees; turn it into its
    surroundings (water by a shore, rock elsewhere). Returns the number of cells."""
    cut = checks.unreachable_ground(data)
    if not cut.any():
        return 0
    h, w = cut.shape
    water = data.terrain == WATER
    near_water = np.zeros_like(water)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            shifted = np.zeros_like(water)
            shifted[max(0, dy):h + min(0, dy), max(0, dx):w + min(0, dx)] = \
                water[max(0, -dy):h + min(0, -dy), max(0, -dx):w + min(0, -dx)]
            near_water |= shifted
    data.terrain[cut & near_water] = WATER
    data.terrain[cut & ~near_water] = CLIFF
    data.trees = [(x, y) for x, y in data.trees if not cut[y, x]]
    return int(cut.sum())


def build_map(design):
    data = design().build()
    return data, seal_pockets(data)
