"""Pitched instruments and drums shared by the effects and the two music tracks.

Every function returns one note as a float array starting at the onset; the note may ring past
its nominal length (release), and callers mix it in place. Levels are roughly unit peak at
vel=1 so arrangements set balance with plain gains.
"""

import numpy as np

from . import dsp


def pluck(f, dur, sr, vel=1.0, bright=1.0, ring=None, pos=0.18, release=0.18):
    """Harp / lute: harmonics of a plucked string, the upper ones dying first."""
    ring = ring if ring is not None else 1.1 * (220.0 / f) ** 0.35
    n = dsp.n_of(dur + release * 3.0, sr)
    t = dsp.times(n, sr)
    k_max = int(min(30, 0.45 * sr / f))
    y = np.zeros(n)
    for k in range(1, k_max + 1):
        amp = abs(np.sin(np.pi * k * pos)) / k ** (1.25 - 0.25 * bright)
        tau = ring / (1.0 + 0.45 * (k - 1) * (f / 220.0) ** 0.4 / bright)
        fk = k * f * np.sqrt(1.0 + 0.00012 * k * k)
        y += amp * np.sin(2 * np.pi * fk * t) * np.exp(-t / tau)
    off = np.where(t < dur, 1.0, np.exp(-(t - dur) / release))
    y *= off * np.clip(t / 0.0015, 0.0, 1.0)
    return vel * y / (dsp.peak(y) + 1e-12)


def brass(f, dur, sr, vel=1.0, bright=1.0, vib=0.006, scoop=0.03, attack=0.045, release=0.09,
          rng=None):
    """Brass-like lead: brightness follows loudness, as in a real horn, plus scoop and vibrato."""
    n = dsp.n_of(dur + release * 4.0, sr)
    t = dsp.times(n, sr)
    env = dsp.adsr(n, sr, attack, 0.15, 0.78, release, dur)
    env = np.clip(env * (1.0 + 0.18 * np.exp(-((t - attack) / 0.04) ** 2)), 0.0, None)
    depth = vib * np.clip((t - 0.18) / 0.3, 0.0, 1.0)
    freq = f * (1.0 - scoop * np.exp(-t / 0.035)) * (1.0 + depth * np.sin(2 * np.pi * 5.3 * t))
    k_max = int(min(28, 0.45 * sr / f))
    envn = env / (env.max() + 1e-12)
    amps = [env * envn ** (0.42 * (k - 1) / bright) / k ** 0.75 for k in range(1, k_max + 1)]
    y = dsp.additive(freq, n, sr, amps)
    if rng is not None:
        y += 0.02 * env * dsp.bandpass(rng.standard_normal(n), sr, min(3 * f, 0.4 * sr), 2.0)
    return vel * y / (dsp.peak(y) + 1e-12)


def pad(f, dur, sr, vel=1.0, attack=0.5, release=0.9, cut=1400.0, detune=0.004, voices=3):
    """Soft sustained chord voice: detuned band-limited saws, darkened above cut."""
    n = dsp.n_of(dur + release * 2.5, sr)
    k_max = int(min(60, 0.45 * sr / f))
    amps = [1.0 / k / (1.0 + (k * f / cut) ** 2) for k in range(1, k_max + 1)]
    table = dsp.wavetable(amps)
    y = np.zeros(n)
    for v in range(voices):
        d = (v - (voices - 1) / 2.0) * detune
        y += dsp.table_osc(table, f * (1.0 + d), n, sr, start=0.31 * v)
    env = dsp.adsr(n, sr, attack, 0.3, 1.0, release, dur)
    y *= env
    return vel * y / (dsp.peak(y) + 1e-12)


