"""Recipes for the numbered sound effects.

Each recipe takes a seeded generator and returns a float clip at SR; loudness is evened out
afterwards by the generator, so recipes only care about shape and balance inside the clip.
The game pitches every effect except 20 randomly by 0.8..1.2, so the acknowledgements differ
by timbre and contour rather than by pitch alone.
"""

import numpy as np

from . import dsp
from . import instruments as ins

SR = 44100

# index -> (name, mixer volume, recipe)
RECIPES = {}


def sfx(index, name, volume):
    def wrap(fn):
        RECIPES[index] = (name, volume, fn)
        return fn

    return wrap


def N(dur):
    return dsp.n_of(dur, SR)


def T(n):
    return dsp.times(n, SR)


def env(points, dur, log=False):
    return dsp.curve(points, N(dur), SR, log=log)


def noise(rng, dur, slope=0.0):
    return dsp.colored(N(dur), rng, slope) if slope else rng.standard_normal(N(dur))


def burst(rng, dur, f, q=0.8, decay=0.004):
    """Short filtered noise tick: the contact part of any hit."""
    n = N(dur)
    x = dsp.bandpass(rng.standard_normal(n), SR, f, q)
    return dsp.unit(x * dsp.perc(n, SR, 0.0003, decay))


def whoosh(rng, dur, f_pts, q=1.5, peak_at=0.5, slope=-3.0, order=2):
    x = dsp.sweep(noise(rng, dur, slope), SR, "bp", f_pts, q=q, order=order)
    shape = env([(0, 0), (dur * peak_at, 1), (dur, 0)], dur) ** 1.5
    return dsp.unit(x * shape)


def wood(rng, f0, dur, decay=0.06, bright=1.0):
    ratios = [1.0, 2.32, 3.87, 5.61, 7.4]
    amps = [1.0, 0.7 * bright, 0.45 * bright, 0.25 * bright, 0.12 * bright]
    dec = [decay, decay * 0.6, decay * 0.4, decay * 0.28, decay * 0.2]
    body = dsp.modes([f0 * r for r in ratios], amps, dec, N(dur), SR,
                     phases=rng.uniform(0, 2 * np.pi, 5))
    body *= np.clip(T(N(dur)) / 0.0006, 0, 1)
    return dsp.unit(body + 0.5 * burst(rng, dur, 2500.0 * bright, 0.7, 0.002))


def metal(rng, f0, dur, ratios, decay, detune=3.0, tilt=0.5):
    fr, am, de = [], [], []
    for r in ratios:
        a = rng.uniform(0.6, 1.0) / r ** tilt
        for s in (-0.5, 0.5):
            fr.append(f0 * r + s * detune * rng.uniform(0.5, 1.5))
            am.append(a)
            de.append(decay / r ** 0.45)
    y = dsp.modes(fr, am, de, N(dur), SR, phases=rng.uniform(0, 2 * np.pi, len(fr)))
    return dsp.unit(y * np.clip(T(N(dur)) / 0.0004, 0, 1))


def thump(rng, f_hi, f_lo, dur, decay=0.08, sweep=0.03, noise_amt=0.3, noise_lp=900.0):
    n = N(dur)
    t = T(n)
    f = f_lo + (f_hi - f_lo) * np.exp(-t / sweep)
    y = np.sin(2 * np.pi * dsp.phase(f, n, SR)) * np.exp(-t / decay)
    nz = dsp.lowpass(rng.standard_normal(n), SR, noise_lp) * np.exp(-t / (decay * 0.4))
    y += noise_amt * nz / (np.std(nz) * 3 + 1e-12)
    return dsp.unit(y * np.clip(t / 0.0008, 0, 1))


VOWELS = {
    "a": (780, 1180, 2600),
    "o": (520, 860, 2550),
    "u": (340, 760, 2400),
    "e": (480, 1850, 2550),
    "i": (310, 2250, 3000),
    "uh": (620, 1220, 2450),
    "ae": (700, 1650, 2500),
}


def voice(rng, dur, f0_pts, vowel_pts, amp_pts, breath=0.15, rough=0.0, bw=1.0):
    """Wordless vocal sound: a buzzing source through moving formants."""
    n = N(dur)
    t = T(n)
    f0 = dsp.curve(f0_pts, n, SR, log=True)
    wobble = dsp.lowpass(rng.standard_normal(n), SR, 12.0)
    f0 = f0 * (1.0 + 0.012 * wobble / (np.std(wobble) + 1e-12))
    src = dsp.saw(f0, n, SR)
    if rough:
        src *= 1.0 + rough * np.sin(np.pi * dsp.phase(f0, n, SR))
    src = dsp.lowpass(src, SR, 1800.0, 0.6) + breath * rng.standard_normal(n)
    tracks = []
    for i, (bwi, g) in enumerate(zip((90.0, 120.0, 180.0), (1.0, 0.55, 0.25))):
        tracks.append(([(tv, VOWELS[v][i]) for tv, v in vowel_pts], bwi * bw, g))
    y = dsp.formants(src, SR, tracks)
    y *= dsp.curve(amp_pts, n, SR)
    y *= np.clip(t / 0.01, 0, 1)
    return dsp.unit(y)


def taper(x, share=0.15):
    """Fade the last share of a clip so decays cut by its length die away instead of
    stopping; the ear does not notice a fade over the quiet end of a decay."""
    k = max(2, int(len(x) * share))
    y = x.copy()
    y[-k:] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(1, k + 1) / k)
    return y


def room(rng, x, rt60=0.5, wet=0.2, tail=0.3, bright=0.5):
    return dsp.reverb(taper(x), SR, rng, rt60=rt60, wet=wet, tail=tail, bright=bright)


def mix(total, *parts):
    return dsp.at(total, parts, SR)


def hz(note):
    return float(dsp.midi_hz(note))


