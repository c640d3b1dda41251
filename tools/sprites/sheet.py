"""Contact sheets for eyeballing an atlas: every clip as a labelled row, then loose frames."""

import numpy as np
from PIL import Image, ImageDraw

BG = (92, 168, 66)


def _crop(img, f):
    return img[f["y"]:f["y"] + f["h"], f["x"]:f["x"] + f["w"]]


def contact_sheet(img, doc, path, max_width=2400, side_filter="blue_"):
    frames, clips = doc["frames"], doc["clips"]
    rows = []
    used = set()
    sided = any(c.startswith(side_filter) for c in clips)
    for cname, clip in clips.items():
        for fn in clip["frames"]:
            used.add(fn)
        if sided and not cname.startswith(side_filter):
            continue
        rows.append((cname + " (%dfps%s)" % (clip["fps"], ", hit %d" % clip["hit"] if "hit" in clip else ""),
                     clip["frames"]))
    if sided:
        # one frame of every side so the palette swap can be checked
        rows.append(("sides", [c["frames"][0] for n, c in clips.items() if n.endswith("_idle")]))
    loose = [n for n in frames if n not in used]
    per_row = []
    cur, w = [], 0
    for n in loose:
        fw = frames[n]["w"] + 8
        if cur and w + fw > max_width:
            per_row.append(cur)
            cur, w = [], 0
        cur.append(n)
        w += fw
    if cur:
        per_row.append(cur)
    for r in per_row:
        rows.append(("", r))
    label_h = 14
    heights = [max(frames[n]["h"] for n in r) + label_h + 6 for _, r in rows]
    widths = [sum(frames[n]["w"] + 8 for n in r) for _, r in rows]
    W = min(max_width, max(widths + [200]))
    H = sum(heights)
    out = Image.new("RGB", (W, H), BG)
    dr = ImageDraw.Draw(out)
    y = 0
    for (label, names), h in zip(rows, heights):
        dr.text((4, y + 1), label, fill=(255, 255, 255))
        x = 4
        for n in names:
            f = frames[n]
            part = Image.fromarray(_crop(img, f), "RGBA")
            if x + f["w"] > W:
                break
            out.paste(part, (x, y + label_h), part)
            if not label:
                dr.text((x, y + 1), n[:18], fill=(255, 255, 255))
            # pivot marker
            px = x + int(f["pivotX"] * f["w"])
            py = y + label_h + int((1 - f["pivotY"]) * f["h"])
            dr.line([(px - 2, py), (px + 2, py)], fill=(255, 0, 0))
            x += f["w"] + 8
        y += h
    out.save(path)
    return np.asarray(out)
