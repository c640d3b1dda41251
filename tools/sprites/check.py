"""Checks of the written atlases: the names the game asks for, and the format rules.

Returns a list of problems; empty means the files are fine.
"""

import json
import os

from PIL import Image

SIDES = ("blue", "red", "yellow", "purple")

UNIT_CLIPS = {
    "warrior": ["idle", "run", "death", "attack_1", "attack_2", "attack_up", "attack_down"],
    "lancer": ["idle", "run", "death", "attack_top", "attack_up", "attack_horizontal", "attack_down",
               "attack_bottom"],
    "torch": ["idle", "run", "death", "attack", "attack_up", "attack_down"],
    "goblin": ["idle", "run", "death", "attack"],
    "power_warrior": ["idle", "run", "death", "attack_1", "attack_2", "defence"],
    "archer": ["idle", "run", "death", "attack_top", "attack_up", "attack", "attack_down", "attack_bottom"],
    "power_archer": ["idle", "run", "death", "attack"],
    "demolisher": ["idle", "run", "death", "attack"],
    "barrel": ["idle", "run", "select", "explode", "death"],
    "monk": ["idle", "run", "death", "attack"],
    "shaman": ["idle", "run", "death", "attack"],
    "worker": ["idle", "run", "death", "chop", "build", "hold_idle", "hold_run"],
    "sheep": ["idle", "run", "death"],
}
# clips whose impact frame the animation data needs
NEEDS_HIT = {"attack", "attack_1", "attack_2", "attack_up", "attack_down", "attack_top", "attack_bottom",
             "attack_horizontal", "explode", "chop", "build"}

TILES = ["grass", "grass_2", "grass_3", "sand", "cliff", "cliff_top", "water", "water_2", "building_area",
         "placement_cell", "shadow"]
BUILDINGS = ["castle", "barracks", "goblin_barrack", "tower", "archery"]
EFFECT_FRAMES = ["arrow", "big_arrow", "big_arrow_broken", "grenade", "magic_explosion", "heal_effect",
                 "click_marker", "water_splash", "icon_wood", "icon_meat", "icon_gold", "icon_crystal", "icon_army",
                 "meat_load", "wood_load", "gold_load"]
EFFECT_CLIPS = ["grenade_spin", "grenade_boom", "magic_boom", "fire", "heal_show", "blood", "level_up", "pointer",
                "dust", "splash"]
UI_FRAMES = ["healthbar_back", "healthbar_fill", "level_badge", "panel", "button", "button_pressed", "slider_back",
             "slider_fill", "slider_knob", "dropdown", "dropdown_item", "checkbox_off", "checkbox_on", "icon_pause",
             "icon_select_rect", "icon_select_all", "icon_workers", "icon_home"]
PORTRAITS = list(UNIT_CLIPS) + BUILDINGS + ["gold_mine"]


def _load(outdir, name, problems):
    jp = os.path.join(outdir, name + ".json")
    if not os.path.exists(jp):
        problems.append("%s: missing" % jp)
        return None, None
    with open(jp, encoding="utf-8") as fh:
        doc = json.load(fh)
    img = Image.open(os.path.join(outdir, doc["image"]))
    return doc, img


def _format(name, doc, img, problems):
    if doc.get("pixelsPerUnit") != 64:
        problems.append("%s: pixelsPerUnit is not 64" % name)
    W, H = img.size
    for fn, f in doc["frames"].items():
        if f["x"] < 0 or f["y"] < 0 or f["x"] + f["w"] > W or f["y"] + f["h"] > H:
            problems.append("%s: frame %s lies outside the image" % (name, fn))
        if not (0 <= f["pivotX"] <= 1 and 0 <= f["pivotY"] <= 1):
            problems.append("%s: frame %s has a pivot outside the frame" % (name, fn))
    for cn, c in doc["clips"].items():
        if not c["frames"] or c["fps"] <= 0:
            problems.append("%s: clip %s is empty or has no speed" % (name, cn))
        for fn in c["frames"]:
            if fn not in doc["frames"]:
                problems.append("%s: clip %s names the unknown frame %s" % (name, cn, fn))
        if "hit" in c and not 0 <= c["hit"] < len(c["frames"]):
            problems.append("%s: clip %s has its hit frame outside the clip" % (name, cn))