def soft_click(rng):
    n = N(0.05)
    x = dsp.lowpass(rng.standard_normal(n), SR, 2500.0) * dsp.perc(n, SR, 0.0005, 0.004)
    return x


# --- combat ------------------------------------------------------------------------------------


@sfx(0, "warrior strike", 0.8)
def warrior_strike(rng):
    swish = whoosh(rng, 0.1, [(0, 900), (0.1, 3500)], q=1.2, peak_at=0.8)
    clang = metal(rng, 1180.0, 0.45, [1.0, 1.47, 2.09, 2.66, 3.51, 4.73, 6.1], 0.22, detune=4)
    hit = burst(rng, 0.05, 5000.0, 0.6, 0.003)
    body = thump(rng, 320, 160, 0.1, decay=0.025)
    return mix(0.52, (0, swish, 0.35), (0.07, clang, 0.8), (0.07, hit, 0.6), (0.07, body, 0.4))


@sfx(5, "torch strike", 0.8)
def torch_strike(rng):
    dur = 0.45
    swish = whoosh(rng, dur, [(0, 250), (0.18, 1100), (dur, 450)], q=0.9, peak_at=0.4, slope=-4)
    roar = dsp.lowpass(noise(rng, dur, -6), SR, 600.0)
    flicker = 1.0 + 0.6 * dsp.lowpass(rng.standard_normal(N(dur)), SR, 25.0) * 8
    roar = dsp.unit(roar * np.clip(flicker, 0, None) * env([(0, 0), (0.15, 1), (dur, 0)], dur))
    pops = dsp.highpass(dsp.crackle(N(dur), SR, rng, 60, 0.0008), SR, 1500.0)
    return mix(dur, (0, swish, 0.8), (0, roar, 0.5), (0.05, dsp.unit(pops), 0.35))


@sfx(8, "explosion", 0.9)
def explosion(rng):
    dur = 1.4
    n = N(dur)
    t = T(n)
    crack = burst(rng, 0.05, 3000.0, 0.4, 0.006)
    body = dsp.sweep(noise(rng, dur, -3), SR, "lp", [(0, 5000), (0.15, 1500), (dur, 180)], q=0.8)
    body = dsp.unit(body * np.clip(t / 0.004, 0, 1) * np.exp(-t / 0.32))
    sub = thump(rng, 100, 44, dur, decay=0.35, sweep=0.15, noise_amt=0.0)
    debris = dsp.bandpass(dsp.crackle(n, SR, rng, 45, 0.002), SR, 1800.0, 0.6)
    debris *= env([(0, 0), (0.1, 1), (0.9, 0.4), (dur, 0)], dur)
    y = mix(dur, (0, crack, 0.6), (0, body, 1.0), (0, sub, 0.9), (0, dsp.unit(debris), 0.25))
    y = dsp.saturate(y, 1.6)
    return room(rng, y, rt60=0.9, wet=0.18, tail=0.1)[:n]


@sfx(9, "bow shot", 0.75)
def bow_shot(rng):
    dur = 0.35
    n = N(dur)
    t = T(n)
    f = 210.0 * (1.0 - 0.06 * (1 - np.exp(-t / 0.05)))
    k = np.arange(1, 14)
    amps = [np.exp(-t / (0.16 / (1 + 0.5 * (i - 1)))) / i ** 0.7 for i in k]
    string = dsp.additive(f, n, SR, amps) * (1 + 0.25 * np.sin(2 * np.pi * 28 * t))
    fwip = whoosh(rng, 0.07, [(0, 7000), (0.07, 3000)], q=1.0, peak_at=0.2)
    thock = wood(rng, 420.0, 0.06, decay=0.012)
    return mix(dur, (0, dsp.unit(string), 0.8), (0, fwip, 0.45), (0, thock, 0.35))


@sfx(10, "arrow hit", 0.75)
def arrow_hit(rng):
    dur = 0.28
    n = N(dur)
    t = T(n)
    knock = wood(rng, 300.0, dur, decay=0.045, bright=0.8)
    shaft = np.sin(2 * np.pi * 165 * t) * np.exp(-t / 0.07)
    shaft *= 0.6 + 0.4 * np.sin(2 * np.pi * 32 * t)
    tick = burst(rng, 0.03, 3800.0, 1.0, 0.002)
    return mix(dur, (0, knock, 0.8), (0.004, dsp.unit(shaft), 0.6), (0, tick, 0.4))


@sfx(12, "grenade throw", 0.7)
def grenade_throw(rng):
    dur = 0.32
    t = T(N(dur))
    swish = whoosh(rng, dur, [(0, 350), (0.2, 1700), (dur, 1100)], q=1.4, peak_at=0.45)
    spin = 0.55 + 0.45 * np.sin(2 * np.pi * 17 * t)
    grunt = thump(rng, 240, 180, 0.08, decay=0.03, noise_amt=0.5, noise_lp=1200)
    return mix(dur, (0, swish * spin, 0.9), (0, grunt, 0.25))


@sfx(13, "fire crackle", 0.55)
def fire_crackle(rng):
    dur = 1.0
    n = N(dur)
    flick = dsp.lowpass(rng.standard_normal(n), SR, 8.0)
    flick = 0.7 + 0.3 * flick / (np.abs(flick).max() + 1e-12)
    roar = dsp.unit(dsp.lowpass(noise(rng, dur, -4), SR, 700.0) * flick)
    crack = dsp.highpass(dsp.crackle(n, SR, rng, 140, 0.0006, 2.0), SR, 1200.0)
    pops = dsp.bandpass(dsp.crackle(n, SR, rng, 12, 0.003), SR, 700.0, 0.8)
    whoosh_in = whoosh(rng, 0.35, [(0, 300), (0.35, 1500)], q=0.8, peak_at=0.7)
    y = mix(dur, (0, roar, 0.55), (0, dsp.unit(crack), 0.6), (0, dsp.unit(pops), 0.5),
            (0, whoosh_in, 0.35))
    return y * env([(0, 0), (0.03, 1), (0.6, 0.9), (dur, 0)], dur)


