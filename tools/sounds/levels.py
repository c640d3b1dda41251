"""Loudness measurement, peak limiting and WAV input/output.

The level used to even out the effects is a short-term one: the loudest 200 ms window of the
clip after a rough ear weighting (low cut, high-shelf lift). Shorter clips count as padded with
silence to 200 ms, so a 30 ms click is not pushed as loud as a 1 s rumble; that matches how
the ear integrates short sounds.
"""

import wave

import numpy as np

from . import dsp

WINDOW = 0.2


def dbfs(v):
    return 20.0 * np.log10(max(float(v), 1e-9))


def weighted(x, sr):
    return dsp.filt(x, sr, [("hp", 60.0, 0.5), ("highshelf", 1500.0, 0.7071, 4.0)])


def short_term(x, sr):
    """Loudest WINDOW-long mean-square level of the weighted signal, in dB."""
    w = dsp.n_of(WINDOW, sr)
    y = weighted(x, sr)
    y = np.concatenate([y, np.zeros(max(0, w - len(y)))])
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    ms = (c[w:] - c[:-w]) / w
    return 10.0 * np.log10(max(float(ms.max()), 1e-18))


def rms_db(x):
    return 10.0 * np.log10(max(float(np.mean(x * x)), 1e-18))


def _sliding(a, w, fn, circular):
    if circular:
        p = np.concatenate([a[-w:], a, a[:w]])
    else:
        p = np.pad(a, w, mode="edge")
    v = np.lib.stride_tricks.sliding_window_view(p, 2 * w + 1)
    return fn(v, axis=1)


def limit(x, sr, ceiling, window=0.004, circular=False):
    """Look-ahead peak limiter that can never overshoot: the gain at each sample is the mean of
    gains computed from the peak over a window at least as wide as the averaging, so every
    averaged value is at most ceiling/|x|. circular=True treats x as one loop period."""
    w = max(1, dsp.n_of(window, sr) // 2)
    pk = _sliding(np.abs(x), 2 * w, np.max, circular)
    g = np.minimum(1.0, ceiling / np.maximum(pk, 1e-12))
    g = _sliding(g, w, np.mean, circular)
    return np.clip(x * g, -ceiling, ceiling)


def to_pcm16(x):
    return np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")


def write_wav(path, x, sr):
    pcm = to_pcm16(x)
    with wave.open(str(path), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(sr)
        f.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(str(path), "rb") as f:
        if f.getnchannels() != 1 or f.getsampwidth() != 2:
            raise ValueError("%s: expected 16-bit mono" % path)
        sr = f.getframerate()
        data = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2")
    return data.astype(float) / 32767.0, sr, data


def describe(x, sr, pcm):
    """Figures printed per file: all taken from the written 16-bit data."""
    return {
        "sr": sr,
        "dur": len(x) / sr,
        "peak": dbfs(np.max(np.abs(x))),
        "rms": rms_db(x),
        "st": short_term(x, sr),
        "clipped": int(np.sum(np.abs(pcm.astype(np.int32)) >= 32767)),
        "first": dbfs(abs(x[0])),
        "last": dbfs(abs(x[-1])),
    }


def seam(x, sr):
    """How the end of a loop meets its start. jump: the step from last to first sample in
    units of the 99th percentile of all steps (1.0 = an ordinary loud step); edge_db: level
    of the last half second against the first."""
    steps = np.abs(np.diff(x))
    p99 = float(np.percentile(steps, 99)) + 1e-12
    jump = abs(float(x[0] - x[-1])) / p99
    h = dsp.n_of(0.5, sr)
    edge = rms_db(x[-h:]) - rms_db(x[:h])
    # Largest step anywhere in the loop, for scale.
    return {"jump": jump, "max_step": float(steps.max()) / p99, "edge_db": edge}
