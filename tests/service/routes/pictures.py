"""Pictures of any size for the picture tests: GET /pictures/blank.png?w=W&h=H
answers a blank PNG of W x H pixels at one bit a pixel, so that 20000 x 20000
pixels (1.6 GB once decoded to RGBA) come as about 50 KB. Made on request and
kept for the service's life."""

import struct
import threading
import zlib
from urllib.parse import parse_qs, urlsplit

BLANK_PATH = "/pictures/blank.png"
_lock = threading.Lock()
_made = {}


def chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def blank_png(width, height):
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    row = b"\0" * ((width + 7) // 8 + 1)
    deflate = zlib.compressobj(9)
    rows = b"".join(deflate.compress(row) for _ in range(height)) + deflate.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", rows) +
            chunk(b"IEND", b""))


def blank(request, state):
    values = parse_qs(urlsplit(request.path).query)
    try:
        width = int(values.get("w", ["1"])[0])
        height = int(values.get("h", ["1"])[0])
    except ValueError:
        return 400, {"Content-Type": "text/plain"}, b"w and h are numbers"
    if not (0 < width <= 100000 and 0 < height <= 100000):
        return 400, {"Content-Type": "text/plain"}, b"w and h from 1 to 100000"
    with _lock:
        if (width, height) not in _made:
            _made[(width, height)] = blank_png(width, height)
        body = _made[(width, height)]
    return 200, {"Content-Type": "image/png"}, body


ROUTES = {
    ("GET", BLANK_PATH): blank,
}