def check(outdir):
    problems = []
    for unit, clips in UNIT_CLIPS.items():
        doc, img = _load(outdir, unit, problems)
        if doc is None:
            continue
        _format(unit, doc, img, problems)
        for side in (SIDES if unit != "sheep" else ("",)):
            for c in clips:
                cn = (side + "_" if side else "") + c
                if cn not in doc["clips"]:
                    problems.append("%s: clip %s missing" % (unit, cn))
                elif c in NEEDS_HIT and "hit" not in doc["clips"][cn]:
                    problems.append("%s: clip %s has no hit frame" % (unit, cn))
            sizes = {(doc["frames"][f]["w"], doc["frames"][f]["h"]) for c in clips
                     for f in doc["clips"].get((side + "_" if side else "") + c, {"frames": []})["frames"]
                     if f in doc["frames"]}
            if len(sizes) > 1:
                problems.append("%s: clips of one unit differ in frame size %s" % (unit, sorted(sizes)))
    doc, img = _load(outdir, "tiles", problems)
    if doc is not None:
        _format("tiles", doc, img, problems)
        if img.size != (64 * len(TILES), 64):
            problems.append("tiles: image is %dx%d, the tileset needs one row of %d tiles" % (*img.size, len(TILES)))
        for i, t in enumerate(TILES):
            f = doc["frames"].get(t)
            if f is None or (f["x"], f["y"], f["w"], f["h"]) != (64 * i, 0, 64, 64):
                problems.append("tiles: %s is not tile %d" % (t, i))
    doc, img = _load(outdir, "trees", problems)
    if doc is not None:
        _format("trees", doc, img, problems)
        for c in ("tree_idle", "tree_hit", "tree_stump", "tree2_idle", "tree2_hit", "tree2_stump"):
            if c not in doc["clips"]:
                problems.append("trees: clip %s missing" % c)
        if "tree_stump" not in doc["frames"]:
            problems.append("trees: frame tree_stump missing")
    doc, img = _load(outdir, "buildings", problems)
    if doc is not None:
        _format("buildings", doc, img, problems)
        names = [s + "_" + b for s in SIDES for b in BUILDINGS]
        names += [b + k for b in BUILDINGS + ["gold_mine"] for k in ("_construction", "_destroyed")]
        names += ["gold_mine", "gold_mine_active"]
        for n in names:
            f = doc["frames"].get(n)
            if f is None:
                problems.append("buildings: frame %s missing" % n)
            elif f["w"] != f["footprint"][0] * 64 or f["h"] < f["footprint"][1] * 64:
                problems.append("buildings: %s does not cover its footprint" % n)
    doc, img = _load(outdir, "effects", problems)
    if doc is not None:
        _format("effects", doc, img, problems)
        for n in EFFECT_FRAMES:
            if n not in doc["frames"]:
                problems.append("effects: frame %s missing" % n)
        for n in EFFECT_CLIPS:
            if n not in doc["clips"]:
                problems.append("effects: clip %s missing" % n)
        for n in ("icon_wood", "icon_meat", "icon_gold", "icon_crystal", "icon_army"):
            f = doc["frames"].get(n)
            if f and (f["w"], f["h"]) != (48, 48):
                problems.append("effects: %s is not 48 x 48" % n)
    doc, img = _load(outdir, "ui", problems)
    if doc is not None:
        _format("ui", doc, img, problems)
        for n in UI_FRAMES + ["portrait_" + p for p in PORTRAITS]:
            if n not in doc["frames"]:
                problems.append("ui: frame %s missing" % n)
        for p in PORTRAITS:
            f = doc["frames"].get("portrait_" + p)
            if f and (f["w"], f["h"]) != (64, 64):
                problems.append("ui: portrait_%s is not 64 x 64" % p)
        for n, f in doc["frames"].items():
            b = f.get("border")
            if b and (b[0] + b[2] >= f["w"] or b[1] + b[3] >= f["h"]):
                problems.append("ui: %s has borders wider than the frame" % n)
    return problems
