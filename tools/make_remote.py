#!/usr/bin/env python3
"""Writes the bundled copy of the configuration host under data/remote/ads2018/: the eight
category feeds, their menu-ad and more-games pictures, and the more-games and exit pages.

The common file (allcomman.xml) is written by hand; this script leaves it alone.

Pictures are drawn here and written as PNG (zlib, standard library) or JPEG (through
ImageMagick's convert, from tools/deps.sh). Run from the project root:

    python3 tools/make_remote.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "remote", "ads2018")
THIS_GAME = "com.sniperstrike.city"
STORE = "https://play.google.com/store/apps/details?id="

# The maker's catalogue: package, title, category, emblem, two colours, and how each picture is
# stored (menu ads alternate PNG and JPEG so both decoders are exercised by the bundled feed).
GAMES = [
    ("com.sniperstrike.city", "CITY SNIPER STRIKE", "Action", "scope", (32, 44, 60), (214, 60, 40)),
    ("com.sniperstrike.desert", "DESERT SNIPER", "Action", "scope", (196, 140, 70), (90, 50, 20)),
    ("com.sniperstrike.commando", "COMMANDO STRIKE", "Action", "star", (50, 70, 40), (230, 200, 60)),
    ("com.sniperstrike.streetracer", "STREET RACER RUSH", "Racing", "car", (30, 30, 80), (250, 90, 30)),
    ("com.sniperstrike.driftking", "DRIFT KING", "Racing", "car", (90, 20, 30), (250, 220, 220)),
    ("com.sniperstrike.truckdriver", "TRUCK DRIVER PRO", "Driving", "truck", (60, 110, 150), (240, 240, 240)),
    ("com.sniperstrike.busparking", "BUS PARKING 3D", "Driving", "truck", (230, 170, 30), (40, 40, 40)),
    ("com.sniperstrike.farmlife", "FARM LIFE SIM", "Simulation", "barn", (110, 170, 70), (170, 40, 40)),
    ("com.sniperstrike.bubblepop", "BUBBLE POP PARTY", "Casual", "bubbles", (120, 60, 160), (120, 220, 250)),
    ("com.sniperstrike.taptower", "TAP TAP TOWER", "Tapping", "tower", (20, 120, 130), (250, 200, 80)),
    ("com.sniperstrike.candymatch", "CANDY MATCH MANIA", "Match3", "candy", (240, 120, 170), (250, 250, 120)),
    ("com.sniperstrike.gravitylab", "GRAVITY PUZZLE LAB", "Other", "orbit", (15, 15, 30), (120, 250, 160)),
]
BY_ID = {g[0]: g for g in GAMES}
FILE_OF = {"Driving": "Driving", "Simulation": "Simulation", "Action": "Action", "Racing": "Racing",
           "Casual": "Casual", "Tapping": "Tapping", "Match3": "Match3", "Other": "Innovative"}

# 5x7 capitals and digits, one string of 7 rows of 5 bits per glyph.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11110 00001 00001 01110 00001 00001 11110",
    " ": "00000 00000 00000 00000 00000 00000 00000",
    "!": "00100 00100 00100 00100 00100 00000 00100",
}


class Canvas:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = bytearray(bytes(color) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(x1)), min(self.h, int(y1))
        row = bytes(c) * max(0, x1 - x0)
        for y in range(y0, y1):
            i = (y * self.w + x0) * 3
            self.px[i:i + len(row)] = row

    def disc(self, cx, cy, r, c, inner=0.0):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if inner * inner <= d2 <= r * r:
                    self.set(x, y, c)

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rect(0, y, self.w, y + 1, c)

    def text(self, s, cx, cy, scale, c):
        width = len(s) * 6 * scale - scale
        x = int(cx - width / 2)
        y0 = int(cy - 3.5 * scale)
        for ch in s:
            rows = FONT.get(ch, FONT[" "]).split()
            for ry, bits in enumerate(rows):
                for rx, b in enumerate(bits):
                    if b == "1":
                        self.rect(x + rx * scale, y0 + ry * scale, x + (rx + 1) * scale, y0 + (ry + 1) * scale, c)
            x += 6 * scale

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


def emblem(cv, kind, cx, cy, s, a, b):
    """A picture of the game's idea, about 2s across, centred on (cx, cy)."""
    if kind == "scope":
        cv.disc(cx, cy, s, b, inner=s * 0.82)
        cv.rect(cx - s * 1.2, cy - s * 0.04, cx - s * 0.25, cy + s * 0.04, b)
        cv.rect(cx + s * 0.25, cy - s * 0.04, cx + s * 1.2, cy + s * 0.04, b)
        cv.rect(cx - s * 0.04, cy - s * 1.2, cx + s * 0.04, cy - s * 0.25, b)
        cv.rect(cx - s * 0.04, cy + s * 0.25, cx + s * 0.04, cy + s * 1.2, b)
        cv.disc(cx, cy, s * 0.08, b)
    elif kind == "star":
        for i in range(5):
            cv.disc(cx, cy, s * (1 - i * 0.18), b if i % 2 == 0 else shade(a, 1.4))
    elif kind in ("car", "truck"):
        long_ = kind == "truck"
        cv.rect(cx - s * 1.1, cy - s * (0.55 if long_ else 0.2), cx + s * 1.1, cy + s * 0.3, b)
        if not long_:
            cv.rect(cx - s * 0.5, cy - s * 0.6, cx + s * 0.5, cy - s * 0.2, shade(b, 0.8))
        for wx in (-0.65, 0.65):
            cv.disc(cx + s * wx, cy + s * 0.35, s * 0.27, (20, 20, 20))
            cv.disc(cx + s * wx, cy + s * 0.35, s * 0.11, (180, 180, 180))
    elif kind == "barn":
        cv.rect(cx - s * 0.9, cy - s * 0.3, cx + s * 0.9, cy + s * 0.8, b)
        for i in range(int(s * 0.6)):
            cv.rect(cx - i * 1.5, cy - s * 0.3 - (s * 0.6 - i), cx + i * 1.5, cy - s * 0.3 - (s * 0.6 - i) + 1, shade(b, 0.7))
        cv.rect(cx - s * 0.25, cy + s * 0.2, cx + s * 0.25, cy + s * 0.8, (250, 240, 220))
    elif kind == "bubbles":
        for dx, dy, r in ((-0.5, 0.2, 0.5), (0.45, -0.2, 0.6), (0.2, 0.6, 0.3), (-0.3, -0.6, 0.3)):
            cv.disc(cx + s * dx, cy + s * dy, s * r, b)
            cv.disc(cx + s * (dx - r * 0.3), cy + s * (dy - r * 0.3), s * r * 0.25, (255, 255, 255))
    elif kind == "tower":
        for i in range(5):
            w = s * (1.0 - i * 0.12)
            cv.rect(cx - w, cy + s * 0.9 - (i + 1) * s * 0.36, cx + w, cy + s * 0.9 - i * s * 0.36 - 3, b if i % 2 == 0 else shade(b, 0.7))
    elif kind == "candy":
        colors = [b, (250, 80, 80), (80, 200, 90), (70, 120, 250)]
        for gy in range(3):
            for gx in range(3):
                cv.disc(cx + (gx - 1) * s * 0.65, cy + (gy - 1) * s * 0.65, s * 0.27, colors[(gx + gy * 2) % 4])
    elif kind == "orbit":
        cv.disc(cx, cy, s * 0.35, b)
        cv.disc(cx, cy, s * 1.0, shade(b, 0.6), inner=s * 0.93)
        cv.disc(cx + s * 0.97, cy, s * 0.14, (250, 250, 250))