def flute(f, dur, sr, rng, vel=1.0, attack=0.06, release=0.12):
    n = dsp.n_of(dur + release * 3.0, sr)
    t = dsp.times(n, sr)
    depth = 0.005 * np.clip((t - 0.2) / 0.3, 0.0, 1.0)
    freq = f * (1.0 + depth * np.sin(2 * np.pi * 5.0 * t))
    env = dsp.adsr(n, sr, attack, 0.1, 0.85, release, dur)
    y = dsp.additive(freq, n, sr, [1.0, 0.22, 0.07, 0.03])
    breath = dsp.bandpass(rng.standard_normal(n), sr, f * 1.0, 6.0)
    breath += 0.5 * dsp.bandpass(rng.standard_normal(n), sr, min(f * 3, 0.4 * sr), 3.0)
    chiff = dsp.perc(n, sr, 0.004, 0.03) * dsp.highpass(rng.standard_normal(n), sr, 1500.0)
    y = (y + 0.35 * breath / (np.std(breath) * 4 + 1e-12)) * env + 0.05 * chiff
    return vel * y / (dsp.peak(y) + 1e-12)


def bass_soft(f, dur, sr, vel=1.0):
    n = dsp.n_of(dur + 0.5, sr)
    table = dsp.wavetable([1.0, 0.35, 0.12, 0.05])
    y = dsp.table_osc(table, f, n, sr)
    env = dsp.adsr(n, sr, 0.012, 0.35, 0.55, 0.12, dur)
    return vel * y * env / (dsp.peak(y) + 1e-12)


def bass_drive(f, dur, sr, vel=1.0, cut=900.0):
    n = dsp.n_of(dur + 0.2, sr)
    k_max = int(min(40, 0.45 * sr / f))
    amps = [1.0 / k / (1.0 + (k * f / cut) ** 2) for k in range(1, k_max + 1)]
    amps[0] += 0.6  # sub weight so the ostinato carries on small speakers too
    y = dsp.table_osc(dsp.wavetable(amps), f, n, sr)
    env = dsp.adsr(n, sr, 0.004, 0.12, 0.5, 0.04, dur)
    return vel * dsp.saturate(y * env / (dsp.peak(y) + 1e-12), 1.5)


def mallet(f, dur, sr, vel=1.0, decay=0.35):
    """Marimba-ish bar: fundamental plus the bar's high, quickly fading modes."""
    n = dsp.n_of(dur, sr)
    y = dsp.modes([f, f * 3.93, f * 9.17], [1.0, 0.3, 0.08],
                  [decay, decay * 0.22, decay * 0.08], n, sr)
    y *= np.clip(dsp.times(n, sr) / 0.001, 0, 1)
    return vel * y / (dsp.peak(y) + 1e-12)


def bell(f, dur, sr, vel=1.0, decay=0.7, shimmer=1.5):
    """Glassy chime: slightly inharmonic partials, each doubled a few Hz apart to beat."""
    n = dsp.n_of(dur, sr)
    ratios = [1.0, 2.0, 3.01, 4.16, 5.43, 6.79]
    amps = [1.0, 0.45, 0.28, 0.16, 0.09, 0.05]
    fr, am, de = [], [], []
    for r, a in zip(ratios, amps):
        for s in (-0.5, 0.5):
            fr.append(f * r + s * shimmer)
            am.append(a)
            de.append(decay / r ** 0.6)
    y = dsp.modes(fr, am, de, n, sr)
    y *= np.clip(dsp.times(n, sr) / 0.002, 0, 1)
    return vel * y / (dsp.peak(y) + 1e-12)


# --- drums -------------------------------------------------------------------------------------


def kick(sr, rng, vel=1.0, f_hi=150.0, f_lo=46.0, decay=0.28):
    n = dsp.n_of(decay * 3, sr)
    t = dsp.times(n, sr)
    freq = f_lo + (f_hi - f_lo) * np.exp(-t / 0.035)
    body = np.sin(2 * np.pi * dsp.phase(freq, n, sr)) * np.exp(-t / decay)
    click = dsp.lowpass(rng.standard_normal(n), sr, 3500.0) * np.exp(-t / 0.003)
    y = dsp.saturate(body + 0.25 * click, 1.8)
    return vel * y / dsp.peak(y)