@sfx(39, "lance thrust", 0.8)
def lance_thrust(rng):
    dur = 0.34
    swish = whoosh(rng, 0.13, [(0, 1200), (0.13, 5000)], q=1.6, peak_at=0.85)
    scrape = dsp.sweep(noise(rng, 0.2), SR, "bp", [(0, 3000), (0.2, 6500)], q=6.0)
    scrape = dsp.unit(scrape * env([(0, 0), (0.02, 1), (0.2, 0)], 0.2))
    ring = metal(rng, 2400.0, 0.22, [1.0, 1.72, 2.53], 0.12, detune=6, tilt=0.3)
    hit = thump(rng, 260, 140, 0.1, decay=0.03, noise_amt=0.6)
    return mix(dur, (0, swish, 0.5), (0.1, scrape, 0.5), (0.1, ring, 0.45), (0.1, hit, 0.5))


@sfx(42, "goblin stab", 0.75)
def goblin_stab(rng):
    dur = 0.22
    swish = whoosh(rng, 0.06, [(0, 2000), (0.06, 5500)], q=1.3, peak_at=0.8)
    stab = burst(rng, 0.05, 2600.0, 1.2, 0.01)
    flesh = thump(rng, 220, 120, 0.14, decay=0.05, noise_amt=0.7, noise_lp=1500)
    tink = metal(rng, 3100.0, 0.1, [1.0, 1.6], 0.04, tilt=0.2)
    return mix(dur, (0, swish, 0.4), (0.05, stab, 0.3), (0.05, flesh, 0.9), (0.05, tink, 0.12))


@sfx(45, "power bow shot", 0.8)
def power_bow(rng):
    dur = 0.6
    n = N(dur)
    t = T(n)
    f = 132.0 * (1.0 - 0.08 * (1 - np.exp(-t / 0.06)))
    amps = [np.exp(-t / (0.22 / (1 + 0.4 * (i - 1)))) / i ** 0.6 for i in range(1, 18)]
    string = dsp.additive(f, n, SR, amps) * (1 + 0.3 * np.sin(2 * np.pi * 22 * t))
    tail = whoosh(rng, 0.45, [(0, 4500), (0.45, 900)], q=1.2, peak_at=0.25)
    glint = ins.bell(2650.0, 0.4, SR, decay=0.15, shimmer=8)
    thock = wood(rng, 300.0, 0.08, decay=0.015)
    return mix(dur, (0, dsp.unit(string), 0.8), (0.01, tail, 0.5), (0.02, glint, 0.18),
               (0, thock, 0.4))


@sfx(53, "magic boom", 0.8)
def magic_boom(rng):
    dur = 0.9
    n = N(dur)
    t = T(n)
    fc = dsp.curve([(0, 950), (0.35, 140), (dur, 90)], n, SR, log=True)
    zap = dsp.fm(fc, 1.41, 5.0 * np.exp(-t / 0.25), n, SR) * np.exp(-t / 0.3)
    boom = thump(rng, 110, 42, dur, decay=0.28, sweep=0.1, noise_amt=0.6, noise_lp=500)
    sparkle = dsp.highpass(dsp.crackle(n, SR, rng, 70, 0.004), SR, 3500.0)
    sparkle *= env([(0, 0), (0.1, 1), (dur, 0)], dur)
    y = mix(dur, (0, dsp.unit(zap), 0.6), (0.03, boom, 0.9), (0, dsp.unit(sparkle), 0.2))
    return room(rng, y, rt60=1.0, wet=0.3, tail=0.05)[: N(dur)]


@sfx(55, "big arrow hit", 0.85)
def big_arrow_hit(rng):
    dur = 0.6
    n = N(dur)
    boom = thump(rng, 140, 45, dur, decay=0.16, sweep=0.05, noise_amt=0.5)
    splinter = dsp.bandpass(dsp.crackle(n, SR, rng, 400, 0.001, 1.5), SR, 2200.0, 0.7)
    splinter *= env([(0, 1), (0.15, 0.3), (0.3, 0)], dur)
    knock = wood(rng, 190.0, dur, decay=0.06, bright=0.9)
    shaft = np.sin(2 * np.pi * 95 * T(n)) * np.exp(-T(n) / 0.12)
    shaft *= 0.6 + 0.4 * np.sin(2 * np.pi * 21 * T(n))
    y = mix(dur, (0, boom, 0.9), (0, dsp.unit(splinter), 0.45), (0, knock, 0.6),
            (0.01, dsp.unit(shaft), 0.3))
    return room(rng, dsp.saturate(y, 1.3), rt60=0.5, wet=0.15)[:n]


# --- interface ---------------------------------------------------------------------------------


@sfx(1, "start game", 0.7)
def start_game(rng):
    dur = 0.75
    notes = [(0.0, 76), (0.07, 83), (0.14, 88)]
    parts = [(t0, ins.bell(hz(m), dur - t0, SR, decay=0.35), 0.6) for t0, m in notes]
    parts.append((0.14, ins.pluck(hz(64), 0.4, SR, bright=0.8), 0.4))
    parts.append((0, burst(rng, 0.02, 3000.0, 0.7, 0.002), 0.25))
    return room(rng, mix(dur, *parts), rt60=0.7, wet=0.25)


@sfx(2, "menu panel", 0.6)
def menu_panel(rng):
    dur = 0.24
    swish = whoosh(rng, 0.16, [(0, 700), (0.16, 2600)], q=1.1, peak_at=0.6)
    n = N(0.07)
    pop = np.sin(2 * np.pi * dsp.phase(dsp.curve([(0, 480), (0.07, 820)], n, SR, True), n, SR))
    pop *= dsp.perc(n, SR, 0.002, 0.02)
    return mix(dur, (0, swish, 0.5), (0.13, pop, 0.8))


