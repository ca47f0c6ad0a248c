#!/usr/bin/env python3
"""Draws the pictures of the shared windows' skins (skin/MirelDesk/...).

Run from the repository root: python3 desk/ui/pictures/make_pictures.py
The pictures are committed; run again only to change them. Plain Python: a
small supersampling rasteriser, a PNG writer and a GIF writer.
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join("skin", "MirelDesk")
SS = 4  # samples per pixel side


def rgba(hex_colour, alpha=255):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(background) for _ in range(w * h)]

    def fill(self, inside, colour):
        """Paints colour over the points where inside(x, y) holds."""
        r, g, b, a = colour
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                cover = hits / (SS * SS) * a / 255.0
                p = self.px[y * self.w + x]
                da = p[3] / 255.0
                oa = cover + da * (1 - cover)
                if oa <= 0:
                    continue
                for i, c in enumerate((r, g, b)):
                    p[i] = round((c * cover + p[i] * da * (1 - cover)) / oa)
                p[3] = round(oa * 255)

    def png(self, path, root=None):
        raw = b"".join(
            b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
            for y in range(self.h))

        def chunk(kind, data):
            c = kind + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

        data = (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        write(path, data, root)


def write(path, data, root=None):
    full = os.path.join(root or OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
    print("wrote", full)


# ---- shapes ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        px, py = ax + t * vx - x, ay + t * vy - y
        return px * px + py * py <= (width / 2) ** 2
    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def both(f, g):
    return lambda x, y: f(x, y) or g(x, y)


def minus(f, g):
    return lambda x, y: f(x, y) and not g(x, y)


# ---- pictures ----

BLUE = "#2D7DD2"
ORANGE = "#F2A33A"
TIP_BACK = "#FFF6E9"
TIP_LINE = "#EFA34A"


def close_sprite():
    c = Canvas(108, 36)
    for i, back in enumerate((None, "#E5484D", "#C4363B")):
        ox = i * 36
        if back:
            c.fill(lambda x, y, ox=ox: ox <= x < ox + 36, rgba(back))
        cross = both(segment(ox + 13, 13, ox + 23, 23, 1.8), segment(ox + 23, 13, ox + 13, 23, 1.8))
        c.fill(cross, rgba("#FFFFFF"))
    c.png("common/close.png")


def icon(path, colour, mark):
    c = Canvas(33, 32)
    c.fill(circle(16.5, 16, 14.5), rgba(colour))
    if mark == "i":
        c.fill(circle(16.5, 9.5, 2.1), rgba("#FFFFFF"))
        c.fill(round_rect(14.8, 13, 18.2, 24.5, 1.2), rgba("#FFFFFF"))
    elif mark == "v":
        c.fill(both(segment(9.5, 16.5, 14.5, 21.5, 3.2), segment(14.5, 21.5, 23.5, 11, 3.2)),
               rgba("#FFFFFF"))
    else:
        c.fill(round_rect(14.8, 7, 18.2, 19.5, 1.5), rgba("#FFFFFF"))
        c.fill(circle(16.5, 23.5, 2.1), rgba("#FFFFFF"))
    c.png(path)


def tooltip():
    balloon = Canvas(40, 26)
    balloon.fill(round_rect(0, 0, 40, 26, 4), rgba(TIP_LINE))
    balloon.fill(round_rect(1, 1, 39, 25, 3), rgba(TIP_BACK))
    balloon.png("tooltip/balloon.png")
    arrow = Canvas(18, 10)
    arrow.fill(triangle((2, -1), (16, -1), (9, 9)), rgba(TIP_LINE))
    arrow.fill(triangle((4, -1), (14, -1), (9, 7.2)), rgba(TIP_BACK))
    arrow.png("tooltip/arrow.png")


def message_sprite():
    """The message centre's time line: a dot, and the pointer of a notice's bubble."""
    c = Canvas(37, 15)
    c.fill(circle(7.5, 7.5, 7), rgba(BLUE))
    c.fill(circle(7.5, 7.5, 3), rgba("#FFFFFF"))
    c.fill(triangle((23, 7.5), (37.5, 0.5), (37.5, 14.5)), rgba("#FFFFFF"))
    c.png("Message/dilogSprite.png")


def about_logo():
    """The About window's picture: an open book on the product's blue."""
    c = Canvas(64, 64)
    c.fill(round_rect(0, 0, 64, 64, 12), rgba(BLUE))
    page = rgba("#FFFFFF")
    c.fill(both(triangle((14, 20), (31, 24), (31, 48)), triangle((14, 20), (14, 44), (31, 48))), page)
    c.fill(both(triangle((50, 20), (33, 24), (33, 48)), triangle((50, 20), (50, 44), (33, 48))), page)
    c.png("about/logo.png")


def gif(path, frames, delay_cs, palette):
    """frames: lists of palette indices, row-major; palette: 256 (r, g, b)."""
    w = h = int(math.sqrt(len(frames[0])))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        out += b"\x21\xF9\x04\x04" + struct.pack("<H", delay_cs) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        out += b"\x08"
        data = lzw(pixels, 8)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out += bytes((len(block),)) + block
        out += b"\x00"
    out += b"\x3B"
    write(path, bytes(out))


def lzw(pixels, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size = min_size + 1
    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    run = (pixels[0],)
    for p in pixels[1:]:
        longer = run + (p,)
        if longer in table:
            run = longer
            continue
        emit(table[run])
        if nxt < 4096:
            table[longer] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            nxt, size = end + 1, min_size + 1
        run = (p,)
    emit(table[run])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def loading():
    """A ring of twelve dots, one bright dot going round, on the overlay's colour."""
    back = rgba("#1F2D3D")
    dot = rgba("#FFFFFF")
    levels = 64
    palette = [tuple(round(back[i] + (dot[i] - back[i]) * k / (levels - 1)) for i in range(3))
               for k in range(levels)] + [(0, 0, 0)] * (256 - levels)
    frames = []
    for f in range(12):
        c = Canvas(48, 48, background=back)
        for d in range(12):
            age = (f - d) % 12
            strength = max(0.18, 1.0 - age / 8.0)
            angle = d * math.pi / 6 - math.pi / 2
            cx, cy = 24 + 16 * math.cos(angle), 24 + 16 * math.sin(angle)
            c.fill(circle(cx, cy, 3.4), (255, 255, 255, round(255 * strength)))
        idx = []
        for p in c.px:
            k = (p[0] - back[0]) / max(1, dot[0] - back[0])
            idx.append(max(0, min(levels - 1, round(k * (levels - 1)))))
        frames.append(idx)
    gif("disable/loading.gif", frames, 8, palette)


