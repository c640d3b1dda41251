"""Unit types: how each one is dressed, armed and animated.

Every type yields clips of indexed Layers. Attack clips carry the index of their impact frame
("hit") so the animation data can put the blow/launch event there.
"""

import math

from . import gear
from .palette import C, RAMPS
from .raster import Layer, polar
from .rig import BIG, GOBLIN, HUMAN, Kit, Pose, bayer_keep, draw, run_feet

R = RAMPS

S48 = ((48, 48), (24, 42))
S64 = ((64, 64), (32, 46))

IDLE_BOB = [0, 0, -1, -1, -1, 0]


class Clip:
    def __init__(self, frames, fps, loop, hit=None):
        self.frames, self.fps, self.loop, self.hit = frames, fps, loop, hit


SW = {"trail": True}  # frame gets a swept-blade trail from the previous frame's angles


class Armed(Kit):
    """Kit with the shared effects: blade trails (under the figure) and speed lines."""

    trail_span = (5.0, 12.5)  # distance along the held item that sweeps a visible trail

    def under(self, L, s):
        p = s.pose
        if p.fx.get("trail_from") is not None:
            af0, wf0, ef0 = p.fx["trail_from"]
            inner, outer = self.trail_span
            samples = []
            for i in range(7):
                u = i / 6
                af = af0 + (p.af - af0) * u
                wf = wf0 + ((p.wf if p.wf is not None else wf0) - wf0) * u
                ef = ef0 + (p.ef - ef0) * u
                hand = polar(*s.sh_f, af, s.body.arm_len * ef)
                samples.append((polar(*hand, wf, inner), polar(*hand, wf, outer)))
            gear.trail(L, samples)

        fx = p.fx
        if "lines" in fx:  # speed lines behind a thrust
            a, n = fx["lines"]
            x, y = s.hand_f
            for k in range(n):
                off = (k - (n - 1) / 2) * 3.0
                q = polar(*polar(x, y, a + 90, off), a, -4 - k % 2 * 2)
                L.line(q, polar(*q, a, -6), C["cloth2"])


def link_trails(poses):
    """Frames flagged with SW trail from the previous frame's arm and item angles."""
    out = []
    for i, p in enumerate(poses):
        if p.fx.get("trail") and i > 0:
            q = poses[i - 1]
            fx = dict(p.fx)
            qw = q.wf if q.wf is not None else q.af
            fx["trail_from"] = (q.af, qw, q.ef)
            p = p.but(fx=fx, wf=p.wf if p.wf is not None else p.af) if p.wf is None else p.but(fx=fx)
        out.append(p)
    return out


# ---------------------------------------------------------------------------------------------
# Shared head pieces

def knight_helmet(L, s, plume=True, ramp="steel"):
    hx, hy = s.head
    b = s.body
    r, ry = b.head_r, b.head_ry
    dome = L.Y >= hy + 0.5
    L.ellipse(hx - 0.2, hy + 0.2, r + 0.5, ry + 0.6, R[ramp], clip=dome)
    back = (L.X < hx + r * 0.1) & (L.Y >= hy - 3.5)
    L.ellipse(hx - 0.2, hy + 0.2, r + 0.5, ry + 0.6, R[ramp], clip=back)
    L.rect(hx - r, hy + 0.5, hx + r + 1, hy + 1.5, R[ramp][2:3])
    if plume:
        L.ellipse(hx - 1.5, hy + ry + 1.8, 1.8, 2.4, R["team"], rot=20)


def goblin_ear(L, s, kit):
    """The big pointed ear is the goblin's mark; hoods and bandanas let it through."""
    hx, hy = s.head
    r = s.body.head_r
    L.poly([(hx - r * 0.5, hy + 2.5), (hx - r - 5.5, hy + 5.5), (hx - r * 0.2, hy - 2.0)], R[kit.skin],
           lo=-0.9, mid_hi=0.1)
    L.line((hx - r * 0.7, hy + 1.0), (hx - r - 3.5, hy + 4.0), R[kit.skin][0])


def goblin_head(L, s, kit, ear=True, mouth=True):
    hx, hy = s.head
    b = s.body
    r, ry = b.head_r, b.head_ry
    if ear:
        goblin_ear(L, s, kit)
    L.ellipse(hx, hy, r, ry, R[kit.skin], lo=-0.8, mid_hi=0.45)
    # big nose
    L.ellipse(hx + r - 0.2, hy - 0.8, 1.6, 1.3, R[kit.skin], lo=-0.9, mid_hi=0.2)


def goblin_face(L, s, kit, eye="yellow_eye", mouth=True):
    hx, hy = s.head
    r = s.body.head_r
    ex = math.floor(hx + r * 0.35)
    L.rect(ex, hy, ex + 2, hy + 2, C[eye])
    L.rect(ex + 1, hy, ex + 2, hy + 1.0, C["eye"])
    L.rect(ex - 1, hy + 2, ex + 2, hy + 3, R[kit.skin][0:1])  # brow
    if mouth:
        my = math.floor(hy - 3)
        L.rect(ex - 1, my, ex + 3, my + 1, C["mouth"])
        L.px(ex + 1, my + 1, C["bone2"])


# ---------------------------------------------------------------------------------------------
# Warrior: sword and shield

class WarriorKit(Armed):
    body = HUMAN

    def hat(self, L, s):
        knight_helmet(L, s)

    def torso(self, L, s):
        super().torso(L, s)
        # steel pauldron on the near shoulder
        L.ellipse(s.sh_f[0] + 0.3, s.sh_f[1] + 0.6, 2.4, 2.0, R["steel"])

    def item_b(self, L, s):
        x, y = s.hand_b
        L.ellipse(x - 0.5, y + 0.5, 4.6, 5.4, R["wood"])
        L.ellipse(x - 0.5, y + 0.5, 3.4, 4.2, R["team"])
        L.ellipse(x - 0.5, y + 0.5, 1.2, 1.2, R["steel"])

    def item_f(self, L, s):
        gear.sword(L, s.hand_f, s.pose.wf if s.pose.wf is not None else 75)


class Warrior:
    name = "warrior"
    kit = WarriorKit()
    size, anchor = S48
    base = Pose(af=-55, ab=-120, wf=75)

    def clips(self):
        b = self.base
        k = lambda **kw: b.but(**kw)
        return {
            "attack_1": Clip([
                k(af=100, wf=150, lean=-1),
                k(af=125, wf=175, lean=-1),
                k(af=60, wf=70, fx=SW),
                k(af=-10, wf=-30, lean=1, bob=-1, fx=SW),
                k(af=-35, wf=-60, lean=1, bob=-1),
                k(af=-50, wf=-20),
                k(af=-55, wf=40),
            ], 12, False, hit=3),
            "attack_2": Clip([
                k(af=-40, wf=-100),
                k(af=-65, wf=-150, lean=-1),
                k(af=-10, wf=-40, fx=SW),
                k(af=40, wf=40, lean=1, fx=SW),
                k(af=75, wf=100, lean=1),
                k(af=40, wf=90),
                k(af=-30, wf=75),
            ], 12, False, hit=3),
            "attack_up": Clip([
                k(af=-40, wf=-20),
                k(af=-60, wf=-40, bob=-1),
                k(af=40, wf=50, fx=SW),
                k(af=80, wf=80, bob=1, fx=SW),
                k(af=90, wf=95, bob=1),
                k(af=30, wf=80),
                k(af=-40, wf=75),
            ], 12, False, hit=3),
            "attack_down": Clip([
                k(af=70, wf=110),
                k(af=90, wf=130),
                k(af=20, wf=10, fx=SW),
                k(af=-50, wf=-80, bob=-1, lean=1, fx=SW),
                k(af=-60, wf=-90, bob=-1, lean=1),
                k(af=-50, wf=-20),
                k(af=-55, wf=60),
            ], 12, False, hit=3),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), af=-50 + 18 * math.sin(ph),
                             ab=-120 - 10 * math.sin(ph), wf=60, lean=1)


