#!/usr/bin/env python3
"""Compares screenshots pixel by pixel: two PNG files, or every PNG of one folder with the file of
the same name in another. Prints, per picture, how many pixels differ and the rectangle they lie
in; exits with 1 when any picture differs (or is missing, or has another size).

    bench/screenshots/same_pixels.py BEFORE AFTER

Reads the 8-bit PNGs the client writes (grey, RGB or RGBA, with or without a palette; not
interlaced) with the standard library alone.
"""

import os
import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows): each row a bytes object of RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, palette, trns = 8, [], None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if depth != 8 or interlace:
        raise ValueError(f"{path}: only 8-bit PNGs without interlacing are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(b"".join(idat))
    stride = w * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(_to_rgba(line, colour, palette, trns)))
    return w, h, rows


def _to_rgba(line, colour, palette, trns):
    if colour == 6:
        return line
    out = bytearray()
    if colour == 2:
        for x in range(0, len(line), 3):
            out += line[x:x + 3] + b"\xff"
    elif colour == 0:
        for v in line:
            out += bytes((v, v, v, 255))
    elif colour == 4:
        for x in range(0, len(line), 2):
            out += bytes((line[x], line[x], line[x], line[x + 1]))
    else:
        for v in line:
            alpha = trns[v] if trns and v < len(trns) else 255
            out += palette[v] + bytes((alpha,))
    return out


def compare(a, b):
    """Differing pixels and their bounding rectangle, or a text saying why they cannot be compared."""
    wa, ha, ra = read_png(a)
    wb, hb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        return None, f"sizes differ: {wa} x {ha} and {wb} x {hb}"
    count, box = 0, None
    for y in range(ha):
        if ra[y] == rb[y]:
            continue
        for x in range(wa):
            if ra[y][4 * x:4 * x + 4] != rb[y][4 * x:4 * x + 4]:
                count += 1
                box = (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)) if box \
                    else (x, y, x, y)
    return count, box


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    a, b = sys.argv[1], sys.argv[2]
    if os.path.isdir(a):
        pairs = [(os.path.join(a, n), os.path.join(b, n)) for n in sorted(os.listdir(a))
                 if n.endswith(".png")]
    else:
        pairs = [(a, b)]
    differ = False
    for x, y in pairs:
        name = os.path.basename(x)
        if not os.path.exists(y):
            print(f"{name}: missing in {os.path.dirname(y) or '.'}")
            differ = True
            continue
        count, box = compare(x, y)
        if count is None:
            print(f"{name}: {box}")
            differ = True
        elif count:
            print(f"{name}: {count} pixels differ, within x {box[0]}..{box[2]}, y {box[1]}..{box[3]}")
            differ = True
        else:
            print(f"{name}: the same pixels")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