def menu_ad(game, w, h):
    pkg, title, _, kind, a, b = game
    cv = Canvas(w, h, a)
    cv.gradient(shade(a, 1.25), shade(a, 0.6))
    landscape = w > h
    s = min(w, h) * (0.28 if landscape else 0.22)
    cx, cy = (w * 0.3, h * 0.45) if landscape else (w * 0.5, h * 0.36)
    emblem(cv, kind, cx, cy, s, a, b)
    words = title.split()
    lines = [" ".join(words[:len(words) // 2 + len(words) % 2]), " ".join(words[len(words) // 2 + len(words) % 2:])]
    lines = [l for l in lines if l]
    scale = max(2, int(min(w * (0.5 if landscape else 0.85) / (max(len(l) for l in lines) * 6), h * 0.08 / 7)))
    tx = w * 0.72 if landscape else w * 0.5
    ty = h * 0.32 if landscape else h * 0.66
    for i, line in enumerate(lines):
        cv.text(line, tx, ty + i * 10 * scale, scale, (250, 250, 250))
    # The call to action: a button.
    bw, bh = w * (0.3 if landscape else 0.6), h * (0.14 if landscape else 0.08)
    bx, by = tx, h * (0.78 if landscape else 0.86)
    cv.rect(bx - bw / 2, by - bh / 2, bx + bw / 2, by + bh / 2, b)
    light = 0.3 * b[0] + 0.59 * b[1] + 0.11 * b[2] > 140
    cv.text("PLAY FREE", bx, by, max(2, int(bh * 0.45 / 7)), (30, 30, 30) if light else (250, 250, 250))
    return cv


def tile(game, size):
    pkg, title, _, kind, a, b = game
    cv = Canvas(size, size, a)
    cv.gradient(shade(a, 1.3), shade(a, 0.7))
    emblem(cv, kind, size * 0.5, size * 0.44, size * 0.3, a, b)
    initials = "".join(word[0] for word in title.split())[:4]
    cv.text(initials, size * 0.5, size * 0.86, max(2, size // 48), (250, 250, 250))
    return cv


def find_convert():
    for path in ("/usr/bin/convert", shutil.which("convert")):
        if path and os.path.exists(path):
            try:
                out = subprocess.run([path, "-version"], capture_output=True, text=True, check=False).stdout
            except OSError:
                continue
            if "ImageMagick" in out:
                return path
    sys.exit("make_remote.py: ImageMagick's convert is needed for the JPEG pictures (tools/deps.sh installs it)")


def write_picture(cv, path, convert):
    if path.endswith(".png"):
        with open(path, "wb") as f:
            f.write(cv.png())
        return
    with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as tmp:
        tmp.write(cv.png())
    try:
        subprocess.run([convert, tmp.name, "-strip", "-sampling-factor", "4:2:0", "-quality", "78", path], check=True)
    finally:
        os.unlink(tmp.name)


def menu_ad_name(pkg, orientation):
    short = pkg.rsplit(".", 1)[1]
    # Landscape pictures alternate PNG and JPEG down the catalogue; portrait ones are JPEG.
    if orientation == "Portrait":
        return f"menuads/{short}_portrait.jpg"
    index = [g[0] for g in GAMES].index(pkg)
    return f"menuads/{short}.{'jpg' if index % 2 else 'png'}"


def tile_name(pkg):
    return f"moregames/{pkg.rsplit('.', 1)[1]}.png"


def store(pkg):
    return STORE + pkg


# What each category feed promotes, in order. Action is this game's own category: its feed has an
# element for this game (its first menu ad and its pages), lists this game too (the feed is shared
# by every Action game of the maker, and each leaves itself out), skips a number (mimg4) and
# shows the same tile picture twice (the tile is fetched once).
FEEDS = {
    "Action": {
        "own": "com.sniperstrike.commando",
        "landscape": {1: "com.sniperstrike.desert", 2: "com.sniperstrike.city", 3: "com.sniperstrike.streetracer",
                      5: "com.sniperstrike.candymatch", 6: "com.sniperstrike.truckdriver"},
        "portrait": {1: "com.sniperstrike.desert", 2: "com.sniperstrike.streetracer"},
        "tiles": ["com.sniperstrike.desert", "com.sniperstrike.commando", "com.sniperstrike.city",
                  "com.sniperstrike.streetracer", "com.sniperstrike.driftking", "com.sniperstrike.truckdriver",
                  "com.sniperstrike.candymatch", "com.sniperstrike.bubblepop", "com.sniperstrike.gravitylab"],
    },
}
# Portrait menu ads exist for a few games only; every feed lists two of them.
PORTRAIT_SET = ["com.sniperstrike.desert", "com.sniperstrike.streetracer", "com.sniperstrike.candymatch"]
for n, category in enumerate(FILE_OF):
    if category in FEEDS:
        continue
    own = [g[0] for g in GAMES if g[2] == category]
    others = [g[0] for g in GAMES if g[2] != category and g[0] != THIS_GAME]
    picks = (own + others)[:4]
    FEEDS[category] = {
        "landscape": {i + 1: p for i, p in enumerate(picks)},
        "portrait": {1: PORTRAIT_SET[n % 3], 2: PORTRAIT_SET[(n + 1) % 3]},
        "tiles": (own + [THIS_GAME] + others)[:8],
    }

PAGES = 'MgLink="pages/moregames.html" exitLink="pages/exit.html"'


def feed_xml(category, feed):
    out = ['<?xml version="1.0" encoding="utf-8"?>',
           f"<!-- {FILE_OF[category]}.xml: the promotion feed of the {category} games. Written by tools/make_remote.py. -->",
           "<games>"]
    if "own" in feed:
        pkg = feed["own"]
        out.append(f'  <{THIS_GAME} mimg="{menu_ad_name(pkg, "LandScape")}" linkto={quoteattr(store(pkg))} {PAGES}/>')
    out.append(f"  <common {PAGES}/>")
    for element, key in (("LandScape", "landscape"), ("Portrait", "portrait")):
        attrs = []
        for k, pkg in sorted(feed[key].items()):
            attrs.append(f'mimg{k}="{menu_ad_name(pkg, element)}" linkto{k}={quoteattr(store(pkg))}')
        out.append(f"  <{element}\n    " + "\n    ".join(attrs) + "/>")
    tiles = []
    for k, pkg in enumerate(feed["tiles"], start=1):
        tiles.append(f'mgImgLink{k}="{tile_name(pkg)}" mgLinkto{k}={quoteattr(store(pkg))}')
    if category == "Action":
        # One picture, two tiles: the view shows it twice, the host serves it once.
        k = len(feed["tiles"]) + 1
        tiles.append(f'mgImgLink{k}="{tile_name("com.sniperstrike.desert")}" '
                     f'mgLinkto{k}={quoteattr(store("com.sniperstrike.desert") + "&referrer=more_games_2")}')
    out.append("  <moregames\n    " + "\n    ".join(tiles) + "/>")
    out.append("</games>")
    return "\n".join(out) + "\n"


PAGE_STYLE = """body { margin: 0; background: #141c24; color: #f0f0f0; font-family: sans-serif; text-align: center; }
h1 { font-size: 28px; margin: 18px 0 6px; }
p { margin: 4px 0 14px; color: #b8c4cc; }
.games { margin: 0 auto; width: 92%; }
.game { display: inline-block; width: 150px; margin: 8px; vertical-align: top; text-decoration: none; color: #f0f0f0; }
.game img { width: 128px; height: 128px; border: 2px solid #d63c28; }
.game span { display: block; font-size: 14px; margin-top: 4px; }
.buttons a { display: inline-block; margin: 10px 16px; padding: 12px 34px; font-size: 20px; text-decoration: none; }
.yes { background: #d63c28; color: #ffffff; }
.no { background: #2c3e50; color: #ffffff; }"""


def page(title, heading, intro, games, buttons):
    items = "\n".join(
        f'    <a class="game" href="zarvo://open?id={pkg}"><img src="../{tile_name(pkg)}" alt=""/>'
        f"<span>{escape(BY_ID[pkg][1].title())}</span></a>" for pkg in games)
    return f"""<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8"/>
<title>{escape(title)}</title>
<style>
{PAGE_STYLE}
</style>
</head>
<body>
  <h1>{escape(heading)}</h1>
  <p>{escape(intro)}</p>
  <div class="games">
{items}
  </div>
  <div class="buttons">
{buttons}
  </div>
</body>
</html>
"""


def main():
    convert = find_convert()
    for sub in ("menuads", "moregames", "pages"):
        os.makedirs(os.path.join(ROOT, sub), exist_ok=True)
    written = set()
    for feed in FEEDS.values():
        for pkg in list(feed["landscape"].values()) + [feed.get("own")]:
            if pkg:
                written.add((menu_ad_name(pkg, "LandScape"), pkg, 480, 270))
        for pkg in feed["portrait"].values():
            written.add((menu_ad_name(pkg, "Portrait"), pkg, 270, 480))
        for pkg in feed["tiles"]:
            written.add((tile_name(pkg), pkg, 128, 128))
    for name, pkg, w, h in sorted(written):
        cv = tile(BY_ID[pkg], w) if name.startswith("moregames/") else menu_ad(BY_ID[pkg], w, h)
        write_picture(cv, os.path.join(ROOT, name), convert)
    for category, feed in FEEDS.items():
        with open(os.path.join(ROOT, FILE_OF[category] + ".xml"), "w", encoding="utf-8") as f:
            f.write(feed_xml(category, feed))
    others = [g[0] for g in GAMES if g[0] != THIS_GAME]
    with open(os.path.join(ROOT, "pages", "moregames.html"), "w", encoding="utf-8") as f:
        f.write(page("More games", "More free games", "From the makers of City Sniper Strike.", others,
                     '    <a class="no" href="zarvo://close">Back to the game</a>'))
    with open(os.path.join(ROOT, "pages", "exit.html"), "w", encoding="utf-8") as f:
        f.write(page("Leave the game?", "Leave City Sniper Strike?", "Before you go, try one of these:",
                     others[:4],
                     '    <a class="yes" href="zarvo://exit">Exit</a>\n'
                     '    <a class="no" href="zarvo://close">Keep playing</a>'))
    # Pictures no feed names any more would still be served: remove them.
    for sub in ("menuads", "moregames"):
        keep = {n.split("/", 1)[1] for n, *_ in written if n.startswith(sub + "/")}
        for entry in os.listdir(os.path.join(ROOT, sub)):
            if entry not in keep:
                os.unlink(os.path.join(ROOT, sub, entry))
    print(f"wrote {len(written)} pictures, {len(FEEDS)} feeds and 2 pages under {os.path.normpath(ROOT)}")


if __name__ == "__main__":
    main()