# ---------------------------------------------------------------------------------------------
# Lancer: long lance, pointed helm, thrusts in five directions

class LancerKit(Armed):
    body = HUMAN
    shirt = "team"

    def back_gear(self, L, s):
        px, py = s.pelvis
        L.poly([(px - 4 + s.lean, s.top), (px + 1 + s.lean, s.top), (px - 4, py - 2), (px - 8, py)], R["team"])

    def hat(self, L, s):
        hx, hy = s.head
        b = s.body
        r, ry = b.head_r, b.head_ry
        L.ellipse(hx - 0.3, hy + 0.2, r + 0.6, ry + 0.7, R["steel"])
        L.poly([(hx - r * 0.6, hy + ry * 0.6), (hx + r * 0.4, hy + ry * 0.6), (hx - 1.5, hy + ry + 4.5)],
               R["steel"])
        # visor with an eye slit
        L.rect(hx + 0.5, hy - 0.5, hx + r + 1.0, hy + 0.5, C["window"])
        L.rect(hx - r, hy - 3.5, hx + r + 1, hy - 2.5, R["steel"][0:1])
        # team crest along the helm
        L.poly([(hx - r - 1.0, hy + 2.0), (hx - 2.0, hy + ry + 4.0), (hx - 0.5, hy + ry + 2.0),
                (hx - r + 1.5, hy - 1.5)], R["team"])

    def torso(self, L, s):
        super().torso(L, s)
        px, py = s.pelvis
        L.rect(px + s.lean - 1, py + 2, px + s.lean + 1, s.top - 1, R["steel"][2:3])

    def adjust(self, s):
        p = s.pose
        if "thrust" in p.fx:
            a = p.wf
            hx, hy = polar(*s.sh_f, a, s.body.arm_len * p.fx["thrust"])
            # steep thrusts are held out in front, so the shaft clears the head and body
            s.hand_f = (hx + 6.5 * abs(math.sin(math.radians(a))), hy)
        a = p.wf if p.wf is not None else 90
        s.hand_b = polar(*s.hand_f, a, -4.5) if "thrust" in p.fx else s.hand_b

    def item_f(self, L, s):
        gear.lance(L, s.hand_f, s.pose.wf if s.pose.wf is not None else 90)


class Lancer:
    name = "lancer"
    kit = LancerKit()
    size, anchor = S64
    base = Pose(af=-70, ab=-110, wf=88)
    DIRS = [("attack_top", 88), ("attack_up", 45), ("attack_horizontal", 0), ("attack_down", -45),
            ("attack_bottom", -88)]

    def clips(self):
        out = {}
        for name, a in self.DIRS:
            def k(th, lean=0, dx=0, lines=False):
                fx = {"thrust": th}
                if lines:
                    fx["lines"] = (a, 3)
                return self.base.but(wf=a, af=a, lean=lean, dx=dx, back_arm_front=True, fx=fx)
            out[name] = Clip([
                k(0.4, lean=-1),
                k(0.05, lean=-1),
                k(1.35, lean=1, dx=1, lines=True),
                k(1.45, lean=1, dx=1),
                k(0.9, lean=0),
                k(0.5),
            ], 12, False, hit=2)
        return out

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), af=-55, wf=70, lean=1,
                             ab=-110 - 15 * math.sin(ph))


# ---------------------------------------------------------------------------------------------
# Goblins

class GoblinKit(Armed):
    body = GOBLIN
    skin = "goblin"
    shirt = "leather"
    sleeve = "goblin"
    pants = "brown"
    boots = "goblin"
    eye = "yellow_eye"

    def legs(self, L, s, which):
        b = self.body
        hip = s.hip_f if which == "f" else s.hip_b
        foot = s.foot_f if which == "f" else s.foot_b
        L.capsule(hip, (foot[0], foot[1] + 1.0), b.leg_r * 0.9, R[self.skin])
        L.ellipse(foot[0] + 1.0, foot[1] + 0.9, b.leg_r + 0.9, b.leg_r * 0.6, R[self.skin])

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        r = b.torso_w / 2
        L.capsule((px, py + r * 0.5), (px + s.lean * 0.9, s.top - r * 0.6), r, R[self.skin])
        # team loincloth / sash
        L.poly([(px - r, py + 2.5), (px + r, py + 2.5), (px + r - 1, py - 2.0), (px + 2, py - 3.0),
                (px - r + 1, py - 2.0)], R["team"])
        L.rect(px - r, py + 1.5, px + r, py + 2.8, R["leather"][0:1])
        self.chest(L, s)

    def chest(self, L, s):
        pass

    def head(self, L, s):
        goblin_head(L, s, self)
        goblin_face(L, s, self, self.eye)

    def ear_over(self, L, s):
        ear = L.blank()
        goblin_ear(ear, s, self)
        L.paste(ear)


class TorchKit(GoblinKit):
    trail_span = (3.0, 9.5)

    def chest(self, L, s):
        px, py = s.pelvis
        r = self.body.torso_w / 2
        # team rag over one shoulder
        L.poly([(px - r + s.lean, s.top - 0.5), (px + 1 + s.lean, s.top - 0.5), (px + r - 1, py + 3),
                (px + 1, py + 3)], R["team"], flat=True)
    def hat(self, L, s):
        hx, hy = s.head
        r = s.body.head_r
        # team headband with a knot
        L.rect(hx - r + 0.5, hy + 2.5, hx + r - 0.5, hy + 4.0, R["team"])
        L.poly([(hx - r + 0.5, hy + 3.5), (hx - r - 2.5, hy + 4.5), (hx - r - 1.5, hy + 1.5)], R["team"])
        self.ear_over(L, s)

    def item_f(self, L, s):
        a = s.pose.wf if s.pose.wf is not None else 80
        head = gear.torch_stick(L, s.hand_f, a)
        self._flame = head

    def over(self, L, s):
        super().over(L, s)
        a = s.pose.wf if s.pose.wf is not None else 80
        head = polar(*s.hand_f, a, 8.0)
        gear.flame(L, (head[0], head[1] + 0.5), s.pose.t, h=8.5, w=3.0, seed=1, glow=False)


class Torch:
    name = "torch"
    kit = TorchKit()
    size, anchor = S48
    base = Pose(af=-20, ab=-110, wf=80)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        return {
            "attack": Clip([
                k(af=100, wf=130, lean=-1),
                k(af=130, wf=160, lean=-1),
                k(af=60, wf=60, fx=SW),
                k(af=0, wf=0, lean=1, fx=SW),
                k(af=-20, wf=-10, lean=1),
                k(af=-20, wf=50),
                k(af=-20, wf=80),
            ], 12, False, hit=3),
            "attack_up": Clip([
                k(af=-40, wf=20),
                k(af=-60, wf=0, bob=-1),
                k(af=30, wf=60, fx=SW),
                k(af=75, wf=85, bob=1, fx=SW),
                k(af=80, wf=88, bob=1),
                k(af=20, wf=80),
                k(af=-20, wf=80),
            ], 12, False, hit=3),
            "attack_down": Clip([
                k(af=90, wf=120),
                k(af=110, wf=140),
                k(af=20, wf=10, fx=SW),
                k(af=-55, wf=-70, bob=-1, lean=1, fx=SW),
                k(af=-60, wf=-75, bob=-1, lean=1),
                k(af=-30, wf=30),
                k(af=-20, wf=80),
            ], 12, False, hit=3),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=3.0, lift=2.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-10 + 10 * math.sin(ph),
                             ab=-110 - 20 * math.sin(ph))