@sfx(3, "option change", 0.6)
def option_change(rng):
    return mix(0.12, (0, wood(rng, 1050.0, 0.12, decay=0.03, bright=0.9), 1.0))


@sfx(4, "toggle", 0.6)
def toggle(rng):
    a = ins.mallet(1760.0, 0.08, SR, decay=0.03)
    b = ins.mallet(2350.0, 0.08, SR, decay=0.035)
    return mix(0.12, (0, a, 0.7), (0.035, b, 0.8), (0, burst(rng, 0.01, 5000.0, 1, 0.001), 0.2))


@sfx(11, "placement confirm", 0.7)
def placement_confirm(rng):
    dur = 0.45
    thud = thump(rng, 180, 95, 0.2, decay=0.05, noise_amt=0.5)
    k = wood(rng, 520.0, 0.12, decay=0.03)
    d1 = ins.mallet(hz(79), 0.35, SR, decay=0.18)
    d2 = ins.mallet(hz(86), 0.33, SR, decay=0.2)
    return mix(dur, (0, thud, 0.7), (0, k, 0.35), (0.04, d1, 0.45), (0.11, d2, 0.5))


@sfx(27, "training confirm", 0.7)
def training_confirm(rng):
    dur = 0.42
    parts = [(i * 0.055, ins.pluck(hz(m), 0.2, SR, bright=1.2, ring=0.25), 0.6)
             for i, m in enumerate((72, 76, 79, 84))]
    parts.append((0, burst(rng, 0.02, 2500.0, 0.7, 0.002), 0.25))
    return room(rng, mix(dur, *parts), rt60=0.4, wet=0.15)[: N(dur)]


@sfx(28, "cancel", 0.6)
def cancel(rng):
    dur = 0.3
    a = ins.pluck(hz(71), 0.1, SR, bright=0.6, ring=0.2)
    b = ins.pluck(hz(64), 0.15, SR, bright=0.6, ring=0.2)
    k = wood(rng, 700.0, 0.06, decay=0.012, bright=0.6)
    return mix(dur, (0, k, 0.3), (0, a, 0.6), (0.08, b, 0.65))


def filler_click(rng):
    return soft_click(rng)


RECIPES[19] = ("unused", 0.3, filler_click)
RECIPES[29] = ("unused", 0.3, filler_click)


# --- work and economy --------------------------------------------------------------------------


@sfx(6, "hammer knock", 0.55)
def hammer_knock(rng):
    dur = 0.2
    head = metal(rng, 3200.0, 0.05, [1.0, 1.38, 2.2], 0.012, detune=10, tilt=0.3)
    board = wood(rng, 210.0, dur, decay=0.05, bright=0.7)
    return mix(dur, (0, head, 0.45), (0, board, 0.9))


@sfx(7, "axe chop", 0.55)
def axe_chop(rng):
    dur = 0.24
    edge = burst(rng, 0.03, 2200.0, 0.8, 0.004)
    body = wood(rng, 150.0, dur, decay=0.045, bright=1.1)
    crunch = dsp.lowpass(dsp.crackle(N(0.06), SR, rng, 600, 0.0008), SR, 2500.0)
    return mix(dur, (0, edge, 0.6), (0.002, body, 0.9), (0.002, dsp.unit(crunch), 0.35))


@sfx(30, "tree falls", 0.85)
def tree_falls(rng):
    dur = 1.5
    # The creak: stick-slip pulses of a splitting trunk, at a rate that wanders.
    cn = N(0.7)
    rate = dsp.curve([(0, 35), (0.3, 70), (0.5, 45), (0.7, 110)], cn, SR, log=True)
    rate *= 1 + 0.15 * dsp.lowpass(rng.standard_normal(cn), SR, 30.0) * 10
    ph = dsp.phase(np.clip(rate, 10, None), cn, SR)
    pulses = np.diff(np.floor(ph), prepend=0.0) * rng.uniform(0.5, 1.0, cn)
    creak = dsp.filt(pulses, SR, [("bp", 520.0, 5.0), ("bp", 880.0, 3.0)])
    creak = dsp.unit(creak * env([(0, 0), (0.1, 0.6), (0.6, 1), (0.7, 0.3)], 0.7))
    leaves = dsp.highpass(noise(rng, 0.6, -1.5), SR, 1800.0)
    leaves = dsp.unit(leaves * env([(0, 0), (0.45, 1), (0.6, 0)], 0.6) ** 2)
    crash = thump(rng, 90, 38, 0.8, decay=0.2, sweep=0.06, noise_amt=0.7, noise_lp=600)
    snaps = dsp.bandpass(dsp.crackle(N(0.6), SR, rng, 90, 0.002), SR, 1600.0, 0.7)
    snaps *= env([(0, 1), (0.6, 0)], 0.6)
    y = mix(dur, (0, creak, 0.45), (0.4, leaves, 0.35), (0.9, crash, 1.0),
            (0.9, dsp.unit(snaps), 0.4))
    return room(rng, y, rt60=0.7, wet=0.15)[: N(dur)]


@sfx(31, "collect", 0.65)
def collect(rng):
    dur = 0.38
    a = ins.bell(hz(83), 0.3, SR, decay=0.12, shimmer=6)
    b = ins.bell(hz(88), 0.3, SR, decay=0.2, shimmer=6)
    ring = metal(rng, 4200.0, 0.25, [1.0, 1.31, 1.79], 0.08, tilt=0.2)
    return mix(dur, (0, a, 0.55), (0.07, b, 0.7), (0.07, ring, 0.15))


