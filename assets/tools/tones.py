#!/usr/bin/env python3
"""Synthesises a short sound effect from a text description, so no audio binary is committed.

Input (JSON): {"rate": 22050, "notes": [{"freq": 660, "to": 880, "ms": 90, "volume": 0.5,
"wave": "sine"}, ...]} - notes play one after another; "to" slides the pitch; "wave" is one of
sine, square, triangle, noise; "gap" (ms) leaves silence after a note. Output: 16-bit mono WAV.
"""
import json
import math
import random
import struct
import sys
import wave


def sample(shape, phase, rng):
    if shape == "square":
        return 1.0 if math.sin(phase) >= 0 else -1.0
    if shape == "triangle":
        return 2.0 / math.pi * math.asin(math.sin(phase))
    if shape == "noise":
        return rng.uniform(-1.0, 1.0)
    return math.sin(phase)


def main():
    src, out = sys.argv[1], sys.argv[2]
    with open(src, encoding="utf-8") as f:
        spec = json.load(f)
    rate = int(spec.get("rate", 22050))
    rng = random.Random(7)
    frames = bytearray()
    for note in spec["notes"]:
        n = max(1, int(rate * note.get("ms", 100) / 1000))
        f0 = float(note.get("freq", 440))
        f1 = float(note.get("to", f0))
        vol = float(note.get("volume", 0.5))
        shape = note.get("wave", "sine")
        fade = max(1, min(n // 4, int(rate * 0.005)))
        phase = 0.0
        for i in range(n):
            freq = f0 + (f1 - f0) * i / n
            phase += 2 * math.pi * freq / rate
            env = min(1.0, i / fade, (n - i) / fade)
            # A gentle decay keeps effects short and soft.
            env *= 1.0 - 0.6 * i / n
            v = sample(shape, phase, rng) * vol * env
            frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000))
        frames += b"\x00\x00" * int(rate * note.get("gap", 0) / 1000)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