class DaggerKit(GoblinKit):
    eye = "red_eye"

    def hat(self, L, s):
        hx, hy = s.head
        r, ry = s.body.head_r, s.body.head_ry
        # team hood pulled over the back of the head
        clip = (L.Y >= hy + 1.0) | (L.X < hx - 1.5)
        L.ellipse(hx - 0.5, hy + 0.5, r + 0.6, ry + 0.8, R["team"], clip=clip)
        L.poly([(hx - r + 1, hy + ry - 0.5), (hx - r - 3.0, hy + ry - 3.5), (hx - r + 0.5, hy + 1.0)], R["team"])
        self.ear_over(L, s)

    def chest(self, L, s):
        px, py = s.pelvis
        L.line((px - 4, s.top - 2), (px + 3, py + 2), C["leather1"])

    def item_f(self, L, s):
        gear.dagger(L, s.hand_f, s.pose.wf if s.pose.wf is not None else 20, blade=7.5)


class Goblin:
    name = "goblin"
    kit = DaggerKit()
    size, anchor = S48
    base = Pose(af=-40, ab=-110, wf=25)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        return {
            "attack": Clip([
                k(af=-80, wf=-10, lean=-1),
                k(af=-150, wf=-20, lean=-1, bob=-1),
                k(af=-20, wf=0, lean=1, dx=1),
                k(af=0, wf=0, ef=1.25, lean=1, dx=2, fx={"lines": (0, 3)}),
                k(af=0, wf=0, ef=1.2, lean=1, dx=2),
                k(af=-30, wf=10, dx=1),
                k(af=-40, wf=25),
            ], 12, False, hit=3),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=3.0, lift=2.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-40 + 20 * math.sin(ph),
                             ab=-110 - 20 * math.sin(ph))


class DemolisherKit(GoblinKit):
    eye = "yellow_eye"
    trail_span = (0.0, 3.5)

    def hat(self, L, s):
        hx, hy = s.head
        r = s.body.head_r
        # team bandana plus goggles pushed up on the forehead
        clip = L.Y >= hy + 3.5
        L.ellipse(hx - 0.3, hy + 0.3, r + 0.5, s.body.head_ry + 0.6, R["team"], clip=clip)
        L.poly([(hx - r + 0.5, hy + 4.0), (hx - r - 3.0, hy + 5.0), (hx - r - 2.0, hy + 2.0)], R["team"])
        L.ellipse(hx + 1.0, hy + 4.6, 1.6, 1.3, R["gold"])
        L.ellipse(hx + 3.8, hy + 4.3, 1.6, 1.3, R["gold"])
        L.px(hx + 1.0, hy + 4.6, C["crystal2"])
        L.px(hx + 3.8, hy + 4.3, C["crystal2"])
        self.ear_over(L, s)

    def chest(self, L, s):
        px, py = s.pelvis
        L.line((px - 4, s.top - 1.5), (px + 4, py + 2.5), C["leather0"])

    def back_gear(self, L, s):
        px, py = s.pelvis
        gear.bomb(L, (px - 5.0, py + 3.5), 0, r=2.2, spark=False)

    def item_f(self, L, s):
        if s.pose.fx.get("bomb", True):
            hx, hy = s.hand_f
            gear.bomb(L, (hx + 0.8, hy + 1.8), s.pose.t, r=3.0)

    def front_item_over_hand(self):
        return False


class Demolisher:
    name = "demolisher"
    kit = DemolisherKit()
    size, anchor = S48
    base = Pose(af=-55, ab=-110)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        nob = {"bomb": False}
        return {
            "attack": Clip([
                k(af=120, lean=-1, front_arm_back=True),
                k(af=160, lean=-1, bob=-1, front_arm_back=True),
                k(af=95, lean=0),
                k(af=30, lean=1, fx=dict(nob, trail=True)),
                k(af=0, lean=1, fx=nob),
                k(af=-40, fx=nob),
                k(af=-60, fx=nob),
                k(af=-55),
            ], 12, False, hit=3),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=3.0, lift=2.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-45 + 10 * math.sin(ph),
                             ab=-110 - 20 * math.sin(ph))


class ShamanKit(GoblinKit):
    shirt = "goblin"
    eye = "yellow_eye"

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        r = b.torso_w / 2
        L.capsule((px, py + r * 0.5), (px + s.lean * 0.9, s.top - r * 0.6), r, R[self.skin])
        # grass skirt with team beads
        L.poly([(px - r - 0.5, py + 3.0), (px + r + 0.5, py + 3.0), (px + r + 1.5, py - 3.5), (px - r - 1.5, py - 3.5)],
               R["leaf"], flat=True)
        for i in range(-4, 5, 2):
            L.line((px + i, py + 2.5), (px + i * 1.2, py - 3.0), C["leaf0"])
        L.rect(px - r, py + 2.0, px + r, py + 3.5, R["team"])
        for i in range(-3, 4, 3):
            L.px(px + i, py + 2.7, C["bone2"])
        # team mantle over the shoulders with a bone clasp
        L.poly([(px - r + s.lean - 0.5, s.top + 0.5), (px + r + s.lean + 0.5, s.top + 0.5), (px + r, s.top - 3.5),
                (px, s.top - 5.0), (px - r, s.top - 3.5)], R["team"], flat=True)
        L.rect(px + s.lean - 0.5, s.top - 3.0, px + s.lean + 1.5, s.top - 1.0, C["bone2"])

    def head(self, L, s):
        goblin_head(L, s, self, ear=True)
        hx, hy = s.head
        # a pale bone mask over the face, painted in team colour
        m = L.blank()
        m.poly([(hx - 0.5, hy + 4.5), (hx + 5.5, hy + 4.0), (hx + 7.0, hy - 1.0), (hx + 4.5, hy - 6.5),
                (hx + 1.0, hy - 5.5), (hx - 1.0, hy - 1.0)], R["bone"], lo=-0.6, mid_hi=0.3)
        m.rect(hx + 1.0, hy + 0.5, hx + 3.0, hy + 2.0, C["eye"])
        m.rect(hx + 4.0, hy + 0.5, hx + 6.0, hy + 2.0, C["eye"])
        m.px(hx + 2.0, hy + 1.0, C["yellow_eye"])
        m.px(hx + 5.0, hy + 1.0, C["yellow_eye"])
        m.rect(hx + 0.5, hy - 1.5, hx + 6.5, hy - 0.5, R["team"][1:2])
        m.rect(hx + 3.0, hy - 5.0, hx + 4.0, hy - 1.5, R["team"][1:2])
        m.rect(hx + 1.5, hy - 4.0, hx + 5.5, hy - 3.0, C["eye"])
        L.paste(m)

    def hat(self, L, s):
        hx, hy = s.head
        ry = s.body.head_ry
        for i, (dx, ang) in enumerate([(-2.5, 120), (0.0, 95), (2.5, 70)]):
            base = (hx + dx, hy + ry - 0.5)
            L.capsule(base, polar(*base, ang, 5.5), 1.0, R["team"] if i == 1 else R["cloth"])

    def item_f(self, L, s):
        a = s.pose.wf if s.pose.wf is not None else 92
        gear.staff(L, s.hand_f, a, length=19.0, below=4.0, top="crook")

    def over(self, L, s):
        a = s.pose.wf if s.pose.wf is not None else 92
        tip = polar(*s.hand_f, a, 15.0)
        g = s.pose.fx.get("glow", 0.0)
        orb_c = polar(*tip, a, 2.5)
        gear.orb(L, orb_c, s.pose.t, r=1.6 + g * 1.2, glow=True)
        if g > 0.4:
            for k in range(4):
                ang = s.pose.t * 360 * 1.5 + k * 90
                p = polar(*orb_c, ang, 4 + g * 3)
                L.px(p[0], p[1], C["magic2"] if k % 2 else C["magic3"])
        if s.pose.fx.get("flash"):
            gear.sparkle(L, orb_c, 5, C["magic3"])
            gear.sparkle(L, orb_c, 3, C["white"])


