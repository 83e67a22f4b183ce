# The timing rule of the peer runners: one warm-up call, then the best of a few runs.
import time


def best(f, runs=5):
    f()
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)
