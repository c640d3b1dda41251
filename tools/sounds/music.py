"""The two background tracks, written as note sequences and rendered as seamless loops.

A track is a whole number of bars. Every note, its release and the room reverb are added
circularly (whatever rings past the last bar lands on the first), so the last sample flows
into the first exactly as any two neighbouring samples do and the player can loop the file
with no crossfade.
"""

import re

import numpy as np

from . import dsp, levels
from . import instruments as ins

SR = 22050
CEILING = 10 ** (-3.0 / 20)

_NOTE = re.compile(r"^([A-G])([#b]?)(-?\d)$")
_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    m = _NOTE.match(name)
    if not m:
        raise ValueError("bad note %r" % name)
    acc = {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + _PC[m.group(1)] + acc


def line(text, first_bar=0, beats_per_bar=4):
    """'B4:1 D5:1 | ...' -> [(beat, beats, midi)]; '|' separates bars and each bar must add
    up exactly, which catches typing slips in the melodies."""
    out = []
    for b, bar in enumerate(text.split("|")):
        beat = (first_bar + b) * beats_per_bar
        used = 0.0
        for tok in bar.split():
            name, length = tok.split(":")
            length = float(length)
            if name != "r":
                out.append((beat + used, length, note(name)))
            used += length
        if abs(used - beats_per_bar) > 1e-9:
            raise ValueError("bar %d of %r has %g beats" % (first_bar + b + 1, text[:30], used))
    return out


def chord(symbol):
    """Pitch classes of 'G', 'Em', 'Bb', 'D7', 'A' ..."""
    m = re.match(r"^([A-G])([#b]?)(m?)(7?)$", symbol)
    if not m:
        raise ValueError("bad chord %r" % symbol)
    root = (_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]) % 12
    third = 3 if m.group(3) else 4
    pcs = [root, (root + third) % 12, (root + 7) % 12]
    if m.group(4):
        pcs.append((root + 10) % 12)
    return pcs


def voicing(pcs, low):
    """Each chord tone in the octave starting at low: close voicing with smooth leading."""
    return sorted(low + (pc - low) % 12 for pc in pcs)


def root_in(pcs, low):
    return low + (pcs[0] - low) % 12


class Score:
    """Circular buffers per bus; notes are placed by beat, with a touch of timing drift."""

    def __init__(self, bpm, bars, rng, jitter=0.004):
        self.spb = 60.0 / bpm
        self.n = int(round(bars * 4 * self.spb * SR))
        self.rng = rng
        self.jitter = jitter
        self.buses = {}

    def sec(self, beats):
        return beats * self.spb

    def add(self, bus, beat, sig, gain=1.0):
        buf = self.buses.setdefault(bus, np.zeros(self.n))
        t = beat * self.spb + self.rng.uniform(-self.jitter, self.jitter)
        dsp.place(buf, sig, int(round(t * SR)), gain, wrap=True)

    def vel(self, spread=0.08):
        return 1.0 + self.rng.uniform(-spread, spread)

    def mixdown(self, sends, rt60, wet, bright=0.5, lift_db=0.0):
        dry = np.zeros(self.n)
        send = np.zeros(self.n)
        for name, buf in self.buses.items():
            dry += buf
            send += sends.get(name, 0.0) * buf
        ir = dsp.reverb_ir(SR, rt60, self.rng, bright=bright)
        y = dry + wet * dsp.convolve(send, ir, circular=True)
        y = dsp.filt(y, SR, [("hp", 32.0, 0.7071)], circular=True)
        y = y / dsp.peak(y) * CEILING * 10 ** (lift_db / 20)
        y = levels.limit(y, SR, CEILING, window=0.006, circular=True)
        # Ear-weighted level of each bus while it plays, for judging the balance.
        buses = {}
        for k, v in sorted(self.buses.items()):
            w = levels.weighted(v, SR)
            active = np.abs(v) > 1e-4
            buses[k] = levels.rms_db(w[active]) if active.any() else -180.0
        return y, SR, buses


# --- menu: calm, pastoral, G major --------------------------------------------------------------

MENU_CHORDS = ("G D Em C G C D D "
               "G D Em C Am D7 G G "
               "C D Bm Em C Am D D").split()