class Shaman:
    name = "shaman"
    kit = ShamanKit()
    size, anchor = S48
    base = Pose(af=-30, ab=-110, wf=92)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        return {
            "attack": Clip([
                k(af=0, fx={"glow": 0.2}),
                k(af=40, fx={"glow": 0.4}),
                k(af=70, bob=1, fx={"glow": 0.7}),
                k(af=80, bob=1, fx={"glow": 1.0}),
                k(af=60, lean=1, fx={"glow": 1.0}),
                k(af=20, lean=1, wf=60, fx={"glow": 1.2, "flash": True}),
                k(af=0, wf=75, fx={"glow": 0.4}),
                k(af=-30, wf=92, fx={"glow": 0.1}),
            ], 10, False, hit=5),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=3.0, lift=2.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-20,
                             ab=-110 - 20 * math.sin(ph), wf=80)


# ---------------------------------------------------------------------------------------------
# Power warrior: big, armoured, two-handed sword

class PowerWarriorKit(Armed):
    body = BIG
    shirt = "team"
    sleeve = "darksteel"
    pants = "darksteel"
    boots = "darksteel"

    def back_gear(self, L, s):
        px, py = s.pelvis
        top = s.top
        L.poly([(px - 5 + s.lean, top), (px + 2 + s.lean, top), (px - 4, py - 4), (px - 10, py - 2)], R["team"])

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        r = b.torso_w / 2
        L.capsule((px + s.lean * 0.3, py + r * 0.55), (px + s.lean * 0.9, s.top - r * 0.55), r, R["darksteel"])
        # team tabard down the front
        L.poly([(px + s.lean - 3.5, s.top - 2.0), (px + s.lean + 3.5, s.top - 2.0), (px + 3.0, py - 3.5),
                (px - 3.0, py - 3.5)], R["team"])
        L.rect(px - 4, py - 0.5, px + 4, py + 1.5, R["leather"][1:2])
        L.rect(px - 1, py - 0.5, px + 1.5, py + 1.5, C["gold2"])
        L.ellipse(s.sh_f[0] + 0.3, s.sh_f[1] + 1.0, 3.6, 3.0, R["steel"])
        L.ellipse(s.sh_b[0] - 0.5, s.sh_b[1] + 1.0, 3.2, 2.8, R["darksteel"])

    def head(self, L, s):
        hx, hy = s.head
        b = self.body
        r, ry = b.head_r, b.head_ry
        # horns behind the great helm
        L.poly([(hx - 3, hy + ry - 2), (hx - 8.5, hy + ry + 3.5), (hx - 6, hy + ry - 3)], R["bone"])
        L.poly([(hx + 2, hy + ry - 1.5), (hx + 6.5, hy + ry + 4.5), (hx + 4.5, hy + ry - 3)], R["bone"])
        L.ellipse(hx, hy, r, ry, R["steel"])
        L.rect(hx + 0.5, hy, hx + r + 0.5, hy + 1.0, C["window"])
        L.px(hx + 3.5, hy + 0.5, C["red_eye"])
        L.rect(hx + 2.5, hy - 4.5, hx + 3.5, hy - 0.5, C["window"])
        L.rect(hx - 1, hy + 2.0, hx + 0.5, hy + ry + 0.5, R["team"][2:3])

    def adjust(self, s):
        a = s.pose.wf if s.pose.wf is not None else 60
        s.hand_b = polar(*s.hand_f, a, -2.8)

    def item_f(self, L, s):
        a = s.pose.wf if s.pose.wf is not None else 60
        if s.pose.fx.get("planted"):
            clip = L.Y > -1.5
            sub = L.blank()
            gear.greatsword(sub, s.hand_f, a)
            sub.idx[~clip] = 0
            L.idx[sub.idx != 0] = sub.idx[sub.idx != 0]
        else:
            gear.greatsword(L, s.hand_f, a)

    trail_span = (9.0, 21.5)

    def over(self, L, s):
        fx = s.pose.fx
        if fx.get("planted"):
            # a glint running down the blade while on guard
            a = s.pose.wf
            g = polar(*s.hand_f, a, 4.0 + 12.0 * s.pose.t)
            gear.sparkle(L, g, 1 + int(s.pose.t * 4) % 2, C["white"])


class PowerWarrior:
    name = "power_warrior"
    kit = PowerWarriorKit()
    size, anchor = S64
    base = Pose(af=-35, ab=-60, wf=60, back_arm_front=True)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        guard = [k(af=-80, ef=0.75, wf=-90, bob=b, lean=0, t=i / 6, fx={"planted": True})
                 for i, b in enumerate([-1, -1, -2, -2, -2, -1])]
        return {
            "attack_1": Clip([
                k(af=110, wf=140, lean=-1),
                k(af=130, wf=165, lean=-1),
                k(af=60, wf=60, fx=SW),
                k(af=-15, wf=-40, lean=2, bob=-1, fx=SW),
                k(af=-30, wf=-60, lean=2, bob=-1),
                k(af=-40, wf=0, lean=1),
                k(af=-35, wf=45),
                k(af=-35, wf=60),
            ], 12, False, hit=3),
            "attack_2": Clip([
                k(af=-60, wf=-140),
                k(af=-70, wf=-160, lean=-1),
                k(af=-20, wf=-60, fx=SW),
                k(af=20, wf=10, lean=2, fx=SW),
                k(af=50, wf=70, lean=2),
                k(af=60, wf=90, lean=1),
                k(af=0, wf=70),
                k(af=-35, wf=60),
            ], 12, False, hit=3),
            "defence": Clip(guard, 8, True),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=4.5, lift=2.5, stance=3.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-30 + 10 * math.sin(ph), wf=55)


# ---------------------------------------------------------------------------------------------
# Archers

class ArcherKit(Armed):
    body = HUMAN
    shirt = "team"
    sleeve = "brown"
    pants = "brown"

    def back_gear(self, L, s):
        px, py = s.pelvis
        top = s.top
        q0, q1 = (px - 4.5 + s.lean, py + 2.0), (px - 6.0 + s.lean, top + 3.0)
        for k in range(3):
            L.line(polar(*q1, 110, 0), polar(*polar(*q1, 110, 0), 100 + k * 12, 3.0), C["cloth2"])
        L.capsule(q0, q1, 1.8, R["leather"])
        L.px(q1[0] - 1, q1[1] + 2, C["team2"])
        L.px(q1[0] + 0.5, q1[1] + 2.5, C["team2"])

    def torso(self, L, s):
        super().torso(L, s)
        px, py = s.pelvis
        L.line((px - 4 + s.lean, s.top - 1.0), (px + 3, py + 2), C["leather0"])

    def head(self, L, s):
        super().head(L, s)

    def hat(self, L, s):
        hx, hy = s.head
        r, ry = s.body.head_r, s.body.head_ry
        # team hood: covers the crown and the back, leaves the face open
        clip = (L.Y >= hy + 1.5) | (L.X < hx - 0.5)
        L.ellipse(hx - 0.4, hy + 0.4, r + 0.7, ry + 0.8, R["team"], clip=clip)
        L.poly([(hx - r + 0.5, hy + ry - 1.0), (hx - r - 3.0, hy + ry + 1.5), (hx - r - 0.5, hy + 1.0)],
               R["team"])
        L.ellipse(hx + 1.0, hy + 2.4, r - 1.0, 1.2, R["hair"], clip=L.Y < hy + 3.0)

    def adjust(self, s):
        fx = s.pose.fx
        aim = fx.get("aim", -10)
        ext = fx.get("ext", 0.8)
        # the bow arm reaches well past the chest so the bow clears the body
        mid = ((s.sh_f[0] + s.sh_b[0]) / 2, s.sh_f[1])
        gx, gy = polar(*mid, aim, s.body.arm_len * 1.85 * ext)
        # shooting steeply up or down, the bow is held out in front of the face or the feet
        s.hand_b = (gx + 5.0 * abs(math.sin(math.radians(aim))) * ext, gy)
        if "draw" in fx:
            d = (math.cos(math.radians(aim)), math.sin(math.radians(aim)))
            pull = 2.6 + 0.5 + fx["draw"] * 4.5
            s.hand_f = (s.hand_b[0] - d[0] * pull, s.hand_b[1] - d[1] * pull)

    def item_b(self, L, s):
        fx = s.pose.fx
        gear.bow(L, s.hand_b, fx.get("aim", -10), fx.get("draw", 0.0), arrow=fx.get("arrow", False), span=7.5,
                 ramp="bow")


