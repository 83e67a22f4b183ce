# The timing rule of the peer runners (one warm-up call, then the best of a few runs) and the
# page reader they share.
import time


def best(f, runs=5):
    f()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)


def read_ppm(path):
    """The binary PPM (P6, 8-bit) make_pages.py writes, as an h x w x 3 array."""
    import numpy as np

    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4][: w * h * 3], np.uint8).reshape(h, w, 3)
