#!/usr/bin/python3
"""Wall time of vokdll.analyse over 16 generated 30-s 16-bit 48 kHz files on
four threads against one thread (the module releases the GIL while it
analyses). Prints the ratio four / one (median of three runs each) and checks
that both give the same results.
    PYTHONPATH=<build>/python bench/python-threads.py WORK_FOLDER"""
import os
import statistics
import sys
import time
import wave
from concurrent.futures import ThreadPoolExecutor

import numpy

import vokdll


def write_files(folder, count):
    os.makedirs(folder, exist_ok=True)
    rng = numpy.random.default_rng(7)
    paths = []
    for i in range(count):
        rate, n = 48000, 30 * 48000
        s = rng.normal(0, 200, n)
        a, b = int(rng.uniform(1, 10) * rate), int(rng.uniform(12, 25) * rate)
        t = numpy.arange(b - a) / rate
        s[a:b] += 8000 * numpy.sin(2 * numpy.pi * 220 * t) * numpy.sin(numpy.pi * t / t[-1])
        path = os.path.join(folder, f"t{i:02}.wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(s.astype("<i2").tobytes())
        paths.append(path)
    return paths


def run(paths, threads):
    start = time.perf_counter()
    with ThreadPoolExecutor(threads) as pool:
        results = list(pool.map(vokdll.analyse, paths))
    return time.perf_counter() - start, results


def main():
    paths = write_files(sys.argv[1], 16)
    one, four = [], []
    for _ in range(3):
        t1, r1 = run(paths, 1)
        t4, r4 = run(paths, 4)
        if r1 != r4:
            sys.exit("four threads gave other results than one")
        one.append(t1)
        four.append(t4)
    print(f"{statistics.median(four) / statistics.median(one):.2f}")


if __name__ == "__main__":
    main()