class Archer:
    name = "archer"
    kit = ArcherKit()
    size, anchor = S48
    base = Pose(af=-75, ab=-60, back_arm_front=True, fx={"aim": -50, "ext": 0.75})
    DIRS = [("attack_top", 85), ("attack_up", 45), ("attack", 0), ("attack_down", -45), ("attack_bottom", -85)]

    def clips(self):
        out = {}
        for name, a in self.DIRS:
            def k(pull=None, arrow=True, ext=1.0, lean=0, **kw):
                fx = {"aim": a, "ext": ext, "arrow": arrow}
                if pull is not None:
                    fx["draw"] = pull
                return self.base.but(fx=fx, lean=lean, head_dy=(1 if a > 60 else 0), **kw)
            out[name] = Clip([
                k(0.0, ext=0.7),
                k(0.35),
                k(0.75),
                k(1.0),
                k(1.0),
                k(0.0, arrow=False, lean=-1),
                k(None, arrow=False, ext=0.85),
            ], 12, False, hit=5)
        return out

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-70 + 25 * math.sin(ph))


class PowerArcherKit(Armed):
    body = BIG
    shirt = "team"
    sleeve = "leather"
    pants = "brown"
    boots = "leather"

    def back_gear(self, L, s):
        px, py = s.pelvis
        q0, q1 = (px - 6.5 + s.lean, py + 3.0), (px - 8.0 + s.lean, s.top + 3.5)
        for k in range(3):
            L.line(q1, polar(*q1, 95 + k * 14, 4.5), C["wood2"])
        L.capsule(q0, q1, 2.6, R["leather"])
        L.rect(q0[0] - 2.5, (q0[1] + q1[1]) / 2, q0[0] + 1.5, (q0[1] + q1[1]) / 2 + 1.5, R["team"])

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        r = b.torso_w / 2
        # mail shirt under a team tabard
        L.capsule((px + s.lean * 0.3, py + r * 0.55), (px + s.lean * 0.9, s.top - r * 0.55), r, R["steel"])
        for yy in range(int(py + 2), int(s.top - 1), 2):
            L.idx[L.box_mask(px - r, yy, px + r, yy + 1) & (L.idx == C["steel1"])] = C["steel0"]
        L.poly([(px + s.lean - 4, s.top - 1.5), (px + s.lean + 4, s.top - 1.5), (px + 4.5, py - 2.0),
                (px - 4.5, py - 2.0)], R["team"])
        L.rect(px - r, py - 0.5, px + r, py + 1.5, R["leather"][0:1])
        L.rect(px, py - 0.5, px + 2, py + 1.5, C["gold2"])
        L.ellipse(s.sh_f[0] + 0.3, s.sh_f[1] + 1.0, 3.4, 2.8, R["steel"])

    def head(self, L, s):
        hx, hy = s.head
        b = self.body
        r, ry = b.head_r, b.head_ry
        L.ellipse(hx, hy, r, ry, R["skin"], lo=-0.8, mid_hi=0.5)
        # beard
        L.ellipse(hx + 2.5, hy - 3.8, 3.6, 2.6, R["hair"], clip=L.Y < hy - 2.0)
        ex = math.floor(hx + r * 0.5)
        L.rect(ex, hy - 0.5, ex + 1, hy + 1.5, C["eye"])
        # kettle hat
        L.ellipse(hx - 0.3, hy + 2.6, r + 3.0, 1.6, R["steel"])
        L.ellipse(hx - 0.3, hy + 3.5, r - 0.5, ry - 1.5, R["steel"], clip=L.Y >= hy + 3.0)
        L.rect(hx - r + 1, hy + 3.5, hx + r - 1, hy + 4.5, R["team"])

    def adjust(self, s):
        fx = s.pose.fx
        a = fx.get("aim", 30)
        # left hand supports the stock ahead of the trigger hand
        s.hand_b = polar(*s.hand_f, a, 5.5)

    def item_f(self, L, s):
        fx = s.pose.fx
        gear.crossbow(L, s.hand_f, fx.get("aim", 30), loaded=fx.get("loaded", True), recoil=fx.get("recoil", 0))

    def front_item_over_hand(self):
        return True

    def over(self, L, s):
        fx = s.pose.fx
        if fx.get("flash"):
            a = fx.get("aim", 0)
            tip = polar(*s.hand_f, a, 16)
            gear.sparkle(L, tip, 3, C["fire3"])
            gear.sparkle(L, tip, 1, C["white"])


class PowerArcher:
    name = "power_archer"
    kit = PowerArcherKit()
    size, anchor = S64
    base = Pose(af=-40, ab=-40, back_arm_front=True, fx={"aim": 35})

    def clips(self):
        def k(aim, loaded=True, recoil=0, flash=False, **kw):
            return self.base.but(fx={"aim": aim, "loaded": loaded, "recoil": recoil, "flash": flash}, **kw)
        return {
            "attack": Clip([
                k(20, af=-20),
                k(8, af=-5),
                k(5, af=0),
                k(5, af=0, bob=-1),
                k(12, loaded=False, recoil=2.5, flash=True, af=5, lean=-1),
                k(18, loaded=False, recoil=1.0, af=5),
                k(-30, loaded=False, af=-50),
                k(-25, af=-50),
                k(35, af=-40),
            ], 12, False, hit=4),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=4.5, lift=2.5, stance=3.0)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1)


# ---------------------------------------------------------------------------------------------
# Monk: robe and staff, heals