@sfx(32, "pickup", 0.6)
def pickup(rng):
    dur = 0.2
    n = N(0.12)
    f = dsp.curve([(0, 300), (0.12, 720)], n, SR, log=True)
    bloop = dsp.additive(f, n, SR, [1.0, 0.3, 0.1]) * dsp.perc(n, SR, 0.005, 0.05)
    rustle = dsp.bandpass(noise(rng, 0.08), SR, 3000.0, 0.8) * env([(0, 1), (0.08, 0)], 0.08)
    return mix(dur, (0, dsp.unit(bloop), 0.8), (0, dsp.unit(rustle), 0.2))


@sfx(33, "sheep hit", 0.55)
def sheep_hit(rng):
    dur = 0.36
    thud = thump(rng, 170, 90, 0.15, decay=0.04, noise_amt=0.8, noise_lp=900)
    t = T(N(0.2))
    bleat = voice(rng, 0.2, [(0, 480), (0.2, 420)], [(0, "e"), (0.2, "ae")],
                  [(0, 0), (0.03, 1), (0.2, 0)], breath=0.2)
    bleat *= 0.65 + 0.35 * np.sin(2 * np.pi * 24 * t)
    return mix(dur, (0, thud, 0.9), (0.06, bleat, 0.45))


@sfx(34, "sheep dies", 0.7)
def sheep_dies(rng):
    dur = 0.75
    t = T(N(dur))
    f0 = [(0, 390), (0.1, 410), (0.5, 350), (dur, 300)]
    baa = voice(rng, dur, f0, [(0, "e"), (0.12, "ae"), (0.5, "a"), (dur, "a")],
                [(0, 0), (0.05, 1), (0.45, 0.8), (dur, 0)], breath=0.25, bw=1.3)
    shiver = 0.6 + 0.4 * np.sin(2 * np.pi * 23 * t)
    thud = thump(rng, 150, 80, 0.2, decay=0.05, noise_amt=0.7)
    return mix(dur, (0, baa * shiver, 0.9), (0.55, thud, 0.35))


@sfx(35, "experience gained", 0.7)
def experience_gained(rng):
    dur = 0.9
    parts = [(i * 0.06, ins.bell(hz(m), dur - i * 0.06, SR, decay=0.3, shimmer=3), 0.5)
             for i, m in enumerate((84, 88, 91, 96))]
    for _ in range(14):
        t0 = rng.uniform(0.05, 0.6)
        parts.append((t0, ins.bell(rng.uniform(2500, 6000), 0.12, SR, decay=0.03), 0.12))
    return room(rng, mix(dur, *parts), rt60=0.8, wet=0.3)[: N(dur)]


@sfx(36, "structure collapses", 0.85)
def structure_collapses(rng):
    dur = 1.5
    n = N(dur)
    rumble = dsp.filt(noise(rng, dur, -4), SR, [("hp", 45.0), ("hp", 45.0), ("lp", 320.0),
                                                   ("lp", 320.0)])
    rumble = dsp.unit(rumble * env([(0, 0), (0.08, 1), (0.6, 0.8), (dur, 0)], dur))
    crack = burst(rng, 0.08, 1500.0, 0.5, 0.012)
    parts = [(0, rumble, 1.0), (0, crack, 0.5)]
    for _ in range(9):
        t0 = rng.uniform(0.05, 1.0)
        f = rng.uniform(90, 260)
        parts.append((t0, thump(rng, f * 1.6, f, 0.25, decay=0.05, noise_amt=0.9,
                                noise_lp=rng.uniform(800, 2500)), rng.uniform(0.25, 0.6)))
    grit = dsp.bandpass(dsp.crackle(n, SR, rng, 220, 0.0012), SR, 2500.0, 0.6)
    grit *= env([(0, 0), (0.1, 1), (1.1, 0.2), (dur, 0)], dur)
    parts.append((0, dsp.unit(grit), 0.3))
    return room(rng, dsp.saturate(mix(dur, *parts), 1.3), rt60=1.0, wet=0.2)[:n]


@sfx(37, "construction complete", 0.75)
def construction_complete(rng):
    dur = 1.05
    step = 0.085
    parts = [(0, wood(rng, 260.0, 0.15, decay=0.03), 0.4)]
    for i, m in enumerate((79, 84, 88)):
        parts.append((i * step, ins.mallet(hz(m), 0.4, SR, decay=0.22), 0.55))
    for m in (84, 88, 91):
        parts.append((3 * step, ins.pluck(hz(m), 0.5, SR, bright=1.1, ring=0.5), 0.35))
        parts.append((3 * step, ins.bell(hz(m + 12), 0.7, SR, decay=0.25), 0.12))
    return room(rng, mix(dur, *parts), rt60=0.6, wet=0.2)[: N(dur)]


@sfx(38, "unit trained", 0.75)
def unit_trained(rng):
    dur = 0.65
    parts = [
        (0.0, ins.brass(hz(67), 0.09, SR, bright=1.1, rng=rng), 0.5),
        (0.0, ins.brass(hz(64), 0.09, SR, bright=0.9, rng=rng), 0.3),
        (0.12, ins.brass(hz(72), 0.32, SR, bright=1.2, rng=rng), 0.55),
        (0.12, ins.brass(hz(67), 0.32, SR, bright=0.9, rng=rng), 0.35),
        (0.12, ins.frame_drum(SR, rng, f=110.0), 0.35),
    ]
    return room(rng, mix(dur, *parts), rt60=0.5, wet=0.18)[: N(dur)]


@sfx(48, "heal", 0.7)
def heal(rng):
    dur = 1.0
    parts = []
    for i, m in enumerate((81, 85, 88, 93)):
        parts.append((i * 0.08, ins.bell(hz(m), dur - i * 0.08, SR, decay=0.45, shimmer=2.5), 0.5))
    n = N(dur)
    glow = dsp.sweep(noise(rng, dur), SR, "bp", [(0, 1500), (dur, 5000)], q=4.0)
    glow *= env([(0, 0), (0.3, 1), (dur, 0)], dur)
    parts.append((0, dsp.unit(glow), 0.08))
    return room(rng, mix(dur, *parts), rt60=1.2, wet=0.35)[:n]


