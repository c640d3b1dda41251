#!/usr/bin/python3
"""Generates every sound effect, both music tracks and Content/sounds/sounds.json.

Run from anywhere: /usr/bin/python3 tools/gen_sounds.py [--out DIR] [--sfx-only] [--only 0,8]
Output is deterministic (each clip has its own seed) and the figures printed at the end are
measured on the written 16-bit files.
"""

import argparse
import json
import pathlib
import sys
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from sounds import dsp, levels, music, sfx  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
SFX_COUNT = 56
CEILING_DB = -3.0
# Loudness evening: quieter clips are lifted through the limiter by at most this much, so
# hits keep their snap instead of being squashed flat.
MAX_LIFT_DB = 6.0
TOLERANCE_DB = 1.0
MAX_SPREAD_DB = 4.0
MAX_BYTES = 12_000_000

BGM = [
    {"index": 0, "file": "bgm_menu.wav", "volume": 0.6, "render": music.menu},
    {"index": 1, "file": "bgm_battle.wav", "volume": 0.55, "render": music.battle},
]


def finish(x, sr):
    """Cut sub-bass and DC, trim the inaudible tail, then fade both ends so no clip starts or
    stops on a step."""
    # Nothing useful lives below 35 Hz on the speakers this plays on; it only eats headroom.
    x = dsp.filt(np.asarray(x, dtype=float), sr, [("hp", 35.0), ("hp", 35.0)])
    p = dsp.peak(x)
    if p <= 0:
        return x
    loud = np.nonzero(np.abs(x) > p * 10 ** (-66 / 20))[0]
    x = x[: max(loud[-1] + 1, dsp.n_of(0.03, sr))]
    return sfx.taper(dsp.fade(x, sr, fin=0.001, fout=0.0))


def even_out(clips, sr):
    """Peak-normalise every clip to the ceiling, then pull them to the median short-term
    level: louder ones down by gain, quieter ones up through the limiter (capped)."""
    ceiling = 10 ** (CEILING_DB / 20)
    for c in clips.values():
        c["x"] = c["x"] / dsp.peak(c["x"]) * ceiling
        c["st"] = levels.short_term(c["x"], sr)
    target = float(np.median([c["st"] for c in clips.values() if c["name"] != "unused"]))
    for c in clips.values():
        if c["name"] == "unused":
            continue
        diff = target - c["st"]
        c["adj"] = 0.0
        if diff < -TOLERANCE_DB:
            c["adj"] = diff + TOLERANCE_DB * 0.5
            c["x"] = c["x"] * 10 ** (c["adj"] / 20)
        elif diff > TOLERANCE_DB:
            # Lift through the limiter in small steps until the band is reached, but stop
            # where a step stops paying: a clip whose energy sits in one transient would
            # only be squashed.
            goal = target - TOLERANCE_DB * 0.5
            best, best_st, lift = c["x"], c["st"], 0.0
            step = 0.5
            while lift + step <= MAX_LIFT_DB + 1e-9:
                y = levels.limit(c["x"] * 10 ** ((lift + step) / 20), sr, ceiling)
                st = levels.short_term(y, sr)
                if st - best_st < 0.35 * step:
                    break
                best, best_st, lift = y, st, lift + step
                if st >= goal:
                    break
            c["adj"] = lift
            c["x"] = dsp.fade(best, sr, fin=0.0005, fout=0.005)
    return target


def make_sfx(out, only):
    sr = sfx.SR
    missing = [i for i in range(SFX_COUNT) if i not in sfx.RECIPES]
    if missing:
        raise SystemExit("no recipe for sound effect %s" % missing)
    clips = {}
    for i in range(SFX_COUNT):
        name, volume, fn = sfx.RECIPES[i]
        # Rendering all keeps the median target stable when --only picks a few to write.
        x = finish(fn(np.random.default_rng(1000 + i)), sr)
        clips[i] = {"name": name, "volume": volume, "x": x}
    target = even_out(clips, sr)
    for i, c in clips.items():
        if only is None or i in only:
            levels.write_wav(out / ("sfx_%02d.wav" % i), c["x"], sr)
    return clips, target


def make_bgm(out):
    for b in BGM:
        x, sr, buses = b["render"]()
        b["buses"] = buses
        levels.write_wav(out / b["file"], x, sr)


