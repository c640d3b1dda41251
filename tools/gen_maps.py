#!/usr/bin/python3
"""Generates the Castlefront maps: Tiled JSON files, preview pictures and the map
list, under Content/maps. Deterministic: every map has a fixed seed.

    /usr/bin/python3 tools/gen_maps.py            # write all maps, then check the files
    /usr/bin/python3 tools/gen_maps.py --verify   # only check the files on disk
    /usr/bin/python3 tools/gen_maps.py --out DIR  # write somewhere else
    /usr/bin/python3 tools/gen_maps.py --selftest # break maps on purpose, expect refusals

Any broken rule (a start that cannot be walked to, a castle without room, too many
trees...) stops the run with the map's name and the reason.
"""

import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from maps import checks, designs, pipeline, preview, selftest, tiled  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "Content", "maps")
LIST_FILE = "maps.json"


def list_entry(data, index):
    return {
        "file": data.file,
        "BuildPosition": 2 + index,
        "MapID": data.map_id,
        "MapName": data.name,
        "Description": data.description,
        "Preview": data.preview_file,
        "Players": data.players,
        "Width": data.width,
        "Height": data.height,
        "PlayerPositions": [[float(x), float(y)] for x, y in data.starts],
        "PrePlacedSides": sorted({side for _, side, _, _ in data.buildings}),
    }


def print_report(report):
    print(f"  {report['file']}: {report['size']}, {report['players']} players, "
          f"{report['trees']} trees, {report['sheep']} sheep, {report['mines']} mines")
    for s in report["starts"]:
        print(f"    start {s['n']} at {s['pos']}: building area {s['build_free']} free, "
              f"nearest mines {s['mine_steps']} steps, trees<16: {s['trees_r16']}, "
              f"sheep<16: {s['sheep_r16']}, to other starts {s['to_starts']} steps")


def verify(out):
    with open(os.path.join(out, LIST_FILE), encoding="utf-8") as f:
        entries = json.load(f)
    ids = [e["MapID"] for e in entries]
    if len(set(ids)) != len(ids):
        raise checks.MapError(f"{LIST_FILE}: MapIDs repeat: {ids}")
    for e in entries:
        key = e["file"][: -len(".json")]
        with open(os.path.join(out, e["file"]), encoding="utf-8") as f:
            data, props = tiled.from_tiled(f.read(), key)
        for field in ("MapID", "MapName", "Description", "Preview", "Players"):
            if props[field] != e[field]:
                raise checks.MapError(f"{e['file']}: {field} differs from {LIST_FILE}")
        if [list(p) for p in data.starts] != [[int(x), int(y)] for x, y in e["PlayerPositions"]]:
            raise checks.MapError(f"{e['file']}: start positions differ from {LIST_FILE}")
        if not os.path.exists(os.path.join(out, e["Preview"])):
            raise checks.MapError(f"{e['file']}: preview {e['Preview']} missing")
        print_report(checks.check_map(data))


def generate(out):
    os.makedirs(out, exist_ok=True)
    entries = []
    failures = []
    for design in designs.ALL:
        data, sealed = pipeline.build_map(design)
        if sealed:
            print(f"  {data.file}: sealed {sealed} cells of unreachable ground")
        try:
            checks.check_map(data)
        except checks.MapError as e:
            # still write it, so the preview shows what went wrong
            failures.append(str(e))
        with open(os.path.join(out, data.file), "w", encoding="utf-8") as f:
            f.write(tiled.to_tiled(data))
        preview.render(data, os.path.join(out, data.preview_file))
        entries.append(list_entry(data, len(entries)))
    with open(os.path.join(out, LIST_FILE), "w", encoding="utf-8") as f:
        text = json.dumps(entries, ensure_ascii=False, indent=2)
        # keep each point on one line
        text = re.sub(r"\[\s+([-\d.]+),\s+([-\d.]+)\s+\]", r"[\1, \2]", text)
        text = re.sub(r'\[\s+("[A-Za-z]+")(?:,\s+("[A-Za-z]+"))?\s+\]',
                      lambda m: "[" + ", ".join(g for g in m.groups() if g) + "]", text)
        f.write(text + "\n")
    if failures:
        raise checks.MapError("; ".join(failures))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--verify", action="store_true", help="only check the files on disk")
    ap.add_argument("--selftest", action="store_true", help="test the map checks themselves")
    args = ap.parse_args()
    if args.selftest:
        return 0 if selftest.run() else 1
    try:
        if not args.verify:
            print(f"writing maps to {args.out}")
            generate(args.out)
        print("checking files")
        verify(args.out)
    except (checks.MapError, ValueError, KeyError) as e:
        print(f"gen_maps: FAILED: {e}", file=sys.stderr)
        return 1
    print("all maps ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
