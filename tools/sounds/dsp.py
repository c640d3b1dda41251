"""Small synthesis kit: oscillators, noise, envelopes, filters, reverb.

Signals are float64 numpy arrays around -1..1 at an explicit sample rate. There is no scipy on
the machines, so filters run in the frequency domain: a static filter multiplies the Fourier
transform of the whole (zero-padded) clip by the exact response of its biquads, and sweeps go
through a short-time transform. Both are fast in numpy and exact enough for sound design.
"""

import numpy as np


def n_of(dur, sr):
    return max(1, int(round(dur * sr)))


def times(n, sr):
    return np.arange(n) / sr


def midi_hz(m):
    return 440.0 * 2.0 ** ((np.asarray(m, dtype=float) - 69.0) / 12.0)


def _farr(freq, n):
    f = np.asarray(freq, dtype=float)
    if f.ndim == 0:
        return np.full(n, float(f))
    if len(f) != n:
        raise ValueError("frequency curve length %d, expected %d" % (len(f), n))
    return f


def phase(freq, n, sr, start=0.0):
    """Running phase in cycles for a constant or per-sample frequency."""
    f = _farr(freq, n)
    ph = np.empty(n)
    ph[0] = 0.0
    np.cumsum(f[:-1] / sr, out=ph[1:])
    return ph + start


def curve(points, n, sr, log=False):
    """Piecewise curve through (time, value) points; log=True interpolates in the log domain,
    which is what pitch and cutoff sweeps should do."""
    ts = np.array([p[0] for p in points], dtype=float)
    vs = np.array([p[1] for p in points], dtype=float)
    t = times(n, sr)
    if log:
        return np.exp(np.interp(t, ts, np.log(vs)))
    return np.interp(t, ts, vs)


# --- oscillators -------------------------------------------------------------------------------


def sine(freq, n, sr, start=0.0):
    return np.sin(2 * np.pi * phase(freq, n, sr, start))


def _blep(t, dt):
    out = np.zeros_like(t)
    m = t < dt
    x = t[m] / dt[m]
    out[m] = x + x - x * x - 1.0
    m = t > 1.0 - dt
    x = (t[m] - 1.0) / dt[m]
    out[m] = x * x + x + x + 1.0
    return out


def saw(freq, n, sr, start=0.0):
    """Band-limited (polyBLEP) sawtooth, so sweeps stay clean up to the top octave."""
    f = _farr(freq, n)
    dt = np.minimum(f / sr, 0.5)
    t = np.mod(phase(f, n, sr, start), 1.0)
    return 2.0 * t - 1.0 - _blep(t, dt)


def pulse(freq, n, sr, width=0.5, start=0.0):
    f = _farr(freq, n)
    dt = np.minimum(f / sr, 0.5)
    t = np.mod(phase(f, n, sr, start), 1.0)
    y = np.where(t < width, 1.0, -1.0)
    return y + _blep(t, dt) - _blep(np.mod(t - width, 1.0), dt)


def triangle(freq, n, sr, start=0.0):
    t = np.mod(phase(freq, n, sr, start), 1.0)
    return 4.0 * np.abs(t - 0.5) - 1.0


def additive(freq, n, sr, amps, ratios=None, start=0.0):
    """Sum of partials ratio*freq; amps[k] may be a number or a per-sample envelope. Partials
    that would pass 0.45*sr are faded out instead of folding back."""
    f = _farr(freq, n)
    ph = phase(f, n, sr, start)
    out = np.zeros(n)
    for k, a in enumerate(amps):
        r = (k + 1) if ratios is None else ratios[k]
        lim = np.clip((0.45 * sr - r * f) / (0.05 * sr), 0.0, 1.0)
        if not lim.any():
            continue
        out += a * lim * np.sin(2 * np.pi * r * ph)
    return out