class MonkKit(Armed):
    body = HUMAN
    shirt = "robe"
    sleeve = "robe"

    def legs(self, L, s, which):
        foot = s.foot_f if which == "f" else s.foot_b
        L.ellipse(foot[0] + 0.8, foot[1] + 0.9, 2.2, 1.1, R["leather"])

    def torso(self, L, s):
        b = self.body
        px, py = s.pelvis
        r = b.torso_w / 2
        lean = s.lean
        fl = s.foot_f[0] - s.foot_b[0]
        # robe flares down to the ankles; its hem follows the stride
        L.poly([(px + lean - r + 1.0, s.top - 0.5), (px + lean + r - 1.0, s.top - 0.5),
                (px + r + 1.5 + max(0, fl) * 0.3, 1.5), (px - r - 1.5 + min(0, fl) * 0.3, 1.5)], R["robe"])
        L.capsule((px + lean * 0.5, py + r * 0.4), (px + lean * 0.9, s.top - r * 0.55), r, R["robe"])
        # team stole hanging from the neck
        L.poly([(px + lean + 0.5, s.top - 1.0), (px + lean + 3.0, s.top - 1.0), (px + 2.5, py - 3.0),
                (px + 0.5, py - 3.0)], R["team"], flat=True)
        L.rect(px - r + 0.5, py + 0.5, px + r - 0.5, py + 1.5, R["leather"][1:2])

    def head(self, L, s):
        hx, hy = s.head
        super().head(L, s)
        # a white beard under the cowl
        L.ellipse(hx + 2.6, hy - 3.4, 3.0, 2.4, R["cloth"], clip=L.Y < hy - 2.0)

    def hat(self, L, s):
        hx, hy = s.head
        r, ry = s.body.head_r, s.body.head_ry
        # deep cowl in robe cloth, open at the face, with a team hem
        clip = (L.Y >= hy + 2.5) | (L.X < hx - 2.0)
        L.ellipse(hx - 0.8, hy + 0.6, r + 1.0, ry + 1.0, R["robe"], clip=clip)
        L.rect(hx - 2.0, hy + 2.5, hx + r + 0.5, hy + 3.5, R["team"][1:2], clip=clip & (L.Y < hy + 3.5))

    def item_f(self, L, s):
        a = s.pose.wf if s.pose.wf is not None else 90
        gear.staff(L, s.hand_f, a, length=21.0, below=6.0, top="ring", glow=s.pose.fx.get("glow", 0))

    def over(self, L, s):
        g = s.pose.fx.get("glow", 0)
        if g <= 0:
            return
        a = s.pose.wf if s.pose.wf is not None else 90
        tip = polar(*s.hand_f, a, 15.0)
        c = (tip[0], tip[1] + 1.6)
        gear.halo(L, c, 3 + g * 4.0, C["heal2"], keep=0.6)
        n = int(2 + g * 4)
        for k in range(n):
            ang = k * 360 / n + s.pose.t * 200
            p = polar(*c, ang, 3.5 + g * 3.5)
            gear.sparkle(L, p, 1 if k % 2 else 0, C["heal3"] if k % 2 else C["gold3"])
        if s.pose.fx.get("burst"):
            gear.sparkle(L, c, 5, C["heal3"])
            gear.sparkle(L, c, 3, C["white"])


class Monk:
    name = "monk"
    kit = MonkKit()
    size, anchor = S48
    base = Pose(af=-50, ab=-100, wf=90)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        return {
            "attack": Clip([
                k(af=-20, wf=92),
                k(af=20, wf=92, fx={"glow": 0.2}),
                k(af=55, wf=90, bob=1, fx={"glow": 0.5}),
                k(af=75, wf=90, bob=1, fx={"glow": 0.8}),
                k(af=80, wf=90, bob=1, fx={"glow": 1.0}),
                k(af=80, wf=90, bob=1, fx={"glow": 1.0, "burst": True}),
                k(af=30, wf=90, fx={"glow": 0.4}),
                k(af=-30, wf=90),
            ], 10, False, hit=5),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n, stride=2.5, lift=1.5)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, wf=80)


# ---------------------------------------------------------------------------------------------
# Worker: axe, hammer, sack, carries loads over the head

HOLD_HANDS = ((4.0, 28.0), (-3.0, 28.0))  # fixed so a carried load never bobs against the hands
HOLD_Y = 29.0  # logical px above the feet where a carried load's bottom sits


class WorkerKit(Armed):
    body = HUMAN
    trail_span = (5.0, 10.0)
    shirt = "team"
    pants = "brown"

    def hat(self, L, s):
        hx, hy = s.head
        r, ry = s.body.head_r, s.body.head_ry
        clip = L.Y >= hy + 1.5
        L.ellipse(hx - 0.3, hy + 0.3, r + 0.5, ry + 0.5, R["team"], clip=clip)
        L.rect(hx, hy + 1.0, hx + r + 2.5, hy + 2.2, R["team"][0:2])
        L.ellipse(hx - 1.0, hy + ry + 0.8, 1.3, 1.1, R["cloth"])
        L.rect(hx - r + 0.5, hy - 1.5, hx - r + 2.5, hy + 1.5, R["hair"])

    def torso(self, L, s):
        super().torso(L, s)
        px, py = s.pelvis
        L.poly([(px - 3 + s.lean, s.top - 3), (px + 3 + s.lean, s.top - 3), (px + 4, py - 1), (px - 2, py - 1)],
               R["leather"], flat=True)

    def back_gear(self, L, s):
        if s.pose.fx.get("sack", True):
            px, py = s.pelvis
            gear.sack(L, (px - 5.0 + s.lean, py + 5.0), r=3.6)

    def adjust(self, s):
        fx = s.pose.fx
        if fx.get("hold"):
            s.hand_f, s.hand_b = HOLD_HANDS

    def item_f(self, L, s):
        tool = s.pose.fx.get("tool", "axe")
        a = s.pose.wf if s.pose.wf is not None else -60
        if tool == "axe":
            gear.axe(L, s.hand_f, a)
        elif tool == "hammer":
            gear.hammer(L, s.hand_f, a)

    def over(self, L, s):
        super().over(L, s)
        if s.pose.fx.get("chips"):
            x, y = polar(*s.hand_f, s.pose.wf, 9.0)
            for k, (dx, dy) in enumerate([(2, 2), (3, -1), (1, 3.5), (4, 1)]):
                L.px(x + dx, y + dy, C["wood2"] if k % 2 else C["wood3"])
        if s.pose.fx.get("dust"):
            x, y = polar(*s.hand_f, s.pose.wf, 8.0)
            gear.puff(L, (x + 2, y - 0.5), 1.8)
            gear.puff(L, (x - 1.5, y - 1.0), 1.4)


class Worker:
    name = "worker"
    kit = WorkerKit()
    size, anchor = S48
    base = Pose(af=-65, ab=-110, wf=-40)

    def clips(self):
        k = lambda **kw: self.base.but(**kw)
        hammer = {"tool": "hammer"}
        hold = {"hold": True, "tool": None, "sack": False}
        idle_hold = [self.base.but(bob=b, front_arm_back=True, t=i / 6, fx=hold) for i, b in enumerate(IDLE_BOB)]
        run_hold = []
        for i in range(6):
            ff, fb, ph = run_feet(i, 6)
            run_hold.append(self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), front_arm_back=True, fx=hold))
        return {
            "chop": Clip([
                k(af=110, wf=140, lean=-1),
                k(af=130, wf=170, lean=-1),
                k(af=60, wf=50, fx=SW),
                k(af=-5, wf=-5, lean=1, fx={"chips": True}),
                k(af=-10, wf=-15, lean=1, bob=-1, fx={"chips": True}),
                k(af=40, wf=90),
            ], 10, True, hit=3),
            "build": Clip([
                k(af=80, wf=110, fx=hammer),
                k(af=110, wf=140, fx=hammer),
                k(af=30, wf=20, fx=dict(hammer, trail=True)),
                k(af=-50, wf=-70, bob=-1, lean=1, fx=dict(hammer, dust=True)),
                k(af=-50, wf=-70, bob=-1, lean=1, fx=hammer),
                k(af=20, wf=60, fx=hammer),
            ], 10, True, hit=3),
            "hold_idle": Clip(idle_hold, 8, True),
            "hold_run": Clip(run_hold, 12, True),
        }

    def run_pose(self, i, n):
        ff, fb, ph = run_feet(i, n)
        return self.base.but(ff=ff, fb=fb, bob=round(abs(math.sin(ph))), lean=1, af=-55 + 20 * math.sin(ph),
                             ab=-110 - 20 * math.sin(ph), wf=-20)


# ---------------------------------------------------------------------------------------------
# Barrel: a walking powder keg with a goblin inside