@sfx(54, "mine entered", 0.65)
def mine_entered(rng):
    dur = 0.6
    door = wood(rng, 115.0, 0.3, decay=0.07, bright=0.7)
    cart = thump(rng, 140, 90, 0.25, decay=0.06, noise_amt=0.6)
    parts = [(0, door, 0.8), (0.02, cart, 0.5)]
    for t0 in (0.18, 0.33):
        parts.append((t0, metal(rng, rng.uniform(2600, 3400), 0.12, [1.0, 1.5], 0.03), 0.12))
    y = mix(dur, *parts)
    hollow = dsp.lowpass(dsp.reverb(y, SR, rng, rt60=0.8, wet=1.0)[: N(dur)] - y, SR, 1200.0)
    return y + 0.5 * hollow


# --- battle entry --------------------------------------------------------------------------------


@sfx(20, "battle horn", 0.85)
def battle_horn(rng):
    dur = 1.5
    d3, a3, d4 = hz(50), hz(57), hz(62)
    parts = []
    for t0, f, length, g in ((0.0, d3, 0.22, 0.7), (0.26, a3, 0.16, 0.7), (0.45, d4, 0.75, 0.85)):
        parts.append((t0, ins.brass(f, length, SR, bright=1.3, vib=0.008, rng=rng), g))
        parts.append((t0, ins.brass(f / 2, length, SR, bright=0.8, vib=0.006, rng=rng), g * 0.5))
    parts.append((0.45, ins.brass(a3, 0.75, SR, bright=1.0, rng=rng), 0.35))
    parts.append((0.0, ins.taiko(SR, rng), 0.7))
    parts.append((0.45, ins.taiko(SR, rng, f=52.0), 0.9))
    parts.append((0.45, ins.crash(SR, rng, decay=0.6), 0.12))
    return room(rng, mix(dur, *parts), rt60=1.1, wet=0.25)[: N(dur)]


# --- acknowledgements --------------------------------------------------------------------------


@sfx(14, "demolisher selected", 0.6)
def demolisher_selected(rng):
    dur = 0.4
    parts = []
    for t0, m, length in ((0.0, 45, 0.09), (0.12, 52, 0.14)):
        n = N(length + 0.05)
        sq = dsp.pulse(hz(m), n, SR, 0.35) * dsp.adsr(n, SR, 0.005, 0.05, 0.7, 0.02, length)
        parts.append((t0, dsp.unit(dsp.lowpass(sq, SR, 1400.0, 1.5)), 0.7))
    fuse = dsp.highpass(dsp.crackle(N(0.18), SR, rng, 900, 0.0004), SR, 4000.0)
    fuse *= env([(0, 0), (0.03, 1), (0.18, 0)], 0.18)
    parts.append((0.21, dsp.unit(fuse), 0.3))
    return mix(dur, *parts)


@sfx(15, "warrior selected", 0.6)
def warrior_selected(rng):
    dur = 0.4
    shing = metal(rng, 2100.0, 0.22, [1.0, 1.53, 2.31, 3.2], 0.09, detune=5)
    a = ins.brass(hz(67), 0.07, SR, bright=1.1, scoop=0.01)
    b = ins.brass(hz(72), 0.16, SR, bright=1.1, scoop=0.01)
    return mix(dur, (0, shing, 0.4), (0.02, a, 0.55), (0.12, b, 0.6))


@sfx(16, "archer selected", 0.6)
def archer_selected(rng):
    dur = 0.34
    a = ins.flute(hz(86), 0.06, SR, rng, attack=0.015)
    b = ins.flute(hz(91), 0.13, SR, rng, attack=0.015)
    twang = ins.pluck(hz(55), 0.12, SR, bright=1.3, ring=0.12)
    return mix(dur, (0, twang, 0.35), (0.0, a, 0.55), (0.08, b, 0.6))


@sfx(17, "torch selected", 0.6)
def torch_selected(rng):
    dur = 0.34
    parts = []
    for i, m in enumerate((69, 66, 71)):
        n = N(0.07)
        buzz = dsp.pulse(hz(m) * (1 + 0.03 * np.sin(2 * np.pi * 30 * T(n))), n, SR, 0.2)
        buzz = dsp.filt(buzz, SR, [("peak", 1300.0, 2.0, 9.0), ("lp", 4000.0)])
        parts.append((i * 0.07, dsp.unit(buzz * dsp.adsr(n, SR, 0.004, 0.03, 0.6, 0.01, 0.055)),
                      0.55))
    puff = whoosh(rng, 0.2, [(0, 400), (0.2, 1400)], q=0.8, peak_at=0.3)
    parts.append((0.12, puff, 0.3))
    return mix(dur, *parts)


@sfx(18, "worker selected", 0.55)
def worker_selected(rng):
    dur = 0.32
    tok = wood(rng, 600.0, 0.06, decay=0.014)
    a = ins.mallet(hz(72), 0.25, SR, decay=0.12)
    b = ins.mallet(hz(79), 0.25, SR, decay=0.15)
    return mix(dur, (0, tok, 0.3), (0, a, 0.6), (0.09, b, 0.65))


@sfx(26, "barrel selected", 0.6)
def barrel_selected(rng):
    dur = 0.34
    bonk = wood(rng, 170.0, 0.2, decay=0.06, bright=0.5)
    n = N(0.22)
    f = dsp.curve([(0, 190), (0.22, 330)], n, SR, log=True)
    boing = dsp.sine(f * (1 + 0.02 * np.sin(2 * np.pi * 14 * T(n))), n, SR)
    boing *= dsp.perc(n, SR, 0.01, 0.08)
    return mix(dur, (0, bonk, 0.8), (0.04, dsp.unit(boing), 0.5))


