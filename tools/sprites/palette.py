"""Shared colour palette.

Indexed drawing (units, buildings, trees) uses palette indices so that a side's team colours are a
pure palette swap: the four TEAM slots are resolved per side when the frame is turned into RGBA.
"""

import numpy as np

SIDES = ("blue", "red", "yellow", "purple")

# Team ramps, dark to highlight.
TEAM_RAMPS = {
    "blue": [(30, 46, 112), (46, 92, 196), (88, 148, 240), (170, 212, 255)],
    "red": [(104, 22, 34), (186, 42, 46), (234, 90, 72), (255, 172, 148)],
    "yellow": [(134, 88, 10), (214, 160, 24), (248, 210, 64), (255, 244, 172)],
    "purple": [(66, 28, 106), (118, 58, 170), (168, 104, 222), (222, 182, 252)],
}

_entries = [("clear", (0, 0, 0, 0)), ("outline", (36, 28, 44, 255))]
_names = {}


def _add(name, rgb, alpha=255):
    _names[name] = len(_entries)
    _entries.append((name, (rgb[0], rgb[1], rgb[2], alpha)))
    return _names[name]


_names["clear"] = 0
_names["outline"] = 1

# Team slots come first after the fixed ones so their indices never move.
for _i in range(4):
    _add("team%d" % _i, TEAM_RAMPS["blue"][_i])

_RAMP_DEFS = {
    "skin": [(170, 100, 72), (228, 160, 116), (250, 202, 158)],
    "goblin": [(52, 100, 40), (98, 162, 56), (152, 206, 84), (200, 236, 130)],
    "steel": [(66, 74, 96), (134, 146, 168), (196, 206, 222), (244, 248, 255)],
    "darksteel": [(44, 46, 64), (82, 88, 112), (126, 134, 160), (176, 184, 208)],
    "wood": [(88, 52, 30), (140, 90, 50), (192, 136, 80), (224, 176, 110)],
    "bow": [(120, 64, 30), (196, 124, 52), (238, 180, 90), (255, 226, 150)],
    "leather": [(82, 48, 34), (124, 78, 50), (166, 112, 68)],
    "gold": [(146, 90, 18), (222, 164, 36), (255, 218, 84), (255, 248, 196)],
    "cloth": [(170, 160, 140), (222, 212, 190), (248, 244, 230), (255, 255, 255)],
    "darkcloth": [(46, 44, 66), (76, 74, 102), (112, 110, 138)],
    "brown": [(86, 56, 38), (128, 88, 56), (168, 122, 80)],
    "robe": [(120, 84, 50), (172, 128, 76), (214, 174, 112), (240, 210, 150)],
    "hair": [(74, 44, 28), (118, 76, 40), (160, 110, 58)],
    "fire": [(196, 54, 22), (246, 132, 30), (255, 206, 66), (255, 250, 200)],
    "magic": [(90, 34, 140), (170, 80, 226), (226, 152, 255), (252, 226, 255)],
    "heal": [(34, 128, 64), (92, 200, 92), (176, 246, 150), (236, 255, 220)],
    "bone": [(150, 138, 112), (214, 204, 176), (246, 240, 220)],
    "stone": [(84, 86, 104), (130, 134, 150), (174, 178, 190), (214, 218, 226)],
    "warmstone": [(104, 90, 86), (152, 136, 124), (196, 182, 164), (226, 216, 198)],
    "roof": [(70, 50, 50), (110, 76, 70), (150, 106, 92)],
    "leaf": [(30, 92, 52), (52, 138, 62), (96, 178, 70), (150, 210, 96)],
    "pine": [(22, 70, 58), (36, 108, 70), (62, 146, 82), (110, 184, 104)],
    "bark": [(70, 44, 32), (110, 72, 46), (148, 102, 64)],
    "wool": [(180, 180, 196), (226, 226, 236), (250, 250, 255), (255, 255, 255)],
    "meat": [(128, 34, 40), (196, 70, 66), (238, 128, 110), (255, 196, 180)],
    "crystal": [(34, 96, 170), (70, 170, 230), (150, 226, 255), (236, 252, 255)],
    "powder": [(40, 36, 44), (70, 66, 78), (108, 104, 118)],
    "grass": [(62, 132, 58), (92, 168, 66), (128, 196, 80), (172, 222, 108)],
    "dirt": [(108, 76, 48), (150, 110, 68), (190, 150, 98)],
    "rubble": [(70, 66, 74), (112, 108, 114), (152, 148, 150)],
    "cloud": [(150, 146, 164), (206, 204, 216), (238, 238, 246), (255, 255, 255)],
    "char": [(30, 26, 30), (54, 48, 52), (82, 74, 76)],
}

RAMPS = {"team": [_names["team%d" % i] for i in range(4)]}
for _name, _cols in _RAMP_DEFS.items():
    RAMPS[_name] = [_add("%s%d" % (_name, i), c) for i, c in enumerate(_cols)]

C = dict(_names)
C["eye"] = _add("eye", (30, 24, 36))
C["white"] = _add("white", (255, 255, 255))
C["red_eye"] = _add("red_eye", (236, 52, 40))
C["yellow_eye"] = _add("yellow_eye", (255, 226, 60))
C["mouth"] = _add("mouth", (120, 40, 44))
C["shadow"] = _add("shadow", (20, 20, 30), 90)
C["trail"] = _add("trail", (236, 240, 250), 150)
C["trail_hi"] = _add("trail_hi", (255, 255, 255), 230)
C["smoke"] = _add("smoke", (110, 106, 116), 220)
C["smoke_l"] = _add("smoke_l", (196, 194, 200), 230)
C["glow"] = _add("glow", (255, 232, 150), 80)
C["magic_glow"] = _add("magic_glow", (220, 140, 255), 150)
C["heal_glow"] = _add("heal_glow", (170, 255, 160), 150)
C["window"] = _add("window", (40, 32, 48))
C["window_lit"] = _add("window_lit", (255, 210, 110))

assert len(_entries) < 256, "palette overflow"


def palette_rgba(side="blue"):
    """RGBA lookup table (256 x 4, uint8) with the team slots set for `side`."""
    pal = np.zeros((256, 4), np.uint8)
    for i, (_, rgba) in enumerate(_entries):
        pal[i] = rgba
    for i, rgb in enumerate(TEAM_RAMPS[side if side in TEAM_RAMPS else "blue"]):
        pal[RAMPS["team"][i]] = (*rgb, 255)
    return pal


def rgba(name_or_index, side="blue"):
    idx = C[name_or_index] if isinstance(name_or_index, str) else name_or_index
    return tuple(int(v) for v in palette_rgba(side)[idx])


def ramp_rgb(name, level):
    """RGB of a ramp level, for RGBA drawing code that wants to stay on palette."""
    if name == "team":
        return TEAM_RAMPS["blue"][level]
    return _entries[RAMPS[name][level]][1][:3]
