"""Break copies of the atlases on purpose: the check must refuse every case, and pass the intact set."""

import json
import os
import shutil
import tempfile

from PIL import Image

from . import check


def _edit(path, fn):
    with open(path, encoding="utf-8") as fh:
        doc = json.load(fh)
    fn(doc)
    with open(path, "w", encoding="utf-8") as fh:
        json.dump(doc, fh)


def _drop_clip(name):
    return lambda d: d["clips"].pop(name)


def _drop_frame(name):
    return lambda d: d["frames"].pop(name)


def _set_frame(name, **kw):
    return lambda d: d["frames"][name].update(kw)


def _set_clip(name, **kw):
    return lambda d: d["clips"][name].update(kw)


CASES = [
    ("a side's attack clip is missing", "warrior", _drop_clip("red_attack_2")),
    ("the lancer lost a direction", "lancer", _drop_clip("purple_attack_bottom")),
    ("an attack clip has no hit frame", "archer", lambda d: d["clips"]["blue_attack_up"].pop("hit")),
    ("a hit frame past the clip's end", "torch", _set_clip("yellow_attack", hit=99)),
    ("a clip names a frame that is not there", "goblin", _set_clip("blue_attack", frames=["nope_0"])),
    ("a clip without speed", "monk", _set_clip("blue_idle", fps=0)),
    ("a frame outside the image", "shaman", _set_frame("blue_idle_0", x=100000)),
    ("a pivot outside the frame", "worker", _set_frame("blue_run_0", pivotY=1.5)),
    ("the sheep lost its death", "sheep", _drop_clip("death")),
    ("wrong pixels per unit", "barrel", lambda d: d.update(pixelsPerUnit=32)),
    ("a tile moved", "tiles", _set_frame("water", x=0)),
    ("a tile is missing", "tiles", _drop_frame("placement_cell")),
    ("a side's building is missing", "buildings", _drop_frame("yellow_tower")),
    ("a ruin is missing", "buildings", _drop_frame("gold_mine_destroyed")),
    ("a building narrower than its footprint", "buildings", _set_frame("red_castle", w=256)),
    ("a tree clip is missing", "trees", _drop_clip("tree2_hit")),
    ("an effect clip is missing", "effects", _drop_clip("magic_boom")),
    ("an icon of the wrong size", "effects", _set_frame("icon_gold", w=40)),
    ("a portrait is missing", "ui", _drop_frame("portrait_power_archer")),
    ("a 9-slice border wider than its frame", "ui", _set_frame("panel", border=[60, 8, 60, 8])),
]


def run(outdir):
    failures = 0
    base = check.check(outdir)
    if base:
        print("selftest: the intact files already fail:", base[0])
        return 1
    for label, atlas, edit in CASES:
        tmp = tempfile.mkdtemp(prefix="sprites_selftest_")
        try:
            for n in os.listdir(outdir):
                if n.endswith(".json") or n.endswith(".png"):
                    shutil.copy(os.path.join(outdir, n), tmp)
            _edit(os.path.join(tmp, atlas + ".json"), edit)
            problems = check.check(tmp)
            ok = bool(problems)
            failures += not ok
            print("%-44s %s" % (label, ("refused: " + problems[0]) if ok else "NOT NOTICED"))
        finally:
            shutil.rmtree(tmp)
    # a tiles image of the wrong shape
    tmp = tempfile.mkdtemp(prefix="sprites_selftest_")
    try:
        for n in os.listdir(outdir):
            if n.endswith(".json") or n.endswith(".png"):
                shutil.copy(os.path.join(outdir, n), tmp)
        im = Image.open(os.path.join(tmp, "tiles.png"))
        grid = Image.new("RGBA", (256, 192))
        grid.paste(im.crop((0, 0, 256, 64)), (0, 0))
        grid.save(os.path.join(tmp, "tiles.png"))
        problems = check.check(tmp)
        failures += not problems
        print("%-44s %s" % ("the tileset is not one row", ("refused: " + problems[0]) if problems else "NOT NOTICED"))
    finally:
        shutil.rmtree(tmp)
    print("selftest: %s" % ("ok" if not failures else "%d cases not noticed" % failures))
    return 1 if failures else 0