@sfx(40, "lancer selected", 0.6)
def lancer_selected(rng):
    dur = 0.4
    a = ins.brass(hz(74), 0.06, SR, bright=1.4, scoop=0.0, attack=0.02)
    b = ins.brass(hz(74), 0.06, SR, bright=1.4, scoop=0.0, attack=0.02)
    c = ins.brass(hz(81), 0.14, SR, bright=1.4, scoop=0.01, attack=0.02)
    ring = metal(rng, 1600.0, 0.3, [1.0, 2.41, 3.3], 0.12, detune=3)
    return mix(dur, (0, a, 0.5), (0.085, b, 0.5), (0.17, c, 0.55), (0, ring, 0.25))


@sfx(43, "goblin selected", 0.6)
def goblin_selected(rng):
    dur = 0.36
    n = N(0.12)
    f = dsp.curve([(0, 700), (0.12, 1450)], n, SR, log=True)
    chirp = dsp.fm(f * (1 + 0.06 * np.sin(2 * np.pi * 18 * T(n))), 2.0, 1.2, n, SR)
    chirp *= dsp.perc(n, SR, 0.01, 0.05)
    parts = [(0, dsp.unit(chirp), 0.7)]
    for i, m in enumerate((88, 85, 82)):
        nb = N(0.04)
        blip = dsp.fm(np.full(nb, hz(m)), 2.0, 0.8, nb, SR) * dsp.perc(nb, SR, 0.002, 0.012)
        parts.append((0.15 + i * 0.05, blip, 0.45))
    return mix(dur, *parts)


@sfx(46, "power warrior selected", 0.65)
def power_warrior_selected(rng):
    dur = 0.5
    parts = [(0.0, metal(rng, 900.0, 0.35, [1.0, 1.48, 2.13, 2.9, 3.8], 0.16), 0.4),
             (0.0, thump(rng, 160, 70, 0.25, decay=0.07), 0.5)]
    for m, g in ((48, 0.5), (55, 0.4), (60, 0.45)):
        parts.append((0.03, ins.brass(hz(m), 0.22, SR, bright=1.0, rng=rng), g))
    return mix(dur, *parts)


@sfx(47, "power archer selected", 0.6)
def power_archer_selected(rng):
    dur = 0.45
    parts = []
    for i, m in enumerate((86, 90, 93)):
        parts.append((i * 0.06, ins.flute(hz(m), 0.05 if i < 2 else 0.14, SR, rng, attack=0.012),
                      0.55))
    for _ in range(6):
        parts.append((rng.uniform(0.12, 0.3), ins.bell(rng.uniform(3500, 6500), 0.1, SR,
                                                       decay=0.025), 0.12))
    return mix(dur, *parts)


@sfx(49, "monk selected", 0.6)
def monk_selected(rng):
    dur = 0.65
    a = ins.bell(hz(81), 0.6, SR, decay=0.3, shimmer=1.5)
    b = ins.bell(hz(88), 0.55, SR, decay=0.3, shimmer=1.5)
    return room(rng, mix(dur, (0, a, 0.5), (0.1, b, 0.45)), rt60=0.9, wet=0.25)[: N(dur)]


@sfx(51, "shaman selected", 0.6)
def shaman_selected(rng):
    dur = 0.55
    n = N(dur)
    t = T(n)
    f = np.where(t < 0.16, hz(76), hz(73))
    f = dsp.lowpass(f, SR, 40.0)
    tone = dsp.fm(f, 1.5, 1.8 + 0.8 * np.sin(2 * np.pi * 3 * t), n, SR)
    tone *= dsp.adsr(n, SR, 0.02, 0.2, 0.6, 0.08, 0.4) * (0.75 + 0.25 * np.sin(2 * np.pi * 7 * t))
    drone = dsp.sine(hz(49), n, SR) * dsp.adsr(n, SR, 0.05, 0.2, 0.7, 0.1, 0.4)
    air = whoosh(rng, dur, [(0, 2500), (dur, 800)], q=3.0, peak_at=0.3)
    return mix(dur, (0, dsp.unit(tone), 0.6), (0, drone, 0.25), (0, air, 0.15))


# --- deaths --------------------------------------------------------------------------------------


def clatter(rng, count, span, f_range, kind="metal"):
    parts = []
    for i in range(count):
        t0 = span * (i / max(count - 1, 1)) ** 1.3 + rng.uniform(0, 0.02)
        g = 0.9 * (0.6 ** i)
        if kind == "metal":
            sig = metal(rng, rng.uniform(*f_range), 0.25, [1.0, 1.41, 2.23, 2.87], 0.07)
        else:
            sig = wood(rng, rng.uniform(*f_range), 0.15, decay=0.03)
        parts.append((t0, sig, g))
    return parts


@sfx(21, "torch dies", 0.75)
def torch_dies(rng):
    dur = 0.75
    cry = voice(rng, 0.45, [(0, 310), (0.45, 170)], [(0, "a"), (0.45, "uh")],
                [(0, 0), (0.04, 1), (0.3, 0.6), (0.45, 0)], breath=0.2, rough=0.3)
    fizz = dsp.sweep(noise(rng, dur), SR, "bp", [(0, 5000), (dur, 1500)], q=1.5)
    fizz *= env([(0, 0), (0.1, 1), (dur, 0)], dur) ** 2
    sizzle = dsp.highpass(dsp.crackle(N(dur), SR, rng, 160, 0.0005), SR, 2500.0)
    sizzle *= env([(0, 1), (dur, 0)], dur)
    return mix(dur, (0, cry, 0.7), (0.05, dsp.unit(fizz), 0.3), (0, dsp.unit(sizzle), 0.25))