MENU_A = """B4:1 D5:1 G5:1.5 F#5:0.5 | E5:1 D5:1 A4:2 | G4:1 B4:1 E5:1.5 D5:0.5 | C5:1 E5:1 G5:2 |
G5:1 F#5:0.5 E5:0.5 D5:1 B4:1 | C5:1 E5:1 A5:1 G5:1 | F#5:1.5 E5:0.5 D5:1 A4:1 | D5:3 r:1"""

MENU_A2 = """B4:1 D5:1 G5:1.5 F#5:0.5 | E5:1 F#5:1 A5:2 | B5:1 A5:0.5 G5:0.5 E5:1 G5:1 |
E5:1 D5:1 C5:1 E5:1 | A4:1 C5:1 E5:1.5 D5:0.5 | C5:1 A4:1 F#4:1 A4:1 |
G4:1.5 A4:0.5 B4:1 D5:1 | G4:3 r:1"""

MENU_B = """E5:2 G5:1 E5:1 | F#5:2 A5:1 F#5:1 | D5:1.5 B4:0.5 D5:1 F#5:1 | E5:2 B4:1 E5:1 |
G5:1.5 E5:0.5 C5:1 E5:1 | A5:1 G5:1 E5:1 C5:1 | D5:1 E5:1 F#5:1 A5:1 |
F#5:2 E5:1 D5:0.5 C5:0.5"""


def menu():
    rng = np.random.default_rng(4201)
    sc = Score(96, 24, rng, jitter=0.006)
    spb = sc.spb
    for bar, sym in enumerate(MENU_CHORDS):
        pcs = chord(sym)
        for m in voicing(pcs, note("G3")):
            sc.add("pad", bar * 4, ins.pad(float(dsp.midi_hz(m)), sc.sec(4) + 0.1, SR,
                                           attack=0.7, release=1.4, cut=1000.0), 0.10)
        root = root_in(pcs, note("E2"))
        if bar < 16:
            bass = [(0, 2, root), (2, 2, root + 7)]
        else:
            bass = [(0, 1.5, root), (1.5, 0.5, root), (2, 2, root + 7)]
        for b, length, m in bass:
            sc.add("bass", bar * 4 + b,
                   ins.bass_soft(float(dsp.midi_hz(m)), sc.sec(length) * 0.95, SR), 0.18 * sc.vel())
        if bar >= 8:
            # Broken chords from the second phrase on; they carry the harmony under the flute.
            v = voicing(pcs, note("G3"))
            v = v[:3] + [v[0] + 12]
            pattern = [v[0], v[1], v[2], v[3], v[2], v[1], v[2], v[3]]
            g = 0.13 if bar < 16 else 0.17
            for i, m in enumerate(pattern):
                sc.add("arp", bar * 4 + i * 0.5,
                       ins.pluck(float(dsp.midi_hz(m)), spb * 0.9, SR, bright=0.7, ring=0.7),
                       g * sc.vel() * (1.1 if i % 2 == 0 else 0.85))
            sc.add("drum", bar * 4, ins.frame_drum(SR, rng), 0.35 * sc.vel())
            sc.add("drum", bar * 4 + 2, ins.frame_drum(SR, rng, f=100.0), 0.2 * sc.vel())
            sc.add("drum", bar * 4 + 3.5, ins.frame_drum(SR, rng, f=104.0), 0.14 * sc.vel())
        if bar >= 16:
            for i in range(8):
                sc.add("drum", bar * 4 + i * 0.5, ins.shaker(SR, rng),
                       (0.08 if i % 2 else 0.05) * sc.vel(0.2))
    for beat, length, m in line(MENU_A, 0) + line(MENU_A2, 8):
        sc.add("lead", beat, ins.pluck(float(dsp.midi_hz(m)), sc.sec(length), SR, bright=1.1,
                                       ring=1.2), 0.34 * sc.vel())
    for beat, length, m in line(MENU_B, 16):
        sc.add("flute", beat, ins.flute(float(dsp.midi_hz(m)), sc.sec(length) * 0.92, SR, rng),
               0.24 * sc.vel(0.05))
    sends = {"pad": 0.5, "lead": 0.35, "arp": 0.35, "flute": 0.45, "bass": 0.08, "drum": 0.25}
    return sc.mixdown(sends, rt60=2.2, wet=0.55, bright=0.35)


# --- battle: driving, D minor -------------------------------------------------------------------