def write_index(out, clips):
    doc = {
        "sfx": [{"index": i, "file": "sfx_%02d.wav" % i, "volume": c["volume"], "name": c["name"]}
                for i, c in sorted(clips.items())],
        "bgm": [{"index": b["index"], "file": b["file"], "volume": b["volume"]} for b in BGM],
    }
    # One entry per line keeps diffs of a re-run readable.
    text = "{\n" + ",\n".join(
        '  "%s": [\n' % key + ",\n".join("    " + json.dumps(e, ensure_ascii=False)
                                          for e in doc[key]) + "\n  ]"
        for key in ("sfx", "bgm")) + "\n}\n"
    json.loads(text)
    (out / "sounds.json").write_text(text)


def report(out, clips, target, with_bgm):
    print("short-term level target (median): %.1f dB" % target)
    print("levels in dBFS; st = loudest 200 ms, ear-weighted; adj = gain after peak "
          "normalising (+ means lifted through the limiter)")
    print("%-4s %-24s %6s %7s %7s %7s %6s %5s %7s %7s" %
          ("idx", "name", "dur s", "peak", "rms", "st", "adj", "clip", "first", "last"))
    sts = []
    total = 0
    faults = []
    for i in sorted(clips):
        path = out / ("sfx_%02d.wav" % i)
        x, sr, pcm = levels.read_wav(path)
        total += path.stat().st_size
        d = levels.describe(x, sr, pcm)
        if clips[i]["name"] != "unused":
            sts.append(d["st"])
        faults += check("sfx_%02d" % i, d, sfx.SR, (0.03, 1.5))
        print("%-4d %-24s %6.3f %7.1f %7.1f %7.1f %+6.1f %5d %7.1f %7.1f" %
              (i, clips[i]["name"], d["dur"], d["peak"], d["rms"], d["st"],
               clips[i].get("adj", 0.0), d["clipped"], d["first"], d["last"]))
    print("sfx short-term level spread: min %.1f  max %.1f  (dB)" % (min(sts), max(sts)))
    if max(sts) - min(sts) > MAX_SPREAD_DB:
        faults.append("effect loudness spread %.1f dB" % (max(sts) - min(sts)))
    if with_bgm:
        for b in BGM:
            path = out / b["file"]
            x, sr, pcm = levels.read_wav(path)
            total += path.stat().st_size
            d = levels.describe(x, sr, pcm)
            s = levels.seam(x, sr)
            print("%s: %.2f s @ %d Hz  peak %.1f  rms %.1f  st %.1f  clipped %d" %
                  (b["file"], d["dur"], sr, d["peak"], d["rms"], d["st"], d["clipped"]))
            print("  loop seam: step %.2f x p99 step (largest anywhere %.2f), "
                  "last/first 0.5 s level %+.1f dB" % (s["jump"], s["max_step"], s["edge_db"]))
            print("  buses rms dB: " + ", ".join("%s %.1f" % kv for kv in b["buses"].items()))
            faults += check(b["file"], d, music.SR, (45.0, 70.0), loop=True)
            if s["jump"] > 1.5:
                faults.append("%s: loop seam step %.2f x p99" % (b["file"], s["jump"]))
    total += (out / "sounds.json").stat().st_size
    print("total size: %.2f MB" % (total / 1e6))
    if total > MAX_BYTES:
        faults.append("total size %.2f MB" % (total / 1e6))
    return faults


def check(name, d, sr, dur_range, loop=False):
    """Hard limits every written file must meet; a breach fails the run."""
    out = []
    if d["sr"] != sr:
        out.append("%s: %d Hz" % (name, d["sr"]))
    if d["clipped"]:
        out.append("%s: %d clipped samples" % (name, d["clipped"]))
    if d["peak"] > CEILING_DB + 0.05:
        out.append("%s: peak %.2f dBFS" % (name, d["peak"]))
    if not dur_range[0] <= d["dur"] <= dur_range[1]:
        out.append("%s: %.2f s" % (name, d["dur"]))
    if not loop and max(d["first"], d["last"]) > -60.0:
        out.append("%s: starts or ends on a step" % name)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=str(ROOT / "Content" / "sounds"))
    ap.add_argument("--sfx-only", action="store_true", help="skip the music tracks")
    ap.add_argument("--only", help="comma-separated effect indexes to write")
    args = ap.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    only = None if not args.only else {int(v) for v in args.only.split(",")}
    t0 = time.time()
    clips, target = make_sfx(out, only)
    print("effects rendered in %.1f s" % (time.time() - t0))
    with_bgm = not args.sfx_only and only is None
    if with_bgm:
        t1 = time.time()
        make_bgm(out)
        print("music rendered in %.1f s" % (time.time() - t1))
    write_index(out, clips)
    if only is None:
        faults = report(out, clips, target, with_bgm)
        if faults:
            raise SystemExit("FAILED:\n  " + "\n  ".join(faults))
    print("done in %.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