@sfx(22, "demolisher dies", 0.75)
def demolisher_dies(rng):
    dur = 0.7
    grunt = voice(rng, 0.45, [(0, 130), (0.45, 72)], [(0, "uh"), (0.45, "u")],
                  [(0, 0), (0.03, 1), (0.45, 0)], breath=0.1, rough=0.6)
    pop = thump(rng, 200, 60, 0.35, decay=0.08, noise_amt=0.8, noise_lp=2000)
    smoke = dsp.lowpass(noise(rng, 0.5, -3), SR, 1500.0) * env([(0, 1), (0.5, 0)], 0.5) ** 2
    return mix(dur, (0, grunt, 0.75), (0.22, pop, 0.6), (0.22, dsp.unit(smoke), 0.25))


@sfx(23, "warrior dies", 0.75)
def warrior_dies(rng):
    dur = 0.85
    ugh = voice(rng, 0.4, [(0, 175), (0.4, 105)], [(0, "uh"), (0.4, "o")],
                [(0, 0), (0.03, 1), (0.4, 0)], breath=0.12, rough=0.35)
    parts = [(0, ugh, 0.7), (0.38, thump(rng, 130, 60, 0.3, decay=0.07), 0.6)]
    parts += [(0.36 + t0, s, g * 0.6) for t0, s, g in clatter(rng, 4, 0.3, (700, 1300))]
    return mix(dur, *parts)


@sfx(24, "archer dies", 0.75)
def archer_dies(rng):
    dur = 0.75
    ah = voice(rng, 0.38, [(0, 240), (0.38, 150)], [(0, "a"), (0.38, "uh")],
               [(0, 0), (0.03, 1), (0.38, 0)], breath=0.18, rough=0.2)
    parts = [(0, ah, 0.7), (0.36, thump(rng, 140, 70, 0.25, decay=0.05, noise_amt=0.5), 0.45)]
    parts += [(0.34 + t0, s, g * 0.6) for t0, s, g in clatter(rng, 3, 0.22, (320, 500), "wood")]
    return mix(dur, *parts)


@sfx(25, "worker dies", 0.65)
def worker_dies(rng):
    dur = 0.75
    oh = voice(rng, 0.42, [(0, 200), (0.1, 215), (0.42, 120)], [(0, "o"), (0.42, "u")],
               [(0, 0), (0.04, 1), (0.42, 0)], breath=0.15, rough=0.25)
    parts = [(0, oh, 0.7), (0.38, thump(rng, 140, 75, 0.2, decay=0.05, noise_amt=0.5), 0.4)]
    parts += [(0.36 + t0, s, g * 0.5) for t0, s, g in clatter(rng, 2, 0.12, (350, 450), "wood")]
    parts += [(0.4 + t0, s, g * 0.4) for t0, s, g in clatter(rng, 2, 0.1, (1800, 2400))]
    return mix(dur, *parts)


@sfx(41, "lancer dies", 0.75)
def lancer_dies(rng):
    dur = 0.95
    cry = voice(rng, 0.5, [(0, 150), (0.15, 165), (0.5, 85)], [(0, "u"), (0.15, "a"), (0.5, "uh")],
                [(0, 0), (0.05, 1), (0.5, 0)], breath=0.12, rough=0.45)
    parts = [(0, cry, 0.7), (0.45, thump(rng, 110, 45, 0.45, decay=0.12, noise_amt=0.6), 0.75)]
    parts += [(0.43 + t0, s, g * 0.7) for t0, s, g in clatter(rng, 5, 0.4, (500, 1000))]
    return mix(dur, *parts)


@sfx(44, "goblin dies", 0.7)
def goblin_dies(rng):
    dur = 0.6
    eek = voice(rng, 0.32, [(0, 720), (0.08, 800), (0.32, 330)], [(0, "i"), (0.32, "e")],
                [(0, 0), (0.02, 1), (0.32, 0)], breath=0.1, bw=1.4)
    poof = whoosh(rng, 0.25, [(0, 3000), (0.25, 600)], q=0.7, peak_at=0.15)
    return mix(dur, (0, eek, 0.7), (0.28, poof, 0.4),
               (0.28, thump(rng, 200, 110, 0.15, decay=0.04), 0.35))


@sfx(50, "monk dies", 0.7)
def monk_dies(rng):
    dur = 1.0
    sigh = voice(rng, 0.6, [(0, 200), (0.6, 130)], [(0, "a"), (0.6, "o")],
                 [(0, 0), (0.1, 1), (0.6, 0)], breath=1.2, rough=0.0)
    parts = [(0, sigh, 0.5)]
    for i, m in enumerate((81, 76, 72)):
        parts.append((0.2 + i * 0.13, ins.bell(hz(m), 0.6, SR, decay=0.25), 0.35))
    return room(rng, mix(dur, *parts), rt60=1.0, wet=0.3)[: N(dur)]


@sfx(52, "shaman dies", 0.75)
def shaman_dies(rng):
    dur = 1.0
    n = N(dur)
    t = T(n)
    f = dsp.curve([(0, 620), (dur, 75)], n, SR, log=True) * (1 + 0.05 * np.sin(2 * np.pi * 9 * t))
    warble = dsp.fm(f, 0.5, 3.0 * np.exp(-t / 0.5), n, SR) * env([(0, 0), (0.05, 1), (dur, 0)], dur)
    swell = dsp.sweep(noise(rng, dur, -2), SR, "bp", [(0, 800), (0.5, 3000), (dur, 300)], q=2.0)
    swell *= env([(0, 0), (0.35, 1), (dur, 0)], dur) ** 2
    grunt = voice(rng, 0.3, [(0, 180), (0.3, 120)], [(0, "o"), (0.3, "u")],
                  [(0, 0), (0.03, 1), (0.3, 0)], breath=0.15, rough=0.4)
    y = mix(dur, (0, dsp.unit(warble), 0.55), (0, dsp.unit(swell), 0.3), (0, grunt, 0.5))
    return room(rng, y, rt60=1.0, wet=0.3)[:n]