BATTLE_CHORDS = ("Dm Dm Bb C "
                 "Dm Bb C Dm Dm Bb Gm A "
                 "Gm Dm Bb C Gm Bb A A "
                 "Bb C Dm Dm Bb C A A "
                 "Dm Bb C A").split()

BATTLE_A = """D4:1 A4:1.5 G4:0.5 A4:1 | Bb4:1 A4:0.5 G4:0.5 F4:2 |
G4:1 C5:1.5 Bb4:0.5 A4:0.5 G4:0.5 | A4:2 D4:1 F4:1 | D5:1.5 C5:0.5 A4:1 F4:1 |
Bb4:1 D5:1 F5:2 | D5:1.5 Bb4:0.5 G4:1 Bb4:1 | A4:1 C#5:1 E5:1.5 C#5:0.5"""

BATTLE_B = """D5:2 Bb4:1 G4:1 | A4:2 F4:1 D4:1 | F4:1 Bb4:1 D5:1 F5:1 | E5:3 C5:1 |
G5:1.5 F5:0.5 D5:1 Bb4:1 | F5:1.5 D5:0.5 Bb4:1 F4:1 | E5:1 C#5:1 A4:1 E4:1 | A4:2 C#5:1 E5:1"""

BATTLE_B_LOW = """Bb4:2 G4:1 D4:1 | F4:2 D4:1 A3:1 | D4:1 F4:1 Bb4:1 D5:1 | C5:3 G4:1 |
D5:1.5 D5:0.5 Bb4:1 G4:1 | D5:1.5 Bb4:0.5 F4:1 D4:1 | C#5:1 A4:1 E4:1 C#4:1 | E4:2 A4:1 C#5:1"""

BATTLE_C = """D5:4 | E5:4 | F5:2 E5:1 D5:1 | A4:4 | D5:2 F5:2 | G5:2 E5:2 | E5:2 C#5:2 | A4:3 r:1"""

BATTLE_C_LOW = """F4:4 | G4:4 | A4:2 G4:1 F4:1 | F4:4 | Bb4:2 D5:2 | C5:2 G4:2 | C#5:2 A4:2 |
E4:3 r:1"""

BASS_OSTINATO = [0, 0, 12, 0, 0, 0, 7, 12]


def _drums(sc, kit, bar, kicks=(), snares=(), hats=(), toms=(), taikos=(), crash=False,
           open_hat=()):
    def hit(name, pos, gain):
        sig = kit[name][int(sc.rng.integers(len(kit[name])))]
        sc.add("drums" if name != "taiko" else "taiko", bar * 4 + pos * 0.25, sig,
               gain * sc.vel(0.06))

    for p in kicks:
        hit("kick", p, 0.55 if p % 4 == 0 else 0.4)
    for p, g in snares:
        hit("snare", p, g)
    for p in hats:
        hit("hat", p, 0.13 if p % 4 == 2 else 0.08)
    for p in open_hat:
        hit("open", p, 0.1)
    for p, k in toms:
        hit("tom%d" % k, p, 0.34)
    for p in taikos:
        hit("taiko", p, 0.55)
    if crash:
        hit("crash", 0, 0.16)