def document_icon(path, colour, label):
    """A download row's file icon: a page with a folded corner and a coloured band."""
    c = Canvas(40, 40)
    page = minus(round_rect(7, 2, 33, 38, 2.5), triangle((25, 1), (34, 1), (34, 10)))
    c.fill(page, rgba("#C9D3DF"))
    c.fill(minus(round_rect(8.2, 3.2, 31.8, 36.8, 1.8), triangle((24.5, 2), (33, 2), (33, 10.5))),
           rgba("#FFFFFF"))
    c.fill(triangle((25, 2), (25, 10), (33, 10)), rgba("#C9D3DF"))
    c.fill(round_rect(4, 20, 36, 32, 2), rgba(colour))
    for i, stroke in enumerate(label):
        c.fill(stroke, rgba("#FFFFFF"))
    for y in (8.5, 13.5):
        c.fill(round_rect(12, y, 22, y + 1.6, 0.8), rgba("#C9D3DF"))
    c.png(path)


def download_pictures():
    """The download manager's file icons and the fill of its progress bars."""
    w = [segment(9, 23, 11, 29, 1.5), segment(11, 29, 13, 25, 1.5),
         segment(13, 25, 15, 29, 1.5), segment(15, 29, 17, 23, 1.5)]
    p = [segment(10, 23, 10, 29, 1.5), round_rect(9.5, 22.5, 14.5, 26.5, 1.8)]
    m = [segment(9, 29, 9, 23, 1.5), segment(9, 23, 12, 27, 1.5),
         segment(12, 27, 15, 23, 1.5), segment(15, 23, 15, 29, 1.5)]
    document_icon("download/word.png", "#2B6CC4", w)
    document_icon("download/pdf.png", "#D94A3D", [minus(p[1], round_rect(11, 23.8, 13.2, 25.2, 0.6)), p[0]])
    document_icon("download/mr.png", BLUE, m)
    document_icon("download/file.png", "#8A96A8", [])
    bar = Canvas(8, 10)
    bar.fill(lambda x, y: y < 5, rgba("#4A92E0"))
    bar.fill(lambda x, y: y >= 5, rgba(BLUE))
    bar.png("itemback.png")


def upload_pictures():
    """The upload prompts' sprite: the "already added" mark (two stacked
    pages) at 1,73-32,102, where the duplicate prompt takes it from."""
    c = Canvas(34, 104)
    oy = 73
    c.fill(round_rect(10, oy + 1, 31, oy + 22, 2.5), rgba("#B4C3D6"))
    c.fill(round_rect(11.4, oy + 2.4, 29.6, oy + 20.6, 1.6), rgba("#FFFFFF"))
    c.fill(round_rect(2, oy + 7, 23, oy + 28, 2.5), rgba(ORANGE))
    c.fill(both(segment(7, oy + 17.5, 11, oy + 21.5, 2.6), segment(11, oy + 21.5, 18, oy + 13, 2.6)),
           rgba("#FFFFFF"))
    c.png("upload/uploadcontrol.png")


def gallery_check():
    """The gallery's check box (not part of the product's skins)."""
    c = Canvas(32, 16)
    for i in range(2):
        ox = i * 16
        c.fill(round_rect(ox + 1, 1, ox + 15, 15, 3), rgba("#409EFF" if i else "#B8C2CF"))
        c.fill(round_rect(ox + 2.2, 2.2, ox + 13.8, 13.8, 2), rgba("#409EFF" if i else "#FFFFFF"))
        if i:
            c.fill(both(segment(ox + 4.5, 8.2, ox + 7, 10.8, 1.8), segment(ox + 7, 10.8, ox + 11.8, 5.2, 1.8)),
                   rgba("#FFFFFF"))
    c.png("check.png", os.path.join("desk", "app", "windows", "gallery"))


def main():
    if not os.path.isdir(OUT):
        sys.exit("run from the repository root")
    close_sprite()
    icon("prompt/info.png", BLUE, "i")
    icon("upload/warring.png", ORANGE, "!")
    icon("prompt/ok.png", "#3BA55C", "v")
    message_sprite()
    about_logo()
    tooltip()
    loading()
    download_pictures()
    upload_pictures()
    gallery_check()


if __name__ == "__main__":
    main()
