#!/usr/bin/python3
# The texture noise and speck masks written with numpy, for the texture tests to compare with.
#   art_noise_peer.py "noise SIZE CELLS SEED OCTAVES PERSISTENCE" "specks SIZE SEED ABOVE" ...
# writes each field in turn to stdout: little-endian float32 (noise), one byte per pixel (specks).
import sys

import numpy as np


def value_noise(size, cells, seed, octaves=4, persistence=0.5):
    rng = np.random.RandomState(seed & 0x7FFFFFFF)
    out = np.zeros((size, size), np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        n = max(2, cells * 2 ** o)
        grid = rng.rand(n, n).astype(np.float32)
        coord = np.arange(size, dtype=np.float32) * n / size
        fl = np.floor(coord)
        i0 = fl.astype(np.int64) % n
        i1 = (i0 + 1) % n
        f = coord - fl
        f = f * f * (3 - 2 * f)
        fx, fy = f[None, :], f[:, None]
        upper = grid[i0][:, i0] * (1 - fx) + grid[i0][:, i1] * fx
        lower = grid[i1][:, i0] * (1 - fx) + grid[i1][:, i1] * fx
        out += (upper * (1 - fy) + lower * fy) * amp
        total += amp
        amp *= persistence
    return out / total


for spec in sys.argv[1:]:
    kind, *args = spec.split()
    if kind == "noise":
        size, cells, seed, octaves = (int(v) for v in args[:4])
        field = value_noise(size, cells, seed, octaves, float(args[4]))
        assert field.dtype == np.float32
        sys.stdout.buffer.write(field.astype("<f4").tobytes())
    else:
        size, seed = int(args[0]), int(args[1])
        mask = np.random.RandomState(seed).rand(size, size) > float(args[2])
        sys.stdout.buffer.write(mask.astype(np.uint8).tobytes())
