"""Chibi humanoid rig: a body, a pose and a kit that dresses and arms it.

Local coordinates have the feet centre at (0, 0) and y up; the figure faces right. Arm angles are
degrees counter-clockwise from "forward" (0 = right, 90 = up, -90 = down).
"""

import math
from dataclasses import dataclass, field, replace

import numpy as np

from .palette import C, RAMPS
from .raster import Layer, polar

R = RAMPS


@dataclass
class Body:
    hip: float = 6.0  # hip height above the feet
    torso_h: float = 9.0
    torso_w: float = 10.0
    head_r: float = 6.0
    head_ry: float = 5.6
    arm_len: float = 5.5
    arm_r: float = 1.5
    leg_r: float = 1.6
    shoulder_in: float = 1.5  # shoulders sit this far inside the torso edge
    stance: float = 2.2  # half distance between the feet at rest
    head_dx: float = 0.5


HUMAN = Body()
GOBLIN = Body(hip=4.0, torso_h=8.0, torso_w=10.0, head_r=6.6, head_ry=5.6, arm_len=5.0,
              stance=2.2, head_dx=1.0)
BIG = Body(hip=8.0, torso_h=13.0, torso_w=15.0, head_r=7.2, head_ry=6.8, arm_len=7.5, arm_r=2.3,
           leg_r=2.4, shoulder_in=2.0, stance=3.2, head_dx=0.5)


@dataclass
class Pose:
    bob: float = 0.0  # upper body up/down
    dx: float = 0.0  # whole body shift
    lean: float = 0.0  # shoulders/head shift relative to the hips
    ff: tuple = None  # front foot (x, lift)
    fb: tuple = None  # back foot
    af: float = -75.0  # front arm angle
    ab: float = -100.0  # back arm angle
    ef: float = 1.0  # arm extension (1 = straight)
    eb: float = 1.0
    wf: float = None  # front item angle (None: follow the arm + default)
    wb: float = None
    head_dy: float = 0.0
    back_arm_front: bool = False  # draw the back arm over the torso (archer, two-handed grips)
    front_arm_back: bool = False  # draw the front arm + item behind the torso (wind-ups)
    t: float = 0.0  # phase of the clip, 0..1, for kit animation (flames, glows)
    fx: dict = field(default_factory=dict)

    def but(self, **kw):
        return replace(self, **kw)


class Skeleton:
    """Joint positions resolved from a body and a pose."""

    def __init__(self, body, pose):
        b, p = body, pose
        self.body, self.pose = b, p
        # Whole-pixel body offsets: fractional ones make the shapes re-alias every frame.
        dx, bob, lean = round(p.dx), round(p.bob), round(p.lean)
        self.lean = lean
        self.pelvis = (dx, b.hip + bob)
        px, py = self.pelvis
        self.hip_f = (px + b.leg_r * 0.9, py)
        self.hip_b = (px - b.leg_r * 0.9, py)
        ff = p.ff if p.ff is not None else (b.stance, 0.0)
        fb = p.fb if p.fb is not None else (-b.stance, 0.0)
        self.foot_f = (dx + round(ff[0]), round(ff[1]))
        self.foot_b = (dx + round(fb[0]), round(fb[1]))
        self.chest = (px + lean * 0.6, py + b.torso_h * 0.5)
        top = py + b.torso_h
        half = b.torso_w / 2 - b.shoulder_in
        self.sh_f = (px + lean + half * 0.55, top - b.arm_r - 0.5)
        self.sh_b = (px + lean - half * 0.75, top - b.arm_r - 0.5)
        self.hand_f = p.fx.get("hand_f") or polar(*self.sh_f, p.af, b.arm_len * p.ef)
        self.hand_b = p.fx.get("hand_b") or polar(*self.sh_b, p.ab, b.arm_len * p.eb)
        self.head = (px + lean + b.head_dx, top + b.head_ry - 1.2 + round(p.head_dy))
        self.top = top