def barrel_frame(size, anchor, t=0.0, feet=(0, 0), bob=0, lid=0.0, peek=0.0, swell=1.0, flash=False, look=0):
    w, h = size
    base = Layer(w, h, *anchor)
    legs = base.blank()
    for x0, lift in ((-3.0 + feet[0], max(0, feet[1])), (3.0 - feet[0], max(0, -feet[1]))):
        legs.capsule((x0, 4 + bob), (x0, lift + 1), 1.3, R["goblin"])
        legs.ellipse(x0 + 1.0, lift + 0.9, 2.2, 1.1, R["goblin"])
    base.paste(legs)
    cy = 12 + bob
    rx, ry = 8.5 * swell, 9.5 * swell
    # goblin peeking out above the rim (behind the lid, inside the keg)
    if peek > 0:
        g = base.blank()
        hy = cy + ry - 3 + peek * 6
        g.ellipse(look * 0.5, hy, 5.0, 4.4, R["goblin"], lo=-0.8, mid_hi=0.45)
        g.poly([(-3, hy + 1.5), (-8.5, hy + 4.0), (-2.5, hy - 1.0)], R["goblin"])
        g.poly([(3, hy + 1.5), (8.5, hy + 4.0), (2.5, hy - 1.0)], R["goblin"])
        g.rect(-2.5 + look, hy, -0.5 + look, hy + 2, C["yellow_eye"])
        g.rect(1.5 + look, hy, 3.5 + look, hy + 2, C["yellow_eye"])
        g.px(-1.5 + look * 1.5, hy + 0.5, C["eye"])
        g.px(2.5 + look * 1.5, hy + 0.5, C["eye"])
        g.idx[g.Y < cy + ry - 2.5] = 0
        base.paste(g)
    body = base.blank()
    body.rect(-rx, cy - ry + 1.5, rx, cy + ry - 1.5, R["wood"], shade=True)
    body.ellipse(0, cy - ry + 1.8, rx, 2.0, R["wood"])
    body.ellipse(0, cy, rx + 0.8, ry - 0.5, R["wood"], clip=body.box_mask(-rx - 1, cy - ry + 1.5, rx + 1, cy + ry - 1.5))
    for sx in (-5.0, -2.0, 1.0, 4.0, 7.0):
        body.line((sx * swell, cy - ry + 1.0), (sx * swell, cy + ry - 2.0), C["wood0"])
    for hy in (cy - ry + 3.5, cy + ry - 4.0):
        body.rect(-rx - 0.8, hy - 0.6, rx + 0.8, hy + 0.8, R["darksteel"], shade=False)
        body.rect(-rx - 0.8, hy + 0.2, rx + 0.8, hy + 0.8, C["darksteel2"])
    # team band with a skull mark
    body.rect(-rx - 0.5, cy - 1.5, rx + 0.5, cy + 2.0, R["team"], shade=True)
    body.ellipse(1.5, cy + 0.2, 1.6, 1.4, R["bone"], shade=False)
    body.px(1.0, cy + 0.2, C["eye"])
    body.px(2.2, cy + 0.2, C["eye"])
    if not peek:
        # eyes peeking through a slit
        body.rect(2.0, cy + 3.5, 6.5, cy + 5.5, C["window"])
        body.px(3.5 + look, cy + 4.0, C["yellow_eye"])
        body.px(5.5 + look, cy + 4.0, C["yellow_eye"])
    if flash:
        body.idx[body.idx != 0] = C["cloth3"]
    base.paste(body)
    # lid: sits on the rim, tips open backwards
    lidl = base.blank()
    top = cy + ry - 1.5
    if lid <= 0:
        lidl.ellipse(0, top, rx - 0.5, 1.8, R["wood"], shade=False)
        lidl.ellipse(0, top + 0.3, rx - 2.0, 1.0, R["wood"][2:3], shade=False)
    else:
        hinge = (-rx + 0.5, top)
        ang = lid * 100
        end = polar(*hinge, ang, rx * 2 - 1)
        lidl.capsule(hinge, end, 1.5, R["wood"])
    if flash:
        lidl.idx[lidl.idx != 0] = C["cloth3"]
    base.paste(lidl)
    # fuse on the lid edge
    fuse = base.blank()
    fx0 = (rx - 2.5, top + 1.0)
    if lid <= 0:
        fuse.line(fx0, (rx - 1.0, top + 3.0), C["cloth1"])
        k = int(t * 8) % 2
        fuse.px(rx - 1.0, top + 3.5, C["fire3"])
        fuse.px(rx - 1.0 + (1 if k else -1), top + 4.5, C["fire2"])
    base.paste(fuse, outline=False)
    return base


def explosion(L, c, k, n, rmax=24.0, seed=3):
    """Indexed fireball at stage k of n (0 = flash)."""
    import numpy as np
    rng = np.random.default_rng(seed + k)
    f = (k + 1) / n
    x, y = c
    if k < n - 2:
        r = rmax * (0.35 + 0.65 * min(1.0, f * 1.6))
        ball = L.blank()
        for i in range(7):
            a = rng.uniform(0, 360)
            p = polar(x, y, a, r * rng.uniform(0.6, 1.0))
            ball.ellipse(p[0], p[1], r * 0.28, r * 0.25, C["fire0"], shade=False)
        ball.ellipse(x, y, r, r * 0.9, C["fire0"], shade=False)
        ball.ellipse(x, y + r * 0.05, r * 0.8, r * 0.72, C["fire1"], shade=False)
        ball.ellipse(x - r * 0.1, y + r * 0.12, r * 0.5 * (1.2 - f), r * 0.45 * (1.2 - f), C["fire2"], shade=False)
        if k < 2:
            ball.ellipse(x - r * 0.1, y + r * 0.1, r * 0.35, r * 0.3, C["fire3"], shade=False)
        L.paste(ball, ocol=C["meat0"])
        if f > 0.45:  # smoke billows out of the fading ball
            sm = L.blank()
            for i in range(5):
                a = rng.uniform(0, 360)
                p = polar(x, y, a, r * rng.uniform(0.7, 1.0))
                sm.ellipse(p[0], p[1], r * 0.26, r * 0.23, R["cloud"][0:2], shade=True, lo=-0.2)
            L.paste(sm, ocol=C["smoke"])
    else:
        r = rmax * (0.8 + 0.2 * f)
        keep = bayer_keep(L.idx.shape, 0.6 if k == n - 2 else 0.3)
        sm = L.blank()
        for i in range(9):
            a = rng.uniform(0, 360)
            p = polar(x, y + r * 0.2, a, r * rng.uniform(0.2, 0.8))
            sm.ellipse(p[0], p[1], r * 0.3, r * 0.26, C["smoke"] if i % 2 else C["smoke_l"], shade=False)
        sm.idx[~keep] = 0
        L.paste(sm, outline=False)


class Barrel:
    name = "barrel"
    kit = None
    size, anchor = S64

    def frame(self, **kw):
        return barrel_frame(self.size, self.anchor, **kw)

    def all_clips(self):
        idle = [self.frame(t=i / 6, bob=IDLE_BOB[i]) for i in range(6)]
        run = []
        for i in range(6):
            ph = 2 * math.pi * i / 6
            run.append(self.frame(t=i / 6, feet=(round(2 * math.sin(ph)), round(2 * math.cos(ph))),
                                  bob=round(abs(math.sin(ph)))))
        sel = [self.frame(t=i / 6, lid=l, peek=p, look=lk) for i, (l, p, lk) in
               enumerate([(0.25, 0.0, 0), (0.6, 0.3, 0), (0.9, 0.7, 0), (1.0, 1.0, 1), (1.0, 1.0, 0), (1.0, 1.0, 1)])]
        uns = [self.frame(t=i / 6, lid=l, peek=p) for i, (l, p) in
               enumerate([(1.0, 1.0), (0.9, 0.6), (0.5, 0.2), (0.0, 0.0)])]
        boom = []
        for k in range(8):
            if k == 0:
                boom.append(self.frame(swell=1.08, flash=False))
            elif k == 1:
                boom.append(self.frame(swell=1.16, flash=True))
            else:
                L = Layer(*self.size, *self.anchor)
                explosion(L, (0, 12), k - 2, 6, rmax=26.0)
                if k in (2, 3, 4):
                    for j, (a, d) in enumerate([(40, 1.0), (130, 1.1), (75, 1.25), (165, 0.9), (15, 0.8)]):
                        p = polar(0, 12, a, 8 + (k - 2) * 7 * d)
                        st = L.blank()
                        st.capsule(p, polar(*p, a + 70 + k * 40, 3.5), 1.0, R["wood"])
                        L.paste(st)
                boom.append(L)
        return {
            "idle": Clip(idle, 8, True),
            "run": Clip(run, 12, True),
            "select": Clip(sel, 12, False),
            "unselect": Clip(uns, 12, False),
            "explode": Clip(boom, 12, False, hit=2),
        }