def wavetable(amps):
    """One band-limited period (2048 points) from harmonic amplitudes."""
    size = 2048
    bins = np.zeros(size // 2 + 1, dtype=complex)
    for k, a in enumerate(amps):
        if k + 1 < len(bins):
            bins[k + 1] = -0.5j * a * size
    return np.fft.irfft(bins, size)


def table_osc(table, freq, n, sr, start=0.0):
    """Cheap oscillator for long static tones: linear interpolation into a wavetable."""
    size = len(table)
    p = np.mod(phase(freq, n, sr, start), 1.0) * size
    i = p.astype(np.int64)
    frac = p - i
    return table[i % size] * (1.0 - frac) + table[(i + 1) % size] * frac


def fm(freq, ratio, index, n, sr):
    """Two-operator FM: carrier at freq, modulator at freq*ratio, index constant or a curve."""
    f = _farr(freq, n)
    mod = np.sin(2 * np.pi * phase(f * ratio, n, sr))
    return np.sin(2 * np.pi * phase(f, n, sr) + np.asarray(index) * mod)


def modes(freqs, amps, decays, n, sr, phases=None):
    """Damped sinusoids: struck bars, wood and metal bodies."""
    t = times(n, sr)
    out = np.zeros(n)
    for i, (f, a, d) in enumerate(zip(freqs, amps, decays)):
        if f >= 0.47 * sr:
            continue
        ph = 0.0 if phases is None else phases[i]
        out += a * np.sin(2 * np.pi * f * t + ph) * np.exp(-t / d)
    return out


# --- noise -------------------------------------------------------------------------------------


def white(n, rng):
    return rng.uniform(-1.0, 1.0, n)


def colored(n, rng, slope_db_oct):
    """Gaussian noise shaped to slope_db_oct (-3 pink, -6 brown), scaled to unit RMS."""
    m = 1 << int(np.ceil(np.log2(max(n, 2))))
    bins = np.fft.rfft(rng.standard_normal(m))
    k = np.arange(len(bins), dtype=float)
    k[0] = 1.0
    bins *= k ** (slope_db_oct / (20 * np.log10(2)))
    bins[0] = 0.0
    y = np.fft.irfft(bins, m)[:n]
    return y / (np.sqrt(np.mean(y * y)) + 1e-12)


def crackle(n, sr, rng, rate, decay=0.0015, amp_spread=1.0):
    """Sparse random impulses with tiny decays: fire crackle, splinters, gravel."""
    out = np.zeros(n)
    count = rng.poisson(rate * n / sr)
    if count == 0:
        return out
    starts = rng.integers(0, n, count)
    amps = rng.uniform(0.2, 1.0, count) ** (1.0 + amp_spread)
    amps *= rng.choice([-1.0, 1.0], count)
    length = n_of(decay * 6, sr)
    shape = np.exp(-np.arange(length) / (decay * sr)) * rng.uniform(-1, 1, length)
    for s, a in zip(starts, amps):
        e = min(n, s + length)
        out[s:e] += a * shape[: e - s]
    return out


# --- envelopes ---------------------------------------------------------------------------------


def perc(n, sr, attack=0.002, decay=0.2):
    t = times(n, sr)
    att = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    return att * np.exp(-np.maximum(t - attack, 0.0) / decay)


def adsr(n, sr, a, d, s, r, length):
    """Attack/decay to sustain, held until length seconds, then an exponential-ish release."""
    t = times(n, sr)
    env = np.where(t < a, t / max(a, 1e-6), s + (1 - s) * np.exp(-(t - a) / max(d, 1e-6)))
    level_at_off = s + (1 - s) * np.exp(-max(length - a, 0.0) / max(d, 1e-6))
    if length < a:
        level_at_off = length / max(a, 1e-6)
    rel = level_at_off * np.exp(-(t - length) / max(r, 1e-6) * 4.0)
    return np.where(t < length, env, rel)


def fade(x, sr, fin=0.002, fout=0.01):
    """Raised-cosine ends so no clip starts or stops on a step."""
    y = x.copy()
    a = min(len(y) // 2, n_of(fin, sr))
    b = min(len(y) // 2, n_of(fout, sr))
    if a > 1:
        y[:a] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(a) / a)
    if b > 1:
        y[-b:] *= 0.5 + 0.5 * np.cos(np.pi * (np.arange(b) + 1) / b)
    return y


# --- filters -----------------------------------------------------------------------------------


def biquad(kind, f0, sr, q=0.7071, gain_db=0.0):
    """RBJ cookbook coefficients (b, a); f0 may be an array for per-frame responses."""
    f0 = np.clip(np.asarray(f0, dtype=float), 1.0, 0.49 * sr)
    w0 = 2 * np.pi * f0 / sr
    cw, sw = np.cos(w0), np.sin(w0)
    alpha = sw / (2 * q)
    A = 10 ** (gain_db / 40)
    one = np.ones_like(w0)
    if kind == "lp":
        b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "hp":
        b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "bp":
        b = (alpha, 0 * one, -alpha)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "peak":
        b = (1 + alpha * A, -2 * cw, 1 - alpha * A)
        a = (1 + alpha / A, -2 * cw, 1 - alpha / A)
    elif kind == "lowshelf" or kind == "highshelf":
        sq = 2 * np.sqrt(A) * alpha
        s = 1 if kind == "lowshelf" else -1
        b = (
            A * ((A + 1) - s * (A - 1) * cw + sq),
            s * 2 * A * ((A - 1) - s * (A + 1) * cw),
            A * ((A + 1) - s * (A - 1) * cw - sq),
        )
        a = (
            (A + 1) + s * (A - 1) * cw + sq,
            -s * 2 * ((A - 1) + s * (A + 1) * cw),
            (A + 1) + s * (A - 1) * cw - sq,
        )
    else:
        raise ValueError(kind)
    return np.array(b) * one, np.array(a) * one


def response(b, a, freqs, sr):
    """Complex response at freqs; b, a are (3,) or (3, frames) giving (frames, bins)."""
    z = np.exp(-2j * np.pi * np.asarray(freqs) / sr)
    if np.ndim(b[0]) == 0:
        return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    B = [c[:, None] for c in b]
    Aa = [c[:, None] for c in a]
    return (B[0] + B[1] * z + B[2] * z * z) / (Aa[0] + Aa[1] * z + Aa[2] * z * z)


def filt(x, sr, stages, circular=False):
    """Static filter chain. stages: list of (kind, f0[, q[, gain_db]]); 'lp2'/'hp2' style
    orders are written by repeating a stage. circular=True treats x as one period of a loop."""
    n = len(x)
    m = n if circular else 1 << int(np.ceil(np.log2(n + max(n, 8192))))
    X = np.fft.rfft(x, m)
    freqs = np.fft.rfftfreq(m, 1.0 / sr)
    H = np.ones(len(freqs), dtype=complex)
    for st in stages:
        b, a = biquad(st[0], st[1], sr, *st[2:])
        H *= response(b, a, freqs, sr)
    return np.fft.irfft(X * H, m)[:n]


def lowpass(x, sr, f0, q=0.7071, order=1):
    return filt(x, sr, [("lp", f0, q)] * order)


def highpass(x, sr, f0, q=0.7071, order=1):
    return filt(x, sr, [("hp", f0, q)] * order)


def bandpass(x, sr, f0, q=1.0, order=1):
    return filt(x, sr, [("bp", f0, q)] * order)


def stft_filter(x, sr, gain_fn, frame=1024, hop=256):
    """Time-varying filter: gain_fn(freqs[None, :], frame_times[:, None]) gives magnitudes."""
    n = len(x)
    win = np.sqrt(0.5 - 0.5 * np.cos(2 * np.pi * np.arange(frame) / frame))
    padded = np.concatenate([np.zeros(frame), x, np.zeros(frame)])
    frames = np.lib.stride_tricks.sliding_window_view(padded, frame)[::hop]
    centres = (np.arange(len(frames)) * hop + frame / 2 - frame) / sr
    freqs = np.fft.rfftfreq(frame, 1.0 / sr)
    G = gain_fn(freqs[None, :], centres[:, None])
    Y = np.fft.irfft(np.fft.rfft(frames * win, axis=1) * G, frame, axis=1) * win
    out = np.zeros(len(padded))
    norm = np.zeros(len(padded))
    for i in range(len(frames)):
        out[i * hop : i * hop + frame] += Y[i]
        norm[i * hop : i * hop + frame] += win * win
    out /= np.maximum(norm, 1e-3)
    return out[frame : frame + n]


def sweep(x, sr, kind, f_points, q=0.7071, order=1, log=True, frame=1024):
    """Filter whose cutoff follows the (time, Hz) points."""
    ts = np.array([p[0] for p in f_points])
    fs = np.array([p[1] for p in f_points])

    def gain(freqs, t):
        f0 = np.exp(np.interp(t[:, 0], ts, np.log(fs))) if log else np.interp(t[:, 0], ts, fs)
        b, a = biquad(kind, f0, sr, q)
        return np.abs(response(b, a, freqs[0], sr)) ** order

    return stft_filter(x, sr, gain, frame=frame, hop=frame // 4)


def formants(x, sr, tracks, frame=1024):
    """Resonances whose centre, bandwidth and gain move: tracks is a list of
    (f_points, bandwidth_hz, gain) with f_points a list of (time, Hz)."""

    def gain(freqs, t):
        g = np.zeros((t.shape[0], freqs.shape[1]))
        for pts, bw, amp in tracks:
            ts = np.array([p[0] for p in pts])
            fs = np.array([p[1] for p in pts])
            fc = np.interp(t[:, 0], ts, fs)[:, None]
            g += amp / (1.0 + ((freqs - fc) / (bw / 2.0)) ** 2)
        return g

    return stft_filter(x, sr, gain, frame=frame, hop=frame // 4)


# --- effects and mixing ------------------------------------------------------------------------


def reverb_ir(sr, rt60, rng, predelay=0.012, bright=0.5, early=6):
    """Synthetic room: a few early taps, then noise decaying faster in the highs."""
    n = n_of(rt60 * 1.1 + predelay, sr)
    t = times(n, sr)
    noise = rng.standard_normal(n)
    low = lowpass(noise, sr, 2500.0)
    high = noise - low
    env = np.exp(-6.9 * t / rt60)
    ir = low * env + bright * high * env ** 2.2
    ir[: n_of(predelay, sr)] = 0.0
    for _ in range(early):
        k = n_of(rng.uniform(0.004, 0.045), sr)
        ir[k] += rng.uniform(0.5, 1.0) * rng.choice([-1, 1]) * 6.0
    ir /= np.sqrt(np.sum(ir * ir))
    return ir


def convolve(x, ir, circular=False):
    if circular:
        n = len(x)
        k = np.zeros(n)
        k[: min(n, len(ir))] = ir[:n]
        return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(k), n)
    m = 1 << int(np.ceil(np.log2(len(x) + len(ir))))
    return np.fft.irfft(np.fft.rfft(x, m) * np.fft.rfft(ir, m), m)[: len(x)]


def reverb(x, sr, rng, rt60=0.6, wet=0.2, tail=0.0, bright=0.5):
    """Dry plus wet; tail seconds of room are appended so the decay is not cut."""
    y = np.concatenate([x, np.zeros(n_of(tail, sr))]) if tail > 0 else x
    w = convolve(y, reverb_ir(sr, rt60, rng, bright=bright))
    return y + wet * w


def place(buf, sig, start, gain=1.0, wrap=False):
    """Add sig into buf at sample start; wrap=True folds overhang onto the front (loops)."""
    n = len(buf)
    start = int(start)
    if wrap:
        start %= n
        pos = 0
        while pos < len(sig):
            s = (start + pos) % n
            take = min(len(sig) - pos, n - s)
            buf[s : s + take] += gain * sig[pos : pos + take]
            pos += take
        return buf
    if start >= n:
        return buf
    s0 = max(0, start)
    e = min(n, start + len(sig))
    if e > s0:
        buf[s0:e] += gain * sig[s0 - start : e - start]
    return buf


def at(total, parts, sr):
    """Mix (time_seconds, signal, gain) parts into a clip of total seconds."""
    buf = np.zeros(n_of(total, sr))
    for t, sig, g in parts:
        # Parts are often cut from longer decays; a tiny end fade keeps the cut silent.
        place(buf, fade(sig, sr, fin=0.0, fout=0.004), n_of(t, sr) if t > 0 else 0, g)
    return buf


def saturate(x, drive=1.0):
    return np.tanh(drive * x) / np.tanh(drive)


def peak(x):
    return float(np.max(np.abs(x))) if len(x) else 0.0


def unit(x):
    p = peak(x)
    return x / p if p > 0 else x