class Kit:
    """Dress and arm a body. Subclasses override the part painters they need."""

    body = HUMAN
    skin = "skin"
    shirt = "team"
    pants = "darkcloth"
    boots = "leather"
    sleeve = None  # defaults to shirt

    def __init__(self, **kw):
        for k, v in kw.items():
            setattr(self, k, v)

    # Each painter draws onto a fresh layer `L`; the rig outlines and stacks them.
    def legs(self, L, s, which):
        b = self.body
        hip = s.hip_f if which == "f" else s.hip_b
        foot = s.foot_f if which == "f" else s.foot_b
        fy = foot[1] + b.leg_r * 0.6
        L.capsule(hip, (foot[0], fy), b.leg_r, R[self.pants])
        L.ellipse(foot[0] + 0.8, foot[1] + b.leg_r * 0.55, b.leg_r + 0.7, b.leg_r * 0.75, R[self.boots])

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        lean = s.lean
        r = b.torso_w / 2
        L.capsule((px + lean * 0.3, py + r * 0.55), (px + lean * 0.9, s.top - r * 0.55), r, R[self.shirt])
        self.belt(L, s)

    def belt(self, L, s):
        b = self.body
        px, py = s.pelvis
        clip = L.box_mask(-100, py - 0.5, 100, py + 1.5)
        r = b.torso_w / 2
        L.capsule((px + s.lean * 0.3, py + r * 0.55), (px + s.lean * 0.9, s.top - r * 0.55), r,
                  R["leather"], clip=clip, shade=False)
        bx = math.floor(px + s.lean * 0.3 + 1)
        L.rect(bx, py - 0.5, bx + 2, py + 1.5, C["gold2"])

    def head(self, L, s):
        b = self.body
        hx, hy = s.head
        L.ellipse(hx, hy, b.head_r, b.head_ry, R[self.skin], lo=-0.8, mid_hi=0.5)
        self.face(L, s)

    def face(self, L, s):
        hx, hy = s.head
        r = self.body.head_r
        ex = math.floor(hx + r * 0.5)
        L.rect(ex, hy - 1.5, ex + 1, hy + 0.5, C["eye"])

    def hat(self, L, s):
        pass

    def arm(self, L, s, which):
        b = self.body
        sh = s.sh_f if which == "f" else s.sh_b
        hand = s.hand_f if which == "f" else s.hand_b
        L.capsule(sh, hand, b.arm_r, R[self.sleeve or self.shirt])

    def hand(self, L, s, which):
        hand = s.hand_f if which == "f" else s.hand_b
        L.ellipse(hand[0], hand[1], self.body.arm_r + 0.2, self.body.arm_r + 0.2, R[self.skin])

    def item_f(self, L, s):
        pass

    def item_b(self, L, s):
        pass

    def back_gear(self, L, s):
        """Things worn on the back (quiver, sack), behind everything."""

    def shield(self, L, s):
        """Held by the back hand but in front of the chest."""

    def over(self, L, s):
        """Effects on top of everything (glows, sparks)."""

    def under(self, L, s):
        """Effects behind the whole figure (motion trails)."""

    def front_item_over_hand(self):
        return False

    def adjust(self, s):
        """Last word on joint positions (two-handed grips, bow strings)."""


def draw(kit, pose, size, anchor, layers_out=False):
    """Render one frame; returns a Layer of logical size `size` = (w, h), feet at `anchor`."""
    w, h = size
    base = Layer(w, h, anchor[0], anchor[1])
    s = Skeleton(kit.body, pose)
    kit.adjust(s)

    def part(fn, *args, outline=True):
        L = base.blank()
        fn(L, s, *args)
        base.paste(L, outline=outline)

    part(kit.back_gear)
    if not pose.back_arm_front:
        part(kit.item_b)
        part(kit.arm, "b")
        part(kit.hand, "b")
    if pose.front_arm_back:
        part(kit.item_f)
        part(kit.arm, "f")
        part(kit.hand, "f")
    part(kit.legs, "b")
    part(kit.legs, "f")
    part(kit.torso)
    part(kit.head)
    part(kit.hat)
    part(kit.shield)
    if pose.back_arm_front:
        part(kit.arm, "b")
        part(kit.item_b)
        part(kit.hand, "b")
    if not pose.front_arm_back:
        part(kit.arm, "f")
        if kit.front_item_over_hand():
            part(kit.hand, "f")
            part(kit.item_f)
        else:
            part(kit.item_f)
            part(kit.hand, "f")
    part(kit.over, outline=False)
    U = base.blank()
    kit.under(U, s)
    base.paste(U, outline=False, under=True)
    return base


# -- generic motion helpers ------------------------------------------------------------------

def run_feet(i, n, stride=3.6, lift=2.2, stance=2.0):
    ph = 2 * math.pi * i / n
    a = math.sin(ph)
    ff = (stance * 0.4 + stride * a, max(0.0, math.cos(ph)) * lift)
    fb = (-stance * 0.4 - stride * a, max(0.0, -math.cos(ph)) * lift)
    return ff, fb, ph


def bayer_keep(shape, keep):
    """Ordered-dither mask keeping about `keep` (0..1) of the pixels."""
    m = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0
    h, w = shape
    tiled = np.tile(m, (h // 4 + 1, w // 4 + 1))[:h, :w]
    return tiled < keep
