#!/usr/bin/env python3
"""Renders the three short alert sounds of the counter (new order, online order, table call)
into resources/sounds as MP3, the format every platform's media backend plays. The tones are
synthesised here (decaying sine partials), so the files carry no third-party recording.

Needs only the LAME shared library (libmp3lame0 on Debian); run it again to remake the files.
"""

import ctypes
import ctypes.util
import math
import os
import sys

RATE = 44100


def tone(partials, seconds, attack=0.004):
    """partials: (start s, frequency Hz, amplitude, decay per second)."""
    n = int(RATE * seconds)
    out = [0.0] * n
    for start, freq, amp, decay in partials:
        first = int(start * RATE)
        for i in range(first, n):
            t = (i - first) / RATE
            env = min(1.0, t / attack) * math.exp(-decay * t)
            out[i] += amp * env * math.sin(2 * math.pi * freq * t)
    # A short fade at the end keeps the last sample from clicking.
    fade = int(0.03 * RATE)
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    peak = max(abs(v) for v in out) or 1.0
    return [int(32767 * 0.85 * v / peak) for v in out]


SOUNDS = {
    # A struck bell: an inharmonic set of partials, rung twice.
    "bell.mp3": tone([(s, f * k, a, d) for s in (0.0, 0.45)
                      for f in (880.0,)
                      for k, a, d in ((1.0, 1.0, 3.0), (2.0, 0.5, 4.5), (2.76, 0.35, 6.0), (5.4, 0.15, 9.0))],
                     1.4),
    # One bright ding.
    "ding.mp3": tone([(0.0, 1318.5, 1.0, 5.0), (0.0, 2637.0, 0.3, 8.0)], 0.8),
    # A rising two-note chime.
    "chime.mp3": tone([(0.0, 1046.5, 1.0, 4.0), (0.0, 2093.0, 0.25, 7.0),
                       (0.22, 1568.0, 1.0, 3.5), (0.22, 3136.0, 0.25, 7.0)], 1.1),
}


def encode(samples, lame):
    gf = lame.lame_init()
    lame.lame_set_in_samplerate(gf, RATE)
    lame.lame_set_num_channels(gf, 1)
    lame.lame_set_mode(gf, 3)  # mono
    lame.lame_set_brate(gf, 96)
    lame.lame_set_quality(gf, 2)
    if lame.lame_init_params(gf) < 0:
        raise RuntimeError("lame_init_params failed")
    pcm = (ctypes.c_short * len(samples))(*samples)
    size = int(1.25 * len(samples) + 7200)
    buf = (ctypes.c_ubyte * size)()
    n = lame.lame_encode_buffer(gf, pcm, pcm, len(samples), buf, size)
    if n < 0:
        raise RuntimeError("lame_encode_buffer failed: %d" % n)
    data = bytes(buf[:n])
    n = lame.lame_encode_flush(gf, buf, size)
    data += bytes(buf[:n])
    lame.lame_close(gf)
    return data


def main():
    name = ctypes.util.find_library("mp3lame") or "libmp3lame.so.0"
    lame = ctypes.CDLL(name)
    lame.lame_init.restype = ctypes.c_void_p
    for f in ("lame_set_in_samplerate", "lame_set_num_channels", "lame_set_mode", "lame_set_brate",
              "lame_set_quality", "lame_init_params", "lame_close"):
        getattr(lame, f).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if f.startswith("lame_set") else [])
    lame.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short),
                                        ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    lame.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    for file, samples in SOUNDS.items():
        with open(os.path.join(out, file), "wb") as f:
            f.write(encode(samples, lame))
    return 0


if __name__ == "__main__":
    sys.exit(main())
