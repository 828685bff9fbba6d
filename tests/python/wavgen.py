"""Generated test recordings: noise with a tone burst shaped like a word at a
random place, or silence, as mono PCM WAV files."""
import os
import wave

import numpy

RATES = (8000, 11025, 22050, 44100, 48000)


def samples(rng, rate, bits, seconds, speech=True):
    """Samples of a recording: uint8 for 8 bits, int16 for 16."""
    n = int(seconds * rate)
    full = 127.0 if bits == 8 else 32767.0
    s = rng.normal(0, full * rng.uniform(0.002, 0.02), n)
    if speech and n > rate // 2:
        length = int(rng.uniform(0.2, min(1.5, seconds * 0.6)) * rate)
        at = int(rng.uniform(0.1, seconds - length / rate - 0.05) * rate)
        t = numpy.arange(length) / rate
        burst = numpy.sin(2 * numpy.pi * rng.uniform(120, 400) * t) * numpy.sin(numpy.pi * t / t[-1])
        s[at:at + length] += full * rng.uniform(0.1, 0.9) * burst
    s += full * rng.uniform(-0.01, 0.01)  # a DC level
    if bits == 8:
        return numpy.clip(numpy.round(s) + 128, 0, 255).astype(numpy.uint8)
    return numpy.clip(numpy.round(s), -32768, 32767).astype(numpy.int16)


def write(path, data, rate, channels=1):
    with open(path, "wb") as f, wave.open(f, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(data.dtype.itemsize)
        w.setframerate(rate)
        w.writeframes(data.astype(data.dtype.newbyteorder("<")).tobytes())


def corpus(folder, count, seed=1, bits=(8, 16)):
    """count files in folder at the given sizes and every rate; their paths."""
    rng = numpy.random.default_rng(seed)
    paths = []
    for i in range(count):
        b = bits[i % len(bits)]
        rate = RATES[(i // len(bits)) % len(RATES)]
        seconds = rng.uniform(0.3, 4.0)
        path = os.path.join(folder, f"f{i:03}-{rate}-{b}.wav")
        write(path, samples(rng, rate, b, seconds, speech=i % 7 != 3), rate)
        paths.append(path)
    return paths