def snare(sr, rng, vel=1.0, decay=0.14):
    n = dsp.n_of(decay * 4, sr)
    t = dsp.times(n, sr)
    tone = dsp.modes([185.0, 330.0], [1.0, 0.5], [0.06, 0.04], n, sr)
    noise = dsp.filt(rng.standard_normal(n), sr, [("hp", 1200.0), ("lp", 8000.0)])
    noise *= np.exp(-t / decay) / (np.std(noise) * 3)
    y = 0.7 * tone + noise
    y *= np.clip(t / 0.0008, 0, 1)
    return vel * y / dsp.peak(y)


def hat(sr, rng, vel=1.0, decay=0.03):
    n = dsp.n_of(decay * 5, sr)
    t = dsp.times(n, sr)
    y = dsp.filt(rng.standard_normal(n), sr, [("hp", 6500.0), ("hp", 6500.0)])
    y *= np.exp(-t / decay) * np.clip(t / 0.0005, 0, 1)
    return vel * y / dsp.peak(y)


def tom(sr, rng, f, vel=1.0, decay=0.32):
    n = dsp.n_of(decay * 3, sr)
    t = dsp.times(n, sr)
    freq = f * (0.78 + 0.22 * np.exp(-t / 0.08))
    body = np.sin(2 * np.pi * dsp.phase(freq, n, sr)) * np.exp(-t / decay)
    skin = dsp.lowpass(rng.standard_normal(n), sr, 1800.0) * np.exp(-t / 0.012)
    y = body + 0.3 * skin / (np.std(skin) * 3 + 1e-12)
    return vel * y / dsp.peak(y)


def taiko(sr, rng, vel=1.0, f=58.0, decay=0.55):
    n = dsp.n_of(decay * 3, sr)
    t = dsp.times(n, sr)
    freq = f * (0.8 + 0.35 * np.exp(-t / 0.06))
    body = np.sin(2 * np.pi * dsp.phase(freq, n, sr)) * np.exp(-t / decay)
    hit = dsp.lowpass(rng.standard_normal(n), sr, 700.0) * np.exp(-t / 0.05)
    y = dsp.saturate(body + 0.5 * hit / (np.std(hit) * 3 + 1e-12), 1.4)
    return vel * y / dsp.peak(y)


def crash(sr, rng, vel=1.0, decay=1.1):
    n = dsp.n_of(decay * 2.5, sr)
    t = dsp.times(n, sr)
    noise = dsp.filt(rng.standard_normal(n), sr, [("hp", 3000.0), ("peak", 5200.0, 1.0, 5.0)])
    metal = dsp.fm(np.full(n, 430.0), 3.71, 6.0 * np.exp(-t / 0.3), n, sr)
    metal = dsp.highpass(metal, sr, 2000.0)
    y = (noise / (np.std(noise) * 3) + 0.3 * metal) * np.exp(-t / decay)
    y *= np.clip(t / 0.002, 0, 1)
    return vel * y / dsp.peak(y)


def frame_drum(sr, rng, vel=1.0, f=92.0):
    n = dsp.n_of(0.5, sr)
    t = dsp.times(n, sr)
    body = np.sin(2 * np.pi * dsp.phase(f * (0.9 + 0.12 * np.exp(-t / 0.05)), n, sr))
    body *= np.exp(-t / 0.16)
    slap = dsp.bandpass(rng.standard_normal(n), sr, 900.0, 0.8) * np.exp(-t / 0.015)
    y = body + 0.25 * slap / (np.std(slap) * 3 + 1e-12)
    return vel * y / dsp.peak(y)


def shaker(sr, rng, vel=1.0):
    n = dsp.n_of(0.12, sr)
    t = dsp.times(n, sr)
    y = dsp.filt(rng.standard_normal(n), sr, [("hp", 4500.0), ("lp", 9500.0)])
    y *= np.clip(t / 0.015, 0, 1) * np.exp(-t / 0.03)
    return vel * y / dsp.peak(y)
