#!/usr/bin/python3
# The holiday sounds and weather textures written with numpy, for the effects tests to compare
# with: prints "name crc32" for the 16-bit mono samples of each sound at the rate given, and for
# the RGBA bytes of each texture.
#   fx_peer.py RATE
import sys
import zlib

import numpy as np


def env(n, attack, release, sr):
    e = np.ones(n)
    a = max(1, int(attack * sr))
    r = max(1, int(release * sr))
    e[:a] = np.linspace(0.0, 1.0, a)
    e[n - r:] *= np.linspace(1.0, 0.0, r)
    return e


def vowel(f0, formants, sr, breath=0.0, seed=0):
    n = len(f0)
    phase = np.cumsum(f0) / sr
    out = np.zeros(n)
    k = 1
    while k * f0.min() < 5200:
        fk = k * f0
        amp = np.zeros(n)
        for F, bw, a in formants:
            amp += a * np.exp(-((fk - F) / bw) ** 2)
        amp += 0.02 / k
        out += amp * np.sin(2 * np.pi * k * phase)
        k += 1
    if breath:
        p = np.abs(out).max() or 1.0
        out += np.random.RandomState(seed).randn(n) * breath * p
    return out


def samples(mono, peak=0.8):
    m = np.asarray(mono, dtype=np.float64)
    top = float(np.abs(m).max()) or 1.0
    return ((m / top) * peak * 32767).astype(np.int16)


NOTE = {"C": 523.25, "D": 587.33, "E": 659.25, "F": 698.46, "G": 783.99}
PHRASES = [
    [("E", 1), ("E", 1), ("E", 2), ("E", 1), ("E", 1), ("E", 2), ("E", 1), ("G", 1), ("C", 1.5), ("D", 0.5), ("E", 4)],
    [("F", 1), ("F", 1), ("F", 1.5), ("F", 0.5), ("F", 1), ("E", 1), ("E", 1), ("E", 0.5), ("E", 0.5), ("E", 1),
     ("D", 1), ("D", 1), ("E", 1), ("D", 2), ("G", 2)],
]


def jingle(which, sr):
    beat = 0.31
    notes = PHRASES[which % len(PHRASES)]
    total = sum(d for _, d in notes) * beat + 0.8
    n = int(total * sr)
    out = np.zeros(n)
    t = 0.0
    for name, d in notes:
        f = NOTE[name]
        L = int((d * beat + 0.6) * sr)
        i0 = int(t * sr)
        L = min(L, n - i0)
        tt = np.arange(L) / sr
        tone = np.zeros(L)
        for mult, amp, dec in ((1.0, 1.0, 3.5), (2.0, 0.5, 5.0), (3.01, 0.3, 7.0), (4.2, 0.22, 9.0), (5.43, 0.15, 12.0)):
            tone += amp * np.sin(2 * np.pi * f * mult * tt) * np.exp(-tt * dec)
        tone *= np.minimum(1.0, tt * 600)
        out[i0:i0 + L] += tone * 0.55
        t += d * beat
    rng = np.random.RandomState(5 + which)
    for k in range(int(total / (beat / 2))):
        i0 = int(k * beat / 2 * sr + rng.randint(0, 600))
        L = min(int(0.16 * sr), n - i0)
        if L <= 0:
            break
        tt = np.arange(L) / sr
        burst = np.diff(rng.randn(L), prepend=0.0)
        ring = sum(np.sin(2 * np.pi * fr * tt + 6 * rng.rand()) for fr in (2900, 3700, 4600, 5300))
        w = 1.0 if k % 2 == 0 else 0.55
        out[i0:i0 + L] += (burst * 0.35 + ring * 0.12) * np.exp(-tt * 38) * w * 0.4
    return samples(out * env(n, 0.01, 0.4, sr))


def norm(v):
    return v / (np.abs(v).max() or 1.0)


def hohoho(sr):
    parts = []
    for i, base in enumerate((118.0, 110.0, 99.0)):
        L = int(0.42 * sr)
        tt = np.arange(L) / sr
        f0 = base * (1 + 0.1 * np.exp(-12 * tt)) * (1 - 0.12 * tt / 0.42) * (1 + 0.012 * np.sin(2 * np.pi * 5.5 * tt))
        v = vowel(f0, [(480, 160, 1.0), (830, 200, 0.55), (2400, 400, 0.12)], sr, 0.0)
        puff = np.random.RandomState(i).randn(L) * np.exp(-45 * tt) * 0.12 * (np.abs(v).max() or 1.0)
        v = (v + puff) * env(L, 0.035, 0.12, sr) * (1 - 0.18 * np.exp(-((tt - 0.12) / 0.05) ** 2))
        parts.append(norm(v) * (1 - 0.1 * i))
        parts.append(np.zeros(int(0.1 * sr)))
    return samples(np.concatenate(parts), 0.85)


def cackle(sr):
    parts = []
    L = int(0.55 * sr)
    tt = np.arange(L) / sr
    f0 = 330 + 520 * (tt / 0.55) ** 1.4 + 18 * np.sin(2 * np.pi * 9 * tt)
    v = vowel(f0, [(330, 120, 1.0), (2300, 300, 0.7), (3000, 300, 0.3)], sr, 0.03)
    parts += [norm(v) * env(L, 0.05, 0.08, sr), np.zeros(int(0.05 * sr))]
    for k in range(7):
        L = int(0.15 * sr)
        tt = np.arange(L) / sr
        base = 640 - 22 * k + (60 if k % 2 else 0)
        f0 = base * (1 - 0.2 * tt / 0.15) + 14 * np.sin(2 * np.pi * 30 * tt)
        v = vowel(f0, [(560, 150, 1.0), (1800, 300, 0.6), (2600, 300, 0.3)], sr, 0.18, k)
        parts += [norm(v) * env(L, 0.012, 0.05, sr) * (0.95 - 0.04 * k), np.zeros(int(0.075 * sr))]
    L = int(0.9 * sr)
    tt = np.arange(L) / sr
    f0 = 720 * np.exp(-0.9 * tt) + 20 * np.sin(2 * np.pi * 11 * tt)
    v = vowel(f0, [(700, 160, 1.0), (1700, 300, 0.5), (2500, 300, 0.2)], sr, 0.05)
    parts.append(norm(v) * env(L, 0.04, 0.35, sr) * 0.9)
    return samples(np.concatenate(parts), 0.85)


def snow_texture(size, seed):
    rng = np.random.RandomState(seed)
    img = np.zeros((size, size, 4), np.uint8)
    ys, xs = np.mgrid[0:size, 0:size]
    a = np.zeros((size, size))
    for _ in range(170):
        cx, cy = rng.randint(0, size), rng.randint(0, size)
        rr = rng.uniform(1.4, 3.6)
        dx = np.minimum(np.abs(xs - cx), size - np.abs(xs - cx))
        dy = np.minimum(np.abs(ys - cy), size - np.abs(ys - cy))
        a = np.maximum(a, np.clip(1 - np.sqrt(dx * dx + dy * dy) / rr, 0, 1))
    img[..., :3] = 255
    img[..., 3] = (a * 230).astype(np.uint8)
    return img


def main():
    sr = int(sys.argv[1])
    for name, s in (("jingle0", jingle(0, sr)), ("jingle1", jingle(1, sr)), ("jingle2", jingle(2, sr)),
                    ("ho", hohoho(sr)), ("cackle", cackle(sr))):
        print(name, zlib.crc32(s.astype("<i2").tobytes()), len(s))
    print("snow", zlib.crc32(snow_texture(256, 3).tobytes()))


main()
