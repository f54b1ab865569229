#!/usr/bin/env python3
"""Looks at what the window check captured: X window dumps (xwd, TrueColor)
and the program's own screenshots (8-bit indexed PNG).

    window_pixels.py png DUMP OUT           the dump as an RGB PNG, for a person
    window_pixels.py match DUMP SHOT X,Y,W,H
                                            exit 0 when the dump shows SHOT in the
                                            rectangle, scaled nearest (dump pixel
                                            x, y the colour of SHOT's pixel
                                            (x - X) * 640 / W, (y - Y) * 400 / H),
                                            and black everywhere else
    window_pixels.py index SHOT X,Y ...     colour numbers of SHOT's pixels
    window_pixels.py differ A B X0,Y0,X1,Y1 exit 0 when the two shots differ
                                            somewhere in the rectangle
    window_pixels.py photo OUT W H          writes an RGB PNG of W x H, colour
                                            bands and a gradient, as a photo
                                            from a desktop stands in
"""
import array
import struct
import sys
import zlib


class Dump:
    """An xwd file of 24 or 32 bits a pixel."""

    def __init__(self, path):
        data = open(path, "rb").read()
        f = struct.unpack(">25I", data[:100])
        if f[1] != 7:
            raise SystemExit(f"{path}: not an xwd version 7 dump")
        self.width, self.height = f[4], f[5]
        bits, self.stride = f[11], f[12]
        if bits not in (24, 32):
            raise SystemExit(f"{path}: {bits} bits a pixel is not handled")
        self.step = bits // 8
        self.order = "little" if f[7] == 0 else "big"
        self.masks = (f[14], f[15], f[16])
        self.data = data
        self.start = f[0] + f[19] * 12

    def values(self, y):
        """The row's pixel values, colour bits only, as an array."""
        at = self.start + y * self.stride
        raw = self.data[at:at + self.width * self.step]
        bits = self.masks[0] | self.masks[1] | self.masks[2]
        if self.step != 4:
            return array.array("I", (int.from_bytes(raw[i:i + 3], self.order) & bits
                                     for i in range(0, len(raw), 3)))
        out = array.array("I", raw)
        if (sys.byteorder == "little") != (self.order == "little"):
            out.byteswap()
        return array.array("I", (v & bits for v in out))

    def value(self, rgb):
        """The pixel value of a colour."""
        v = 0
        for c, m in zip(rgb, self.masks):
            shift = (m & -m).bit_length() - 1
            v |= (c * (m >> shift) // 255) << shift
        return v

    def row(self, y):
        """The row as (r, g, b) tuples."""
        at = self.start + y * self.stride
        out = []
        for x in range(self.width):
            v = int.from_bytes(self.data[at + x * self.step:at + (x + 1) * self.step], self.order)
            out.append(tuple(channel(v, m) for m in self.masks))
        return out


def channel(value, mask):
    shift = (mask & -mask).bit_length() - 1
    return ((value & mask) >> shift) * 255 // (mask >> shift)


class Shot:
    """An 8-bit indexed PNG: indices row by row and the palette."""

    def __init__(self, path):
        data = open(path, "rb").read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise SystemExit(f"{path}: not a PNG")
        at, idat, self.palette = 8, b"", []
        while at < len(data):
            size, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + size]
            at += 12 + size
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", body[:10])
                if depth != 8 or colour != 3:
                    raise SystemExit(f"{path}: not 8-bit indexed")
            elif kind == b"PLTE":
                self.palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
            elif kind == b"IDAT":
                idat += body
        self.rows = unfilter(zlib.decompress(idat), self.width, self.height)

    def colour(self, x, y):
        return self.palette[self.rows[y][x]]


def unfilter(raw, width, height):
    rows, prev, at = [], bytearray(width), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width])
        at += 1 + width
        for i in range(width):
            left = line[i - 1] if i else 0
            up, corner = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return rows


class Photo:
    """Bands of colour across, a gradient down: what a wide picture shows."""

    def __init__(self, width, height):
        self.width, self.height = width, height

    def row(self, y):
        shade = 255 * y // max(self.height - 1, 1)
        return [((x * 7 // self.width) * 40 % 256, shade, 255 - (x * 255 // self.width))
                for x in range(self.width)]


def write_png(path, dump):
    raw = bytearray()
    for y in range(dump.height):
        raw.append(0)
        for rgb in dump.row(y):
            raw.extend(rgb)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", dump.width, dump.height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        out.write(chunk(b"IEND", b""))


def match(dump, shot, rect):
    rx, ry, rw, rh = rect
    if rx < 0 or ry < 0 or rx + rw > dump.width or ry + rh > dump.height:
        print(f"dump is {dump.width} x {dump.height}, too small for the picture at {rect}")
        return 1
    colours = [dump.value(rgb) for rgb in shot.palette]
    black = dump.value((0, 0, 0))
    columns = [x * shot.width // rw for x in range(rw)]
    expected = {}
    for y in range(dump.height):
        inside = ry <= y < ry + rh
        source = (y - ry) * shot.height // rh if inside else -1
        if source not in expected:
            row = [black] * dump.width
            if inside:
                indices = shot.rows[source]
                row[rx:rx + rw] = [colours[indices[c]] for c in columns]
            expected[source] = array.array("I", row)
        got = dump.values(y)
        if got != expected[source]:
            x = next(i for i in range(dump.width) if got[i] != expected[source][i])
            rgb = dump.row(y)[x]
            if inside and rx <= x < rx + rw:
                want = shot.colour(columns[x - rx], source)
                print(f"window pixel {x},{y} is {rgb}, the page has {want} at "
                      f"{columns[x - rx]},{source}")
            else:
                print(f"window pixel {x},{y} is {rgb}, outside the picture at {rect}: black")
            return 1
    return 0


def differ(a, b, rect):
    x0, y0, x1, y1 = rect
    return 0 if any(a.rows[y][x] != b.rows[y][x]
                    for y in range(y0, y1) for x in range(x0, x1)) else 1


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    verb, args = argv[1], argv[2:]
    if verb == "png":
        write_png(args[1], Dump(args[0]))
        return 0
    if verb == "match":
        return match(Dump(args[0]), Shot(args[1]), [int(v) for v in args[2].split(",")])
    if verb == "index":
        shot = Shot(args[0])
        for point in args[1:]:
            x, y = (int(v) for v in point.split(","))
            print(shot.rows[y][x])
        return 0
    if verb == "photo":
        write_png(args[0], Photo(int(args[1]), int(args[2])))
        return 0
    if verb == "differ":
        return differ(Shot(args[0]), Shot(args[1]), [int(v) for v in args[2].split(",")])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
