#!/usr/bin/python3
"""Generate every sprite atlas of the game into Content/sprites.

Usage: tools/gen_sprites.py [--out DIR] [--only NAME[,NAME...]] [--sheets DIR] [--verify] [--selftest]

Each atlas is a PNG plus a JSON of frames (rectangles and pivots) and clips. The output depends on
nothing but this code, so running it twice gives identical files. A full run ends by checking the
files (every name the game asks for, rectangles, pivots, clip frames); a problem exits with 1.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from sprites import buildings, check, effects, selftest, sheet, tiles, trees, ui, units  # noqa: E402
from sprites.atlas import Atlas  # noqa: E402
from sprites.palette import SIDES, palette_rgba  # noqa: E402
from sprites.raster import upscale  # noqa: E402

SCALE = 2  # logical pixels are drawn 2x2 on the atlas


def pivot_of(layer):
    return (layer.ox / layer.w, (layer.h - layer.oy) / layer.h)


def unit_atlas(t):
    clips = units.unit_clips(t)
    if "death" not in clips and "explode" in clips:
        clips["death"] = clips["explode"]  # the barrel's death is its explosion
    atlas = Atlas(t.name)
    sides = SIDES if t.name != "sheep" else (None,)
    for side in sides:
        pal = palette_rgba(side or "blue")
        prefix = side + "_" if side else ""
        done = {}
        for cname, clip in clips.items():
            key = id(clip)
            if key in done:  # aliased clip: reuse the frames
                names = done[key]
            else:
                names = []
                for i, layer in enumerate(clip.frames):
                    img = upscale(pal[layer.idx], SCALE)
                    names.append(atlas.add("%s%s_%d" % (prefix, cname, i), img, pivot_of(layer)))
                done[key] = names
            extra = {"hit": clip.hit} if clip.hit is not None else {}
            atlas.clip(prefix + cname, names, clip.fps, clip.loop, **extra)
    return atlas


def all_atlases():
    for t in units.ALL:
        yield t.name, lambda t=t: unit_atlas(t)
    yield "tiles", tiles.build
    yield "trees", trees.build
    yield "buildings", buildings.build
    yield "effects", effects.build
    yield "ui", ui.build


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "Content", "sprites"))
    ap.add_argument("--only", default="", help="comma-separated atlas names")
    ap.add_argument("--sheets", default="", help="also write contact sheets (sheet_<atlas>.png) here")
    ap.add_argument("--verify", action="store_true", help="only check the files in --out")
    ap.add_argument("--selftest", action="store_true", help="break copies of the files; the check must object")
    args = ap.parse_args(argv)
    if args.verify:
        return report(check.check(args.out))
    if args.selftest:
        return selftest.run(args.out)
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.out, exist_ok=True)
    total = 0
    t_all = time.time()
    for name, build in all_atlases():
        if only and name not in only:
            continue
        t0 = time.time()
        atlas = build()
        img, doc = atlas.write(args.out)
        size = os.path.getsize(os.path.join(args.out, name + ".png"))
        total += size
        print("%-14s %5d frames %4d clips  %4dx%-4d  %7.1f KB  %.1fs" % (
            name, len(doc["frames"]), len(doc["clips"]), img.shape[1], img.shape[0], size / 1024,
            time.time() - t0))
        if args.sheets:
            os.makedirs(args.sheets, exist_ok=True)
            sheet.contact_sheet(img, doc, os.path.join(args.sheets, "sheet_%s.png" % name))
    print("total %.2f MB in %.1fs" % (total / 1048576, time.time() - t_all))
    if not only:
        return report(check.check(args.out))
    return 0


def report(problems):
    for p in problems:
        print("problem:", p)
    print("check: %s" % ("ok" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