def battle():
    rng = np.random.default_rng(9107)
    sc = Score(140, 32, rng, jitter=0.002)
    kit = {
        "kick": [ins.kick(SR, rng) for _ in range(3)],
        "snare": [ins.snare(SR, rng) for _ in range(3)],
        "hat": [ins.hat(SR, rng) for _ in range(4)],
        "open": [ins.hat(SR, rng, decay=0.14) for _ in range(2)],
        "tom0": [ins.tom(SR, rng, 150.0) for _ in range(2)],
        "tom1": [ins.tom(SR, rng, 115.0) for _ in range(2)],
        "tom2": [ins.tom(SR, rng, 85.0) for _ in range(2)],
        "taiko": [ins.taiko(SR, rng) for _ in range(2)],
        "crash": [ins.crash(SR, rng)],
    }
    eighths = range(0, 16, 2)
    main_kick = (0, 3, 8, 10)
    backbeat = ((4, 0.42), (12, 0.42))
    for bar, sym in enumerate(BATTLE_CHORDS):
        pcs = chord(sym)
        b1 = bar + 1
        # Harmony bed.
        for m in voicing(pcs, note("D3")):
            sc.add("pad", bar * 4, ins.pad(float(dsp.midi_hz(m)), sc.sec(4), SR, attack=0.25,
                                           release=0.5, cut=800.0), 0.07)
        # Bass: driving eighths, except a held passage opening the bridge.
        root = root_in(pcs, note("Bb1"))
        if 21 <= b1 <= 24:
            for half in (0, 2):
                sc.add("bass", bar * 4 + half,
                       ins.bass_drive(float(dsp.midi_hz(root)), sc.sec(1.9), SR, cut=600.0), 0.28)
        else:
            for i, off in enumerate(BASS_OSTINATO):
                sc.add("bass", bar * 4 + i * 0.5,
                       ins.bass_drive(float(dsp.midi_hz(root + off)), sc.sec(0.4), SR),
                       (0.25 if i % 2 == 0 else 0.21) * sc.vel(0.05))
        # Drums by section.
        if b1 <= 4:
            _drums(sc, kit, bar, kicks=(0, 8, 10), hats=eighths,
                   taikos=(0,) if b1 in (1, 3) else (),
                   snares=backbeat if b1 >= 3 else (), crash=b1 == 1,
                   toms=((12, 0), (13, 0), (14, 1), (15, 2)) if b1 == 4 else ())
        elif b1 <= 20:
            fill = b1 in (12, 20)
            snares = backbeat + (((13, 0.25), (14, 0.3), (15, 0.38)) if fill else ())
            _drums(sc, kit, bar, kicks=main_kick, snares=snares, hats=eighths,
                   crash=b1 in (5, 13), open_hat=(14,) if b1 % 2 == 0 and not fill else ())
        elif b1 <= 24:
            _drums(sc, kit, bar, taikos=(0, 8), toms=((2, 1), (6, 2), (10, 1), (11, 1), (14, 2)),
                   crash=b1 == 21)
        elif b1 <= 28:
            roll = tuple((p, 0.12 + 0.02 * p) for p in range(16)) if b1 == 28 else ()
            _drums(sc, kit, bar, kicks=(0, 8), taikos=(0,), snares=roll or backbeat,
                   toms=((6, 2), (14, 1)) if b1 != 28 else (), hats=eighths if b1 != 28 else ())
        else:
            last = b1 == 32
            toms = ((8, 0), (9, 0), (10, 1), (11, 1), (12, 2), (13, 2), (14, 2), (15, 2))
            _drums(sc, kit, bar, kicks=main_kick if not last else (0, 3), hats=eighths[:4] if last
                   else eighths, snares=backbeat if not last else ((4, 0.42),),
                   crash=b1 == 29, toms=toms if last else ())
        # Brass stabs in the opening groove and the turnaround.
        if b1 <= 4 or b1 >= 29:
            rhythm = ((0, 0.5), (1.5, 0.5), (3, 0.75)) if b1 >= 29 and b1 != 32 else ((0, 0.6),)
            for beat, length in rhythm:
                for m in voicing(pcs, note("A3")):
                    sc.add("stabs", bar * 4 + beat,
                           ins.brass(float(dsp.midi_hz(m)), sc.sec(length), SR, bright=0.9,
                                     vib=0.0, scoop=0.015, attack=0.03, rng=rng), 0.16)
    for beat, length, m in line(BATTLE_A, 4) + line(BATTLE_B, 12) + line(BATTLE_C, 20):
        f = float(dsp.midi_hz(m))
        sc.add("lead", beat, ins.brass(f, sc.sec(length) * 0.94, SR, bright=1.2, rng=rng),
               0.5 * sc.vel(0.05))
        sc.add("lead", beat, ins.brass(f / 2, sc.sec(length) * 0.94, SR, bright=0.7, rng=rng),
               0.2)
    for beat, length, m in line(BATTLE_B_LOW, 12) + line(BATTLE_C_LOW, 20):
        sc.add("harmony", beat, ins.brass(float(dsp.midi_hz(m)), sc.sec(length) * 0.94, SR,
                                          bright=0.9, rng=rng), 0.34 * sc.vel(0.05))
    sends = {"pad": 0.4, "lead": 0.3, "harmony": 0.3, "stabs": 0.25, "drums": 0.12,
             "taiko": 0.4, "bass": 0.0}
    return sc.mixdown(sends, rt60=1.4, wet=0.4, bright=0.4, lift_db=2.0)