# ---------------------------------------------------------------------------------------------
# Sheep

def sheep_frame(size, anchor, bob=0, legs=(0, 0, 0, 0), head=(0, 0), blink=False):
    base = Layer(*size, *anchor)
    cy = 7 + bob
    lg = base.blank()
    for i, x0 in enumerate((-5.0, -2.5, 3.0, 5.5)):
        lift = legs[i]
        lg.capsule((x0, cy - 2), (x0 + lift * 0.5, max(lift, 0) + 1.0), 1.0, R["darkcloth"])
    base.paste(lg)
    wool = base.blank()
    for dx, dy, r in ((-6, 0, 3.6), (-3, 2.0, 4.0), (1, 2.5, 4.2), (5, 1.0, 3.6), (-4, -1.5, 3.6), (1, -1.5, 3.8),
                      (5, -1.0, 3.2), (-1, 4.0, 3.2), (-7, 2.5, 2.6)):
        wool.ellipse(dx, cy + dy, r, r * 0.9, R["wool"], lo=-0.55, mid_hi=0.2, hi=0.6)
    base.paste(wool)
    hd = base.blank()
    hx, hy = 8.5 + head[0], cy + 2.0 + head[1]
    hd.ellipse(hx - 1.5, hy + 1.0, 2.2, 1.2, R["darkcloth"], rot=-30)  # ear
    hd.ellipse(hx, hy, 2.8, 3.2, R["darkcloth"], rot=-20)
    hd.ellipse(hx - 0.8, hy + 2.2, 2.2, 1.4, R["wool"], shade=False)
    if blink:
        hd.line((hx + 0.3, hy + 0.3), (hx + 1.5, hy + 0.3), C["eye"])
    else:
        hd.px(hx + 1.0, hy + 0.5, C["white"])
    base.paste(hd)
    return base


class Sheep:
    name = "sheep"
    kit = None
    size, anchor = S48

    def all_clips(self):
        f = lambda **kw: sheep_frame(self.size, self.anchor, **kw)
        idle = [f(bob=0), f(bob=0), f(bob=0, head=(0.5, -2)), f(bob=0, head=(0.5, -3)), f(bob=0, head=(0.5, -3)),
                f(bob=0, blink=True)]
        run = []
        for i in range(6):
            ph = 2 * math.pi * i / 6
            s = math.sin(ph)
            run.append(f(bob=round(abs(s) * 2), legs=(1 if s > 0 else -1, -1 if s > 0 else 1,
                                                       -1 if s > 0 else 1, 1 if s > 0 else -1), head=(0, round(abs(s)))))
        return {
            "idle": Clip(idle, 6, True),
            "run": Clip(run, 12, True),
            "death": Clip(death_frames(f(bob=0, blink=True), f(bob=1, head=(0, 1), blink=True), angle=180.0,
                                       pivot=(0.0, 8.0)), 10, False),
        }


# ---------------------------------------------------------------------------------------------
# Death: fall backwards, lie still, dissolve into smoke

def _bounds(L):
    ys, xs = (L.idx != 0).nonzero()
    return xs.min(), xs.max(), ys.min(), ys.max()


def death_frames(stand, hurt, angle=90.0, pivot=(0.0, 0.0)):
    """Generic death: recoil, fall over by `angle`, lie still, vanish in a puff of smoke.

    The last frame is empty so a clip that holds its last frame shows nothing."""
    lying = hurt.rotated(angle, *pivot)
    x0, x1, y0, y1 = _bounds(lying)
    # move the fallen body so it rests on the ground line, centred on the pivot
    cx = (x0 + x1) / 2 - lying.ox
    bottom = lying.oy - 1 - y1
    shift = (-cx, -bottom)
    frames = [hurt]
    for i, f in enumerate((0.4, 0.75)):
        frames.append(hurt.rotated(angle * f, *pivot).shifted(shift[0] * f, shift[1] * f + 1))
    rest = lying.shifted(*shift)
    frames.append(rest.shifted(0, 1))
    frames.append(rest)
    _, _, ry0, ry1 = _bounds(rest)
    top = rest.oy - ry0  # height of the lying body
    for keep, puffs in ((1.0, [(-7, 2, 3.0), (6, 3, 3.2), (0, top - 1, 2.6)]),
                        (0.35, [(-9, 3, 4.2), (-2, 4, 4.8), (6, 3, 4.4), (-5, top + 1, 3.6), (3, top + 2, 3.8)]),
                        (0.0, [(-8, 8, 2.4), (1, 10, 2.8), (8, 7, 2.2)])):
        d = rest.blank()
        d.idx = rest.idx.copy()
        d.idx[~bayer_keep(d.idx.shape, keep)] = 0
        for (px, py, r) in puffs:
            cl = d.blank()
            cl.ellipse(px, py, r, r * 0.85, R["cloud"], lo=-0.45, mid_hi=0.35)
            d.paste(cl, ocol=C["cloud0"])
        frames.append(d)
    frames.append(rest.blank())
    return frames


# ---------------------------------------------------------------------------------------------

HUMANOIDS = [Warrior(), Lancer(), Torch(), Goblin(), PowerWarrior(), Archer(), PowerArcher(), Demolisher(),
             Monk(), Shaman(), Worker()]
ALL = HUMANOIDS[:2] + [HUMANOIDS[2], HUMANOIDS[3], HUMANOIDS[4], HUMANOIDS[5], HUMANOIDS[6], HUMANOIDS[7],
                       Barrel(), HUMANOIDS[8], HUMANOIDS[9], HUMANOIDS[10], Sheep()]


def humanoid_clips(t):
    """All clips of a rig-based unit type as {name: Clip of Layers}."""
    (w, h), (ax, ay) = t.size, t.anchor
    render = lambda p: draw(t.kit, p, (w, h), (ax, ay))
    m = 24  # the fall needs room before it is cropped back
    render_pad = lambda p: draw(t.kit, p, (w + 2 * m, h + 2 * m), (ax + m, ay + m))
    out = {}
    out["idle"] = Clip([render(t.base.but(bob=b, t=i / 6)) for i, b in enumerate(IDLE_BOB)], 8, True)
    out["run"] = Clip([render(t.run_pose(i, 6).but(t=i / 6)) for i in range(6)], 12, True)
    hurt = t.base.but(lean=-1, head_dy=1, af=t.base.af + 40, ab=t.base.ab + 50)
    dead = death_frames(render_pad(t.base), render_pad(hurt))
    out["death"] = Clip([f.recentred(w, h, ax, ay) for f in dead], 10, False)
    for name, clip in t.clips().items():
        n = len(clip.frames)
        poses = link_trails([p.but(t=p.t if p.t else i / n) for i, p in enumerate(clip.frames)])
        out[name] = Clip([render(p) for p in poses], clip.fps, clip.loop, clip.hit)
    return out


def unit_clips(t):
    if hasattr(t, "all_clips"):
        return t.all_clips()
    return humanoid_clips(t)
