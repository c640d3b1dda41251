"""Atlas assembly: frame packing, duplicate sharing and the PNG + JSON pair."""

import hashlib
import json
import os

import numpy as np
from PIL import Image

PIXELS_PER_UNIT = 64
PAD = 2  # transparent gutter between frames so filtering never bleeds a neighbour in


class Atlas:
    def __init__(self, name, max_width=2048, grid=None):
        """grid=(cell_w, cell_h, columns) lays frames out on a fixed grid in insertion order
        without padding (the tile set, so it can double as a Tiled tileset)."""
        self.name = name
        self.max_width = max_width
        self.grid = grid
        self.frames = {}  # name -> dict(img, pivot, extra)
        self.order = []
        self.clips = {}

    def add(self, name, img, pivot=(0.5, 0.0), **extra):
        assert name not in self.frames, "duplicate frame " + name
        assert img.dtype == np.uint8 and img.ndim == 3 and img.shape[2] == 4, name
        self.frames[name] = {"img": img, "pivot": pivot, "extra": extra}
        self.order.append(name)
        return name

    def clip(self, name, frames, fps, loop, **extra):
        assert name not in self.clips, "duplicate clip " + name
        for f in frames:
            assert f in self.frames, "clip %s names unknown frame %s" % (name, f)
        entry = {"frames": list(frames), "fps": fps, "loop": bool(loop)}
        entry.update(extra)
        self.clips[name] = entry

    def add_clip(self, name, imgs, fps, loop, pivot, **extra):
        names = [self.add("%s_%d" % (name, i), im, pivot) for i, im in enumerate(imgs)]
        self.clip(name, names, fps, loop, **extra)
        return names

    # -- packing -------------------------------------------------------------------------------
    def _pack(self):
        # Identical pixels share one rectangle (held poses, mirrored clips).
        uniq = {}
        rep = {}
        for n in self.order:
            img = self.frames[n]["img"]
            key = (img.shape, hashlib.sha1(img.tobytes()).hexdigest())
            if self.grid is None and key in uniq:
                rep[n] = uniq[key]
            else:
                uniq.setdefault(key, n)
                rep[n] = n
        places = {}
        if self.grid is not None:
            cw, ch, cols = self.grid
            for i, n in enumerate(self.order):
                img = self.frames[n]["img"]
                assert img.shape[1] == cw and img.shape[0] == ch, n
                places[n] = ((i % cols) * cw, (i // cols) * ch)
            rows = (len(self.order) + cols - 1) // cols
            W, H = cw * cols, ch * rows
        else:
            owners = [n for n in self.order if rep[n] == n]
            # shelf packing, tallest first, stable by insertion order
            owners.sort(key=lambda n: -self.frames[n]["img"].shape[0])
            x = y = shelf_h = 0
            W = 0
            for n in owners:
                h, w = self.frames[n]["img"].shape[:2]
                if x + w > self.max_width and x > 0:
                    y += shelf_h + PAD
                    x = shelf_h = 0
                places[n] = (x, y)
                x += w + PAD
                W = max(W, x - PAD)
                shelf_h = max(shelf_h, h)
            H = y + shelf_h
        return rep, places, W, H

    def write(self, outdir):
        rep, places, W, H = self._pack()
        sheet = np.zeros((H, W, 4), np.uint8)
        for n, (x, y) in places.items():
            img = self.frames[n]["img"]
            h, w = img.shape[:2]
            sheet[y:y + h, x:x + w] = img
        png = self.name + ".png"
        Image.fromarray(sheet, "RGBA").save(os.path.join(outdir, png), optimize=True)
        frames = {}
        for n in self.order:
            f = self.frames[n]
            x, y = places[rep[n]]
            h, w = f["img"].shape[:2]
            e = {"x": x, "y": y, "w": w, "h": h,
                 "pivotX": round(float(f["pivot"][0]), 4), "pivotY": round(float(f["pivot"][1]), 4)}
            e.update(f["extra"])
            frames[n] = e
        doc = {"image": png, "pixelsPerUnit": PIXELS_PER_UNIT, "frames": frames, "clips": self.clips}
        with open(os.path.join(outdir, self.name + ".json"), "w", encoding="utf-8") as fh:
            json.dump(doc, fh, indent=1, ensure_ascii=False)
            fh.write("\n")
        return sheet, doc
