#!/usr/bin/env python3
"""Makes every generated file of the bundled book "The Garden of Four Seasons".

    python3 assets/make-media.py            # everything
    python3 assets/make-media.py art images # only some parts (art, images, music)

Parts:
  art     art.xml: the timeline art (stage, symbols, class linkage, instance names, labels)
  images  media/titles/*.png (title images) and media/art/*.png (gradients used by the art)
  music   media/music/garden-theme.mp3 (needs sox and lame)

Only the Python standard library is used for drawing: PNG files are written with zlib and
struct, shapes are rasterised with a small anti-aliased coverage function. Everything is
deterministic, so running it again reproduces the same files. Data/data.xml is written by
hand and is not touched here.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def out_path(*parts):
    path = os.path.join(HERE, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


# ---------------------------------------------------------------------------------------------
# Colours

def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return tuple(int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---------------------------------------------------------------------------------------------
# A tiny raster canvas with anti-aliased shapes, written out as PNG.

class Canvas:
    def __init__(self, width, height, colour=(1.0, 1.0, 1.0)):
        self.w, self.h = width, height
        self.px = [list(colour) for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        p = self.px[y * self.w + x]
        if alpha >= 1.0:
            p[0], p[1], p[2] = colour
        else:
            p[0] += (colour[0] - p[0]) * alpha
            p[1] += (colour[1] - p[1]) * alpha
            p[2] += (colour[2] - p[2]) * alpha

    def vgradient(self, stops, y0=0, y1=None):
        """Vertical gradient through colour stops [(t, colour), ...] between rows y0 and y1."""
        y1 = self.h if y1 is None else y1
        for y in range(max(0, y0), min(self.h, y1)):
            t = (y - y0 + 0.5) / max(1, (y1 - y0))
            c = stops[-1][1]
            for (ta, ca), (tb, cb) in zip(stops, stops[1:]):
                if ta <= t <= tb:
                    c = mix(ca, cb, (t - ta) / max(1e-9, tb - ta))
                    break
            for x in range(self.w):
                self.px[y * self.w + x] = list(c)

    def coverage_fill(self, bbox, dist, colour, alpha=1.0):
        """Fills where the signed distance dist(x, y) is negative, with a one-pixel soft edge."""
        x0, y0, x1, y1 = bbox
        x0, y0 = max(0, int(math.floor(x0 - 1))), max(0, int(math.floor(y0 - 1)))
        x1, y1 = min(self.w, int(math.ceil(x1 + 1))), min(self.h, int(math.ceil(y1 + 1)))
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                d = dist(x + 0.5, cy)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                self.blend(x, y, colour, cov * alpha)

    def circle(self, cx, cy, r, colour, alpha=1.0):
        self.coverage_fill((cx - r, cy - r, cx + r, cy + r),
                           lambda x, y: math.hypot(x - cx, y - cy) - r, colour, alpha)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0, angle=0.0):
        ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        m = max(rx, ry)

        def d(x, y):
            dx, dy = x - cx, y - cy
            u, v = dx * ca + dy * sa, -dx * sa + dy * ca
            k = math.hypot(u / rx, v / ry)
            return (k - 1.0) * min(rx, ry)

        self.coverage_fill((cx - m, cy - m, cx + m, cy + m), d, colour, alpha)

    def capsule(self, ax, ay, bx, by, r, colour, alpha=1.0):
        """A thick line with round ends."""
        vx, vy = bx - ax, by - ay
        ll = vx * vx + vy * vy or 1e-9

        def d(x, y):
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / ll))
            return math.hypot(x - ax - vx * t, y - ay - vy * t) - r

        self.coverage_fill((min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), d,
                           colour, alpha)

    def roundrect(self, x0, y0, x1, y1, r, colour, alpha=1.0):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

        def d(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

        self.coverage_fill((x0, y0, x1, y1), d, colour, alpha)

    def polygon(self, pts, colour, alpha=1.0):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        edges = list(zip(pts, pts[1:] + pts[:1]))

        def d(x, y):
            inside = False
            best = 1e9
            for (ax, ay), (bx, by) in edges:
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    inside = not inside
                vx, vy = bx - ax, by - ay
                ll = vx * vx + vy * vy or 1e-9
                t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / ll))
                best = min(best, math.hypot(x - ax - vx * t, y - ay - vy * t))
            return -best if inside else best

        self.coverage_fill((min(xs), min(ys), max(xs), max(ys)), d, colour, alpha)

    def leaf(self, cx, cy, length, width, angle, colour, alpha=1.0, vein=None):
        """A pointed leaf centred on (cx, cy), its axis turned by angle degrees."""
        ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        pts = []
        for i in range(25):
            t = i / 24.0
            u = (t - 0.5) * length
            v = math.sin(math.pi * t) ** 0.9 * width / 2
            pts.append((u, v))
        for i in range(23, 0, -1):
            t = i / 24.0
            u = (t - 0.5) * length
            v = -math.sin(math.pi * t) ** 0.9 * width / 2
            pts.append((u, v))
        world = [(cx + u * ca - v * sa, cy + u * sa + v * ca) for u, v in pts]
        self.polygon(world, colour, alpha)
        if vein:
            self.capsule(cx - ca * length * 0.42, cy - sa * length * 0.42,
                         cx + ca * length * 0.42, cy + sa * length * 0.42, 0.6, vein, 0.6)

    def glow(self, cx, cy, r, colour, strength=0.5):
        """A soft round light that fades to nothing at radius r."""
        x0, y0 = max(0, int(cx - r)), max(0, int(cy - r))
        x1, y1 = min(self.w, int(cx + r) + 1), min(self.h, int(cy + r) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                k = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if k < 1.0:
                    self.blend(x, y, colour, strength * (1.0 - k) ** 2)

    def vignette(self, colour, strength=0.18):
        cx, cy = self.w / 2, self.h / 2
        for y in range(self.h):
            for x in range(self.w):
                k = math.hypot((x - cx) / cx, (y - cy) / cy) / math.sqrt(2)
                self.blend(x, y, colour, strength * max(0.0, k - 0.35) / 0.65)

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            row = self.px[y * self.w:(y + 1) * self.w]
            for p in row:
                raw.extend(max(0, min(255, int(round(c * 255)))) for c in p)
        # Sub-filter each row: gradients and flat areas then compress very well.
        stride = self.w * 3
        filtered = bytearray()
        for y in range(self.h):
            line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
            filtered.append(1)
            for i in range(stride):
                left = line[i - 3] if i >= 3 else 0
                filtered.append((line[i] - left) & 0xFF)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(filtered), 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(data)


# ---------------------------------------------------------------------------------------------
# Title images: one small scene per page, 270 by 180 (the size of the title image placeholder).

TW, TH = 270, 180

CREAM = rgb("#fbf7ee")
SAGE = rgb("#7a9e87")
DEEP = rgb("#4f6b5b")
INK = rgb("#3f4a45")
TERRA = rgb("#c9826b")
SUN = rgb("#f6d58e")
WHITE = (1.0, 1.0, 1.0)


def hill(c, base, amp, freq, phase, colour, alpha=1.0):
    pts = [(x, base + amp * math.sin(x * freq + phase) + amp * 0.4 * math.sin(x * freq * 2.3 + phase * 1.7))
           for x in range(-4, c.w + 8, 6)]
    pts += [(c.w + 4, c.h + 4), (-4, c.h + 4)]
    c.polygon(pts, colour, alpha)


def tree(c, x, ground, height, canopy, fruit=None, trunk=rgb("#8a6a55"), blossom=None):
    c.polygon([(x - height * 0.06, ground), (x - height * 0.03, ground - height * 0.55),
               (x + height * 0.03, ground - height * 0.55), (x + height * 0.06, ground)], trunk)
    r = height * 0.28
    for dx, dy, k in ((-0.55, -0.62, 0.8), (0.55, -0.62, 0.8), (0.0, -0.78, 1.0), (-0.3, -0.95, 0.75),
                      (0.32, -0.95, 0.72)):
        c.circle(x + dx * r, ground + dy * height, r * k, canopy)
    if fruit:
        rnd = random.Random(int(x * 31 + height))
        for _ in range(7):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.1, 0.85) * r
            c.circle(x + math.cos(a) * d * 1.2, ground - height * 0.8 + math.sin(a) * d, max(1.6, height * 0.035),
                     fruit)
    if blossom:
        rnd = random.Random(int(x * 17 + height))
        for _ in range(16):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.1, 1.0) * r
            c.circle(x + math.cos(a) * d * 1.3, ground - height * 0.8 + math.sin(a) * d, max(1.4, height * 0.03),
                     blossom, 0.9)


def bare_tree(c, x, ground, height, colour, snow=None):
    c.capsule(x, ground, x, ground - height * 0.6, height * 0.045, colour)
    branches = [(-0.5, 0.35, -0.32, 0.85), (0.45, 0.42, 0.3, 0.9), (-0.2, 0.55, -0.05, 1.0),
                (0.25, 0.6, 0.12, 0.95), (-0.6, 0.5, -0.5, 0.72), (0.6, 0.55, 0.55, 0.75)]
    for bx, by0, ex, ey in branches:
        sx, sy = x + bx * 0.1 * height, ground - by0 * height
        tx, ty = x + ex * height * 0.7, ground - ey * height
        c.capsule(x, sy, tx, ty, height * 0.018, colour)
        if snow:
            c.capsule(tx - 3, ty - 1, tx + 1, ty - 1, 1.6, snow)


def snowflake(c, x, y, r, colour, alpha=1.0):
    for k in range(3):
        a = math.radians(k * 60)
        c.capsule(x - math.cos(a) * r, y - math.sin(a) * r, x + math.cos(a) * r, y + math.sin(a) * r, 0.9,
                  colour, alpha)


def flower(c, x, y, r, petal, centre, petals=5, turn=0.0):
    for k in range(petals):
        a = math.radians(turn + k * 360 / petals)
        c.circle(x + math.cos(a) * r * 0.62, y + math.sin(a) * r * 0.62, r * 0.5, petal)
    c.circle(x, y, r * 0.34, centre)


def rose(c, x, y, r, outer, inner):
    c.circle(x, y, r, outer)
    for k, rr in enumerate((0.78, 0.58, 0.4, 0.22)):
        col = mix(outer, inner, (k + 1) / 4)
        c.circle(x + (k % 2 - 0.5) * r * 0.1, y + (k % 2 - 0.5) * r * 0.08, r * rr, col)
        c.ellipse(x - r * 0.1 * rr, y - r * 0.12 * rr, r * rr * 0.9, r * rr * 0.45, mix(col, outer, 0.5), 0.35,
                  angle=-20 + 40 * k)


def book(c, cx, cy, w, h, cover, page=CREAM, lines=INK):
    c.polygon([(cx - w / 2 - 6, cy + 4), (cx, cy + 12), (cx + w / 2 + 6, cy + 4), (cx + w / 2 + 6, cy + h * 0.1 + 10),
               (cx, cy + h * 0.1 + 18), (cx - w / 2 - 6, cy + h * 0.1 + 10)], cover)
    c.polygon([(cx - w / 2, cy - h), (cx - 2, cy - h + 8), (cx - 2, cy + 8), (cx - w / 2, cy)], page)
    c.polygon([(cx + 2, cy - h + 8), (cx + w / 2, cy - h), (cx + w / 2, cy), (cx + 2, cy + 8)], mix(page, WHITE, 0.5))
    for i in range(6):
        yy = cy - h + 18 + i * (h - 30) / 6
        c.capsule(cx - w / 2 + 10, yy, cx - 14, yy + 5, 0.9, lines, 0.35)
        c.capsule(cx + 14, yy + 5, cx + w / 2 - 10 - (i == 5) * 20, yy, 0.9, lines, 0.35)


def sky(c, top, bottom, horizon=None):
    c.vgradient([(0.0, top), (1.0, bottom)], 0, horizon or c.h)


def title_home(c):
    sky(c, rgb("#bfdbe8"), rgb("#f7eedd"))
    c.glow(200, 48, 60, rgb("#fff3cc"), 0.8)
    c.circle(200, 48, 17, SUN)
    hill(c, 112, 8, 0.03, 0.5, rgb("#bcd6c0"))
    hill(c, 132, 7, 0.025, 2.0, rgb("#a3c9a0"))
    tree(c, 50, 134, 60, rgb("#f0c2cc"), blossom=WHITE)
    tree(c, 110, 138, 66, rgb("#6fa76b"), fruit=rgb("#d9634f"))
    tree(c, 168, 136, 62, rgb("#e3a05b"))
    bare_tree(c, 224, 136, 58, rgb("#7b675a"), snow=WHITE)
    hill(c, 158, 5, 0.04, 1.0, rgb("#8dbb88"))


def title_contents(c):
    sky(c, rgb("#eef3e6"), rgb("#f8f1e2"))
    c.glow(135, 90, 110, WHITE, 0.6)
    book(c, 135, 128, 170, 78, SAGE)
    c.capsule(135, 70, 135, 42, 2.2, rgb("#6b9a72"))
    c.leaf(122, 44, 30, 13, 200, rgb("#86b38a"), vein=DEEP)
    c.leaf(149, 36, 34, 14, -25, rgb("#7aa97f"), vein=DEEP)
    for x, y in ((40, 30), (232, 40), (58, 150), (220, 156)):
        c.leaf(x, y, 18, 8, x * 3, rgb("#cfe0c8"))


def title_seasons(c):
    quarters = ((rgb("#f6dfe3"), 0, 0), (rgb("#fdeec4"), TW // 2, 0), (rgb("#f6d9bf"), 0, TH // 2),
                (rgb("#dde8f0"), TW // 2, TH // 2))
    for col, x, y in quarters:
        c.roundrect(x + 4, y + 4, x + TW // 2 - 4, y + TH // 2 - 4, 12, col)
    flower(c, 67, 45, 22, rgb("#f2aebd"), rgb("#f7d77c"))
    c.glow(202, 45, 40, rgb("#fff2c2"), 0.9)
    c.circle(202, 45, 16, rgb("#f3c55f"))
    for k in range(8):
        a = math.radians(k * 45)
        c.capsule(202 + math.cos(a) * 22, 45 + math.sin(a) * 22, 202 + math.cos(a) * 29, 45 + math.sin(a) * 29, 1.8,
                  rgb("#f3c55f"))
    c.leaf(67, 135, 50, 24, -35, rgb("#dc8a4d"), vein=rgb("#9c5a32"))
    snowflake(c, 202, 135, 22, rgb("#7f9db3"))
    snowflake(c, 202, 135, 10, rgb("#a9c1d2"))


def title_plants(c):
    sky(c, rgb("#f1f5ea"), rgb("#e4eedc"))
    rnd = random.Random(5)
    greens = [rgb(h) for h in ("#7aa97f", "#92bb8e", "#5f8f6a", "#a8c99b", "#6c9e78")]
    for i in range(26):
        c.leaf(rnd.uniform(0, TW), rnd.uniform(0, TH), rnd.uniform(36, 64), rnd.uniform(16, 26),
               rnd.uniform(0, 360), greens[i % len(greens)], 0.95, vein=mix(DEEP, WHITE, 0.2))
    c.glow(135, 90, 70, rgb("#fbf7ee"), 0.85)
    flower(c, 135, 90, 24, rgb("#f4c0a8"), rgb("#f7d77c"), petals=6)


def title_preface(c):
    sky(c, rgb("#d6e6ec"), rgb("#f4ecdc"))
    c.roundrect(0, 60, TW, TH, 0, rgb("#e6d2b8"))
    for row in range(6):
        for col in range(9):
            x = col * 32 + (row % 2) * 16 - 8
            y = 64 + row * 20
            c.roundrect(x + 1, y + 1, x + 30, y + 18, 3, rgb("#dcc3a3"))
    # the arched wooden door
    c.roundrect(98, 52, 172, 180, 36, rgb("#8f6a4e"))
    c.roundrect(104, 58, 166, 180, 31, rgb("#a67c5b"))
    for x in (118, 135, 152):
        c.capsule(x, 70, x, 176, 1.2, rgb("#8f6a4e"), 0.8)
    c.circle(156, 122, 4, rgb("#e7c36a"))
    # vines over the wall
    for x0, k in ((20, 0), (200, 1), (240, 2)):
        for i in range(6):
            c.leaf(x0 + 6 * math.sin(i + k), 66 + i * 14, 16, 8, 40 + 80 * (i % 2), rgb("#6f9f73"))
    flower(c, 60, 170, 9, rgb("#f2aebd"), rgb("#f7d77c"))
    flower(c, 214, 172, 8, rgb("#f7f0f2"), rgb("#f2c75c"))


def title_spring(c):
    sky(c, rgb("#cfe7ee"), rgb("#f2f5e6"))
    hill(c, 150, 6, 0.03, 0.2, rgb("#a9d19e"))
    c.capsule(-10, 40, 150, 72, 5, rgb("#8a6a55"))
    c.capsule(90, 60, 170, 30, 3, rgb("#8a6a55"))
    c.capsule(150, 72, 250, 88, 3.5, rgb("#8a6a55"))
    rnd = random.Random(3)
    for x, y in ((20, 42), (55, 52), (88, 58), (120, 66), (150, 48), (170, 30), (190, 78), (226, 86), (250, 90),
                 (104, 40), (135, 76), (70, 38)):
        flower(c, x + rnd.uniform(-4, 4), y + rnd.uniform(-6, 6), rnd.uniform(9, 13), rgb("#f6c3cf"), rgb("#f1d27a"),
               turn=rnd.uniform(0, 72))
    for i in range(9):
        c.ellipse(rnd.uniform(10, 260), rnd.uniform(110, 170), 3.5, 2, rgb("#f6c3cf"), 0.9, rnd.uniform(0, 180))


def title_summer(c):
    sky(c, rgb("#9ecde3"), rgb("#e9f2ec"), 150)
    c.glow(215, 42, 70, rgb("#fff4c4"), 0.9)
    c.circle(215, 42, 20, rgb("#f6cf63"))
    hill(c, 138, 6, 0.02, 1.0, rgb("#9cc58e"))
    c.roundrect(-5, 150, TW + 5, TH + 5, 0, rgb("#d9c98f"))
    c.ellipse(95, 156, 62, 9, rgb("#5f8b5a"), 0.5)
    tree(c, 95, 156, 120, rgb("#5f9a5f"), fruit=rgb("#7a5a3f"))
    c.roundrect(170, 146, 230, 152, 2, rgb("#8a6a55"))
    c.ellipse(200, 140, 20, 9, rgb("#6fae6a"))
    c.roundrect(186, 136, 214, 140, 2, rgb("#e8715f"))


def title_autumn(c):
    sky(c, rgb("#f3d9b8"), rgb("#f8eede"))
    hill(c, 150, 6, 0.03, 0.4, rgb("#d9b98a"))
    tree(c, 120, 156, 128, rgb("#e09a53"), fruit=rgb("#c9583f"))
    rnd = random.Random(9)
    cols = [rgb(h) for h in ("#e6a04f", "#d7763f", "#c95c3e", "#e8bf55")]
    for i in range(14):
        c.leaf(rnd.uniform(170, 265), rnd.uniform(20, 170), 16, 9, rnd.uniform(0, 360), cols[i % 4],
               vein=rgb("#8c4f2c"))
    for i in range(10):
        c.leaf(rnd.uniform(5, 250), rnd.uniform(160, 178), 14, 8, rnd.uniform(-30, 30), cols[(i + 1) % 4])


def title_winter(c):
    sky(c, rgb("#c9d6e0"), rgb("#eef1f3"))
    hill(c, 140, 7, 0.025, 0.7, rgb("#f7f9fb"))
    c.ellipse(135, 150, 120, 6, rgb("#dde6ee"), 0.7)
    bare_tree(c, 135, 146, 120, rgb("#6e625a"), snow=WHITE)
    rnd = random.Random(11)
    for _ in range(36):
        c.circle(rnd.uniform(0, TW), rnd.uniform(0, 140), rnd.uniform(1.0, 2.4), WHITE, 0.95)
    snowflake(c, 40, 40, 9, WHITE)
    snowflake(c, 232, 60, 7, WHITE)


def pomegranate(c, x, y, r):
    c.circle(x, y, r, rgb("#c8473f"))
    c.circle(x - r * 0.3, y - r * 0.3, r * 0.45, rgb("#dd6a5a"), 0.55)
    c.polygon([(x - r * 0.3, y - r * 0.85), (x - r * 0.2, y - r * 1.2), (x, y - r * 0.95), (x + r * 0.2, y - r * 1.2),
               (x + r * 0.3, y - r * 0.85)], rgb("#a9383a"))


def title_pomegranate(c):
    sky(c, rgb("#f7ecdf"), rgb("#f3e2d0"))
    c.glow(135, 95, 110, WHITE, 0.6)
    c.capsule(20, 30, 250, 44, 3, rgb("#8a6a55"))
    for x in (40, 80, 190, 230):
        c.leaf(x, 52, 30, 12, 70 + x % 40, rgb("#6f9f73"), vein=DEEP)
    pomegranate(c, 110, 100, 36)
    pomegranate(c, 172, 112, 28)
    # an opened half with seeds
    c.circle(80, 150, 20, rgb("#f2e0c9"))
    rnd = random.Random(2)
    for _ in range(22):
        a, d = rnd.uniform(0, 2 * math.pi), rnd.uniform(0, 15)
        c.circle(80 + math.cos(a) * d, 150 + math.sin(a) * d, 2.6, rgb("#c23b44"))


def title_roses(c):
    c.vgradient([(0, rgb("#eadbc8")), (1, rgb("#e2cfb8"))])
    for row in range(10):
        for col in range(10):
            x = col * 30 + (row % 2) * 15 - 10
            y = row * 19 - 4
            c.roundrect(x + 1, y + 1, x + 28, y + 17, 3, rgb("#dcc2a5"))
    rnd = random.Random(4)
    for i in range(16):
        c.leaf(rnd.uniform(10, 260), rnd.uniform(10, 170), 24, 12, rnd.uniform(0, 360), rgb("#5f8f63"),
               vein=DEEP)
    for x, y, r in ((70, 70, 24), (150, 52, 20), (200, 110, 26), (110, 128, 22), (240, 40, 15), (30, 140, 16)):
        rose(c, x, y, r, rgb("#d2566a"), rgb("#8f2b43"))


def title_herbs(c):
    sky(c, rgb("#e7f0de"), rgb("#f4efe0"), 70)
    c.roundrect(-5, 70, TW + 5, TH + 5, 0, rgb("#a6836a"))
    for row, y in enumerate((92, 126, 160)):
        c.roundrect(-5, y + 8, TW + 5, y + 14, 3, rgb("#8f6d56"), 0.7)
        for i in range(9):
            x = 18 + i * 30 + (row % 2) * 12
            c.capsule(x, y + 10, x, y - 10, 1.2, rgb("#5c8a5a"))
            for k in range(3):
                c.leaf(x - 7, y - 2 - k * 8, 13 - k * 2, 7, 200 - 20 * k, rgb(("#6faa6c", "#4f8d5a", "#86b872")[row]))
                c.leaf(x + 7, y - 2 - k * 8, 13 - k * 2, 7, -20 + 20 * k, rgb(("#6faa6c", "#4f8d5a", "#86b872")[row]))
    c.glow(220, 30, 40, rgb("#fff4c4"), 0.8)


def bird(c, x, y, s, body, breast):
    c.ellipse(x, y, 22 * s, 14 * s, body)
    c.circle(x + 18 * s, y - 10 * s, 10 * s, body)
    c.ellipse(x + 6 * s, y + 3 * s, 13 * s, 9 * s, breast)
    c.polygon([(x - 18 * s, y - 4 * s), (x - 38 * s, y - 12 * s), (x - 36 * s, y + 2 * s)], body)
    c.ellipse(x - 4 * s, y - 3 * s, 12 * s, 6 * s, mix(body, INK, 0.3), 0.8, angle=-15)
    c.polygon([(x + 27 * s, y - 11 * s), (x + 35 * s, y - 8 * s), (x + 27 * s, y - 6 * s)], rgb("#e6b04f"))
    c.circle(x + 21 * s, y - 12 * s, 2 * s, INK)


def title_birds(c):
    sky(c, rgb("#cfe4ee"), rgb("#f3efe3"))
    c.capsule(-10, 128, 280, 112, 5, rgb("#8a6a55"))
    for x in (30, 70, 200, 245):
        c.leaf(x, 132 - x * 0.05, 26, 11, 100 + x % 50, rgb("#6f9f73"), vein=DEEP)
    bird(c, 120, 100, 1.1, rgb("#9c7b63"), rgb("#e6cfb2"))
    bird(c, 200, 94, 0.8, rgb("#7d7a74"), rgb("#e58f5a"))
    for x, y in ((40, 40), (60, 30), (230, 30)):
        c.capsule(x - 7, y - 3, x, y, 1.1, INK, 0.6)
        c.capsule(x, y, x + 7, y - 3, 1.1, INK, 0.6)


def title_notes(c):
    sky(c, rgb("#f4eee2"), rgb("#ece3d2"))
    c.roundrect(66, 24, 196, 164, 10, mix(SAGE, INK, 0.25))
    c.roundrect(62, 20, 192, 160, 10, SAGE)
    c.roundrect(80, 36, 178, 146, 6, rgb("#fbf7ee"))
    for i in range(7):
        y = 52 + i * 13
        c.capsule(90, y, 168 - (i % 3) * 14, y, 1.0, INK, 0.35)
    c.leaf(150, 128, 24, 10, -30, rgb("#e09a53"), vein=rgb("#8c4f2c"))
    c.capsule(205, 150, 245, 40, 5, rgb("#e7c36a"))
    c.polygon([(241, 35), (251, 38), (250, 25)], rgb("#e9d2b0"))
    c.capsule(205, 150, 208, 142, 5, TERRA)


def title_about(c):
    sky(c, rgb("#e6eee9"), rgb("#f7f1e4"))
    c.glow(135, 100, 120, WHITE, 0.5)
    book(c, 120, 140, 150, 70, TERRA)
    for x, y, s in ((200, 60, 1.0), (232, 36, 0.75)):
        c.ellipse(x, y + 22 * s, 9 * s, 6.5 * s, DEEP, angle=-20)
        c.capsule(x + 8 * s, y + 20 * s, x + 8 * s, y - 8 * s, 1.6 * s, DEEP)
        c.polygon([(x + 7 * s, y - 10 * s), (x + 20 * s, y - 2 * s), (x + 18 * s, y + 4 * s), (x + 9 * s, y - 2 * s)],
                  DEEP)
    c.leaf(60, 50, 30, 13, 200, rgb("#86b38a"), vein=DEEP)
    c.leaf(84, 40, 26, 11, -30, rgb("#7aa97f"), vein=DEEP)


TITLE_SCENES = {
    "home": title_home, "contents": title_contents, "seasons": title_seasons, "plants": title_plants,
    "preface": title_preface, "spring": title_spring, "summer": title_summer, "autumn": title_autumn,
    "winter": title_winter, "pomegranate": title_pomegranate, "roses": title_roses, "herbs": title_herbs,
    "birds": title_birds, "notes": title_notes, "about": title_about,
}


def make_images(only=None):
    for name, scene in TITLE_SCENES.items():
        if only and name not in only:
            continue
        c = Canvas(TW, TH, CREAM)
        scene(c)
        c.vignette(rgb("#5a4a3a"), 0.16)
        c.png(out_path("media", "titles", name + ".png"))
    # Gradients that the art stretches over the stage (smoothing makes them seamless).
    for name, stops in (("sky", [(0.0, rgb("#bcd9e6")), (0.55, rgb("#e3ece6")), (1.0, rgb("#f7efdf"))]),
                        ("dawn", [(0.0, rgb("#8fb3c9")), (0.5, rgb("#e9cdb5")), (1.0, rgb("#f8e6c8"))])):
        c = Canvas(4, 64)
        c.vgradient(stops)
        c.png(out_path("media", "art", name + ".png"))


# ---------------------------------------------------------------------------------------------
# Static Persian text of the art. The runtime draws a text field's characters one glyph each,
# left to right, so the few fixed captions of the art are stored already joined (presentation
# forms) and in visual order, exactly as the program's own shaper prepares menu rows and titles.

# letter: (isolated, final, initial, medial); right-joining letters have no initial/medial form.
FORMS = {
    "\u0621": (0xFE80, None, None, None),
    "\u0622": (0xFE81, 0xFE82, None, None), "\u0623": (0xFE83, 0xFE84, None, None),
    "\u0624": (0xFE85, 0xFE86, None, None), "\u0625": (0xFE87, 0xFE88, None, None),
    "\u0626": (0xFE89, 0xFE8A, 0xFE8B, 0xFE8C), "\u0627": (0xFE8D, 0xFE8E, None, None),
    "\u0628": (0xFE8F, 0xFE90, 0xFE91, 0xFE92), "\u0629": (0xFE93, 0xFE94, None, None),
    "\u062A": (0xFE95, 0xFE96, 0xFE97, 0xFE98), "\u062B": (0xFE99, 0xFE9A, 0xFE9B, 0xFE9C),
    "\u062C": (0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0), "\u062D": (0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4),
    "\u062E": (0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8), "\u062F": (0xFEA9, 0xFEAA, None, None),
    "\u0630": (0xFEAB, 0xFEAC, None, None), "\u0631": (0xFEAD, 0xFEAE, None, None),
    "\u0632": (0xFEAF, 0xFEB0, None, None), "\u0633": (0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4),
    "\u0634": (0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8), "\u0635": (0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC),
    "\u0636": (0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0), "\u0637": (0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4),
    "\u0638": (0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8), "\u0639": (0xFEC9, 0xFECA, 0xFECB, 0xFECC),
    "\u063A": (0xFECD, 0xFECE, 0xFECF, 0xFED0), "\u0641": (0xFED1, 0xFED2, 0xFED3, 0xFED4),
    "\u0642": (0xFED5, 0xFED6, 0xFED7, 0xFED8), "\u0643": (0xFED9, 0xFEDA, 0xFEDB, 0xFEDC),
    "\u0644": (0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0), "\u0645": (0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4),
    "\u0646": (0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8), "\u0647": (0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC),
    "\u0648": (0xFEED, 0xFEEE, None, None), "\u0649": (0xFEEF, 0xFEF0, None, None),
    "\u064A": (0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4),
    "\u067E": (0xFB56, 0xFB57, 0xFB58, 0xFB59), "\u0686": (0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D),
    "\u0698": (0xFB8A, 0xFB8B, None, None), "\u06A9": (0xFB8E, 0xFB8F, 0xFB90, 0xFB91),
    "\u06AF": (0xFB92, 0xFB93, 0xFB94, 0xFB95), "\u06CC": (0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF),
}
LAM_ALEF = {"\u0622": (0xFEF5, 0xFEF6), "\u0623": (0xFEF7, 0xFEF8), "\u0625": (0xFEF9, 0xFEFA),
            "\u0627": (0xFEFB, 0xFEFC)}
ZWNJ = "\u200C"


def joins_forward(ch):
    f = FORMS.get(ch)
    return bool(f and f[2] is not None)


def shape_line(text):
    """One line of Persian in logical order -> presentation forms in visual (left-to-right) order."""
    letters = list(text)
    out = []
    i = 0
    while i < len(letters):
        ch = letters[i]
        prev = letters[i - 1] if i > 0 else ""
        linked_before = joins_forward(prev) and ch in FORMS
        if ch == "\u0644" and i + 1 < len(letters) and letters[i + 1] in LAM_ALEF:
            iso, fin = LAM_ALEF[letters[i + 1]]
            out.append(chr(fin if linked_before else iso))
            i += 2
            continue
        if ch == ZWNJ:
            i += 1
            continue
        f = FORMS.get(ch)
        if not f:
            out.append(ch)
            i += 1
            continue
        nxt = letters[i + 1] if i + 1 < len(letters) else ""
        linked_after = joins_forward(ch) and nxt in FORMS
        if linked_before and linked_after:
            code = f[3]
        elif linked_before:
            code = f[1]
        elif linked_after:
            code = f[2]
        else:
            code = f[0]
        out.append(chr(code))
        i += 1
    return "".join(reversed(out))


# ---------------------------------------------------------------------------------------------
# The art: art.xml. Stage 1024 by 768 at 24 frames a second. Every instance name, class and
# frame label that the program looks for is placed here; see the summary at the top of art.xml.

STAGE_W, STAGE_H, FPS = 1024, 768, 24
# Wider screens show more of the stage on both sides; the backgrounds reach that far.
WIDE_X0, WIDE_X1, WIDE_Y0, WIDE_Y1 = -400, 1424, -100, 868

PAL = {
    "paper": "#fbf7ee", "paperLine": "#e3d6bd", "inset": "#fffdf8", "sage": "#7a9e87", "sageLight": "#a9c4b0",
    "sagePale": "#eef3ec", "deep": "#4f6b5b", "ink": "#3f4a45", "icon": "#5d7a6a", "terra": "#c9826b",
    "shadow": "#3b2f25", "white": "#fffdf7",
}


def fmt(v):
    if isinstance(v, float):
        s = ("%.3f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def attrs(**kw):
    parts = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_")  # class_ and from_ stand for the reserved words
        if isinstance(v, bool):
            v = "true" if v else "false"
        parts.append('%s="%s"' % (k, fmt(v)))
    return " ".join(parts)


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def rect(x, y, w, h, fill, alpha=None, line=None, lineWidth=None):
    return "<rect %s/>" % attrs(x=x, y=y, width=w, height=h, fill=fill, alpha=alpha, line=line, lineWidth=lineWidth)


def rrect(x, y, w, h, r, fill, alpha=None, line=None, lineWidth=None, lineAlpha=None):
    return "<roundrect %s/>" % attrs(x=x, y=y, width=w, height=h, radius=r, fill=fill, alpha=alpha, line=line,
                                     lineWidth=lineWidth, lineAlpha=lineAlpha)


def ellipse(x, y, w, h, fill, alpha=None):
    return "<ellipse %s/>" % attrs(x=x, y=y, width=w, height=h, fill=fill, alpha=alpha)


def circle(cx, cy, r, fill, alpha=None, line=None, lineWidth=None):
    return "<circle %s/>" % attrs(cx=cx, cy=cy, r=r, fill=fill, alpha=alpha, line=line, lineWidth=lineWidth)


def poly(points, fill, alpha=None):
    pts = " ".join("%s,%s" % (fmt(float(x)), fmt(float(y))) for x, y in points)
    return '<polygon points="%s" %s/>' % (pts, attrs(fill=fill, alpha=alpha))


def soft_shadow(x, y, w, h, r, dy=5, strength=1.0):
    """A shadow under a rounded panel: three darker rounded rects, the outer ones fainter."""
    out = []
    for grow, a in ((4, 0.04), (2, 0.05), (0, 0.07)):
        out.append(rrect(x - grow, y + dy - grow, w + 2 * grow, h + 2 * grow, r + grow, PAL["shadow"],
                         round(a * strength, 3)))
    return out


def bar(ax, ay, bx, by, width, fill, alpha=None):
    """A straight stroke of the given width, as a polygon (shapes have no line caps)."""
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy) or 1.0
    ox, oy = -dy / n * width / 2, dx / n * width / 2
    return poly([(ax + ox, ay + oy), (bx + ox, by + oy), (bx - ox, by - oy), (ax - ox, ay - oy)], fill, alpha)


def leaf_points(cx, cy, length, width, angle, steps=10):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    pts = []
    for i in range(steps + 1):
        t = i / steps
        pts.append(((t - 0.5) * length, math.sin(math.pi * t) * width / 2))
    for i in range(steps - 1, 0, -1):
        t = i / steps
        pts.append(((t - 0.5) * length, -math.sin(math.pi * t) * width / 2))
    return [(round(cx + u * ca - v * sa, 1), round(cy + u * sa + v * ca, 1)) for u, v in pts]


def hill_points(base, amp, f1, p1, f2, p2, bottom=WIDE_Y1):
    pts = []
    for x in range(WIDE_X0, WIDE_X1 + 1, 24):
        y = base + amp * math.sin(x * f1 + p1) + amp * 0.45 * math.sin(x * f2 + p2)
        pts.append((x, round(y, 1)))
    return pts + [(WIDE_X1, bottom), (WIDE_X0, bottom)]


def hill_y(base, amp, f1, p1, f2, p2, x):
    return base + amp * math.sin(x * f1 + p1) + amp * 0.45 * math.sin(x * f2 + p2)


FAR = (470, 22, 0.006, 0.8, 0.017, 2.1)
MID = (540, 26, 0.005, 2.4, 0.013, 0.3)
NEAR = (640, 16, 0.007, 1.3, 0.019, 4.0)


class Art:
    def __init__(self):
        self.symbols = []

    def symbol(self, name, body, cls=None, frames=None, labels=(), comment=None):
        head = "<symbol %s>" % attrs(name=name, class_=cls, frames=frames)
        lines = []
        if comment:
            lines.append("  <!-- %s -->" % comment)
        lines.append("  " + head)
        for label, frame in labels:
            lines.append('    <label name="%s" frame="%d"/>' % (label, frame))
        for item in body:
            for ln in item.split("\n"):
                lines.append("    " + ln)
        lines.append("  </symbol>")
        self.symbols.append("\n".join(lines))


def keys_xml(keys):
    return "".join("\n  <key %s/>" % attrs(**k) for k in keys)


def child(name, symbol, keys=(), **kw):
    body = keys_xml(keys)
    a = attrs(name=name, symbol=symbol, **kw)
    return "<child %s/>" % a if not body else "<child %s>%s\n</child>" % (a, body)


def shapes(name, items, keys=(), **kw):
    inner = "".join("\n  " + s for s in items) + keys_xml(keys)
    return "<shapes %s>%s\n</shapes>" % (attrs(name=name, **kw), inner)


def bitmap(name, file, keys=(), **kw):
    body = keys_xml(keys)
    a = attrs(name=name, file=file, smoothing=True, **kw)
    return "<bitmap %s/>" % a if not body else "<bitmap %s>%s\n</bitmap>" % (a, body)


def text(name, content, keys=(), **kw):
    kw.setdefault("font", "Noto Naskh Arabic")
    body = "".join("<key %s/>" % attrs(**k) for k in keys)
    return "<text %s>%s%s</text>" % (attrs(name=name, **kw), esc(content), body)


# --- small pieces of drawing -------------------------------------------------------------------

def round_button_base(r=22):
    return [circle(0, 2.5, r + 1, PAL["shadow"], 0.08), circle(0, 0, r, PAL["sagePale"], line="#d3ded0",
                                                                 lineWidth=1)]


def icon_back():
    return [poly([(-11, -3), (2, -3), (2, -10), (12, 0), (2, 10), (2, 3), (-11, 3)], PAL["icon"])]


def icon_home():
    return [poly([(-12, 0), (0, -12), (12, 0), (9, 0), (9, 11), (-9, 11), (-9, 0)], PAL["icon"]),
            rrect(-3, 3, 6, 8, 1.5, PAL["sagePale"])]


def icon_menu():
    return [rrect(-11, -9, 22, 4, 2, PAL["icon"]), rrect(-11, -2, 22, 4, 2, PAL["icon"]),
            rrect(-11, 5, 22, 4, 2, PAL["icon"])]


def icon_info():
    return [circle(0, -8, 2.8, PAL["icon"]), rrect(-2.5, -3, 5, 14, 2, PAL["icon"])]


def icon_note(colour, alpha=None):
    return [ellipse(-10, 3, 11, 8, colour, alpha), rect(-1.5, -12, 2.8, 18, colour, alpha),
            poly([(1, -12), (10, -8), (10, -3), (1, -6.5)], colour, alpha)]


def icon_cross(colour):
    return [bar(-7, -7, 7, 7, 3.6, colour), bar(-7, 7, 7, -7, 3.6, colour)]


def leaf_badge(cx, cy, r, fill, leafcol):
    return [circle(cx, cy, r, fill), poly(leaf_points(cx, cy, r * 1.3, r * 0.62, -40), leafcol),
            bar(cx - r * 0.42, cy + r * 0.42, cx + r * 0.2, cy - r * 0.2, 1.2, fill)]


def tree_shapes(kind):
    """A small tree standing on (0, 0), in the colours of one season."""
    trunk = "#8a6a55"
    out = [ellipse(-46, -6, 92, 14, PAL["shadow"], 0.12)]
    if kind == "winter":
        out += [ellipse(-56, -9, 112, 18, "#fbfcfd", 0.95)]
        out += [poly([(-6, 0), (-3, -92), (3, -92), (6, 0)], "#6e625a")]
        for ax, ay, bx, by, w in ((0, -40, -38, -96, 4), (0, -50, 36, -104, 4), (0, -70, -16, -128, 3),
                                  (0, -72, 18, -124, 3), (-24, -70, -50, -84, 2.4), (22, -78, 50, -88, 2.4)):
            out.append(bar(ax, ay, bx, by, w, "#6e625a"))
        for x, y in ((-38, -97), (36, -105), (-16, -129), (18, -125), (-50, -85), (50, -89)):
            out.append(ellipse(x - 7, y - 3.5, 14, 6, "#ffffff"))
        return out
    canopy = {"spring": "#f1c1cc", "summer": "#6fa76b", "autumn": "#e3a05b"}[kind]
    light = {"spring": "#f8d9df", "summer": "#8cbc80", "autumn": "#eab672"}[kind]
    out += [poly([(-7, 0), (-4, -70), (4, -70), (7, 0)], trunk), bar(0, -52, -20, -74, 3.5, trunk),
            bar(0, -58, 18, -80, 3.5, trunk)]
    for cx, cy, r in ((-32, -82, 30), (32, -82, 30), (0, -104, 38), (-18, -126, 26), (20, -126, 25)):
        out.append(circle(cx, cy, r, canopy))
    for cx, cy, r in ((-22, -112, 14), (14, -128, 10), (-40, -88, 10)):
        out.append(circle(cx, cy, r, light, 0.8))
    rnd = random.Random(kind)
    dots = {"spring": ("#ffffff", 2.6, 18), "summer": ("#d9634f", 3.4, 9), "autumn": ("#cc6a45", 5.5, 8)}[kind]
    for _ in range(dots[2]):
        a, d = rnd.uniform(0, 2 * math.pi), rnd.uniform(0, 40)
        out.append(circle(round(math.cos(a) * d * 1.2, 1), round(-100 + math.sin(a) * d, 1), dots[1], dots[0],
                          0.9))
    if kind == "autumn":
        for x, y, ang in ((40, -30, 20), (56, -12, -40), (-48, -20, 60)):
            out.append(poly(leaf_points(x, y, 12, 6, ang, 6), "#d9824f"))
    return out


def flower_shapes(cx, cy, r, petal, centre="#f3d27a"):
    out = []
    for k in range(5):
        a = math.radians(k * 72 - 90)
        out.append(circle(round(cx + math.cos(a) * r * 0.62, 1), round(cy + math.sin(a) * r * 0.62, 1), r * 0.5,
                          petal))
    out.append(circle(cx, cy, r * 0.32, centre))
    return out


def bird_shapes():
    """A few far-away birds: two thin strokes each."""
    out = []
    for x, y, s in ((470, 44, 1.0), (502, 62, 0.8), (446, 68, 0.7), (612, 36, 0.6)):
        out.append(bar(x - 9 * s, y - 4 * s, x, y, 1.8, "#6d7f86", 0.7))
        out.append(bar(x, y, x + 9 * s, y - 4 * s, 1.8, "#6d7f86", 0.7))
    return out


def sprig(x, y):
    """A small ornament of leaves on a curved stem, for a panel's corner."""
    out = [bar(x, y + 24, x + 18, y + 2, 1.6, "#b9d0bc"), bar(x + 18, y + 2, x + 46, y - 10, 1.6, "#b9d0bc")]
    for lx, ly, ang, ln in ((x + 6, y + 12, -120, 16), (x + 18, y + 14, 20, 14), (x + 26, y - 6, -100, 14),
                            (x + 36, y + 2, 10, 13), (x + 48, y - 12, -20, 12)):
        out.append(poly(leaf_points(lx, ly, ln, ln * 0.45, ang, 6), "#c9dccb"))
    return out


def cloud_shapes(w):
    s = w / 120.0
    return [ellipse(-60 * s, -14 * s, 120 * s, 34 * s, "#ffffff", 0.9),
            circle(-24 * s, -16 * s, 24 * s, "#ffffff", 0.9), circle(12 * s, -22 * s, 30 * s, "#ffffff", 0.9),
            circle(40 * s, -8 * s, 18 * s, "#ffffff", 0.9)]


def build_art():
    art = Art()
    S = shape_line
    wide_w, wide_h = WIDE_X1 - WIDE_X0, WIDE_Y1 - WIDE_Y0
    grad_scale = dict(scaleX=wide_w / 4.0, scaleY=wide_h / 64.0)

    # --- the document ---------------------------------------------------------------------------
    art.symbol("Main", [
        child("main_anim", "Background"),
        child("page_manager_css", "PageArea", x=512, y=104),
        child("main_title_css", "Header"),
        child("system_menu_css", "SystemBar", x=STAGE_W, y=0),
        child("intro_mc", "Intro"),
    ], cls="Vorel", comment="The document: background, page area, header, system bar, and the intro on top.")

    # --- intro: night turns to dawn, the sun rises, a sprout grows, the title appears, all fades --
    hills = hill_points(600, 18, 0.006, 0.4, 0.021, 1.0)
    stars = []
    rnd = random.Random(21)
    for _ in range(46):
        stars.append(circle(round(rnd.uniform(-380, 1400), 1), round(rnd.uniform(-80, 420), 1),
                            round(rnd.uniform(0.9, 2.2), 1), "#fdf6e3", round(rnd.uniform(0.5, 0.95), 2)))
    # Everything fades out by frame 58 and is gone on the last two frames, so that nothing of the
    # intro can stand in the way of a tap, even for a moment, once its last frame is reached.
    fade_out = [dict(frame=46, tween=True), dict(frame=58, alpha=0)]
    art.symbol("Intro", [
        shapes("night", [rect(WIDE_X0, WIDE_Y0, wide_w, wide_h, "#3c5566")], to=58, keys=fade_out),
        bitmap("dawn", "media/art/dawn.png", x=WIDE_X0, y=WIDE_Y0, alpha=0, **grad_scale,
               to=58, keys=[dict(frame=8, tween=True), dict(frame=34, alpha=1)] + fade_out),
        shapes("stars", stars, to=58, keys=[dict(frame=4, tween=True), dict(frame=26, alpha=0)]),
        shapes("sun", [circle(0, 0, 120, "#fbe7b5", 0.18), circle(0, 0, 86, "#fbe3a6", 0.3),
                       circle(0, 0, 56, "#f7d58b")], x=512, y=720,
               to=58, keys=[dict(frame=10, tween=True), dict(frame=40, y=440)] + fade_out),
        shapes("hillsNight", [poly(hills, "#2c4a42")], to=58, keys=fade_out),
        shapes("hillsDay", [poly(hills, "#8fb98a")], alpha=0,
               to=58, keys=[dict(frame=10, tween=True), dict(frame=40, alpha=1)] + fade_out),
        shapes("sprout", [bar(0, 0, 0, -88, 5, "#5f8f63"),
                          poly(leaf_points(-24, -66, 46, 20, 200), "#7aa97f"),
                          poly(leaf_points(26, -84, 52, 22, -25), "#86b38a"),
                          poly(leaf_points(0, -96, 18, 9, -90, 6), "#9cc69a")],
               x=512, y=604, scale=0.05, alpha=0,
               to=58, keys=[dict(frame=12, alpha=1, tween=True), dict(frame=36, scale=1)] + fade_out),
        shapes("plaque", soft_shadow(282, 150, 460, 190, 34, 8) +
               [rrect(282, 150, 460, 190, 34, PAL["paper"], 0.92, line=PAL["paperLine"], lineWidth=1.5)]
               + leaf_badge(512, 182, 15, PAL["sage"], "#fbf7ee"),
               alpha=0, to=58, keys=[dict(frame=20, tween=True), dict(frame=34, alpha=1)] + fade_out),
        text("title", S("باغ چهار فصل"), x=282, y=196, width=460, height=96, size=56, bold=True,
             color=PAL["deep"], align="center", alpha=0,
             to=58, keys=[dict(frame=22, tween=True), dict(frame=36, alpha=1)] + fade_out),
        text("subtitle", S("کتابی کوچک برای روزهای آرام"), x=282, y=282, width=460, height=48, size=22,
             color="#7b6a58", align="center", alpha=0,
             to=58, keys=[dict(frame=30, tween=True), dict(frame=42, alpha=1)] + fade_out),
    ], frames=60, comment="intro_mc: 2.5 seconds; the program stops it on frame 1 until the content has loaded "
                          "and adds the script of its last frame.")

    # --- background: home frame 1 ("home"), inner frame 16 ("inner") ------------------------------
    art.symbol("Background", [
        bitmap("sky", "media/art/sky.png", x=WIDE_X0, y=WIDE_Y0, **grad_scale),
        shapes("sun", [circle(0, 0, 110, "#fff3cf", 0.35), circle(0, 0, 74, "#fcebbd", 0.45),
                       circle(0, 0, 46, "#f8d98f")], x=806, y=150, tween=True,
               keys=[dict(frame=16, x=826, y=122)]),
        child("clouds", "Clouds"),
        shapes("birds", bird_shapes()),
        child("landscape", "Landscape", tween=True, keys=[dict(frame=16, y=36)]),
        shapes("veil", [rect(WIDE_X0, WIDE_Y0, wide_w, wide_h, "#f6f0e2")], alpha=0, tween=True,
               keys=[dict(frame=16, alpha=0.62)]),
        child("MainMenu", "EnterButton", x=512, y=604, to=8, tween=True, keys=[dict(frame=8, alpha=0, scale=0.86)]),
        child("aboutBook", "AboutPill", x=512, y=690, to=8, tween=True, keys=[dict(frame=8, alpha=0, scale=0.86)]),
    ], cls="MainAnim", frames=16, labels=(("home", 1), ("inner", 16)),
        comment="MainAnim: frame 1 is the home screen, frame 16 the backdrop of inner pages.")

    art.symbol("Clouds", [
        shapes("cloud1", cloud_shapes(150), x=150, y=120, tween=True,
               keys=[dict(frame=240, x=230, tween=True), dict(frame=480, x=150)]),
        shapes("cloud2", cloud_shapes(110), x=560, y=74,
               tween=True, keys=[dict(frame=240, x=500, tween=True), dict(frame=480, x=560)]),
        shapes("cloud3", cloud_shapes(170), x=1010, y=150,
               tween=True, keys=[dict(frame=240, x=1080, tween=True), dict(frame=480, x=1010)]),
        shapes("cloud4", cloud_shapes(130), x=-200, y=96,
               tween=True, keys=[dict(frame=240, x=-140, tween=True), dict(frame=480, x=-200)]),
        shapes("cloud5", cloud_shapes(120), x=1290, y=90,
               tween=True, keys=[dict(frame=240, x=1240, tween=True), dict(frame=480, x=1290)]),
    ], frames=480, comment="Clouds drifting slowly, a 20-second loop.")

    flowers = []
    rnd = random.Random(8)
    for _ in range(34):
        x = rnd.uniform(WIDE_X0 + 20, WIDE_X1 - 20)
        if 380 < x < 650:
            continue
        y = hill_y(*NEAR, x) + rnd.uniform(14, 110)
        col = rnd.choice(["#f6c3cf", "#fdf6e3", "#f3d27a", "#e9a98f"])
        flowers += flower_shapes(round(x, 1), round(y, 1), round(rnd.uniform(5, 8), 1), col)
    path = [(494, hill_y(*NEAR, 494) + 4), (530, hill_y(*NEAR, 530) + 4), (600, 790), (660, WIDE_Y1),
            (380, WIDE_Y1), (446, 790)]
    trees = []
    for kind, x in (("spring", 150), ("summer", 330), ("autumn", 700), ("winter", 884)):
        trees.append(shapes("tree_" + kind, tree_shapes(kind), x=x, y=round(hill_y(*MID, x) + 14, 1)))
    art.symbol("Landscape", [
        shapes("farHills", [poly(hill_points(*FAR), "#c3dcc6")]),
        shapes("midHills", [poly(hill_points(*MID), "#a8cda5")]),
        *trees,
        shapes("nearHills", [poly(hill_points(*NEAR), "#92bf8c")]),
        shapes("path", [poly([(round(x, 1), round(y, 1)) for x, y in path], "#efe3c8")]),
        shapes("pond", [ellipse(150, 700, 190, 46, "#9cc9d6"), ellipse(168, 708, 150, 26, "#b9dde6"),
                        ellipse(200, 712, 40, 6, "#ffffff", 0.6)]),
        shapes("flowers", flowers),
    ], comment="The garden: hills, four trees (one for each season), a path and a pond.")

    art.symbol("EnterButton", [
        shapes("face", soft_shadow(-150, -36, 300, 72, 36, 6) +
               [rrect(-150, -36, 300, 72, 36, PAL["sage"]),
                rrect(-143, -29, 286, 58, 29, PAL["sage"], 0, line="#c4d8c9", lineWidth=1.2)]
               + leaf_badge(112, 0, 16, "#fbf7ee", PAL["sage"])),
        text("label", S("ورود به باغ"), x=-130, y=-28, width=226, height=56, size=28, bold=True,
             color=PAL["white"], align="center"),
    ], cls="mainMenu_button", comment="The home screen's button \"MainMenu\": opens the page of that id.")

    art.symbol("AboutPill", [
        shapes("face", soft_shadow(-92, -22, 184, 44, 22, 4) +
               [rrect(-92, -22, 184, 44, 22, PAL["paper"], 0.95, line=PAL["paperLine"], lineWidth=1)]),
        text("label", S("درباره‌ی کتاب"), x=-84, y=-19, width=168, height=38, size=19, color=PAL["deep"],
             align="center"),
    ], cls="info_button", comment="Home screen button \"aboutBook\": opens the page of that id.")

    # --- header with the book's name (placed by the layout as "main_title_css") -------------------
    art.symbol("Header", [
        child("exitButton", "ExitArt", x=40, y=38),
        shapes("ribbon", soft_shadow(74, 10, 300, 56, 22, 5) +
               [rrect(74, 10, 300, 56, 22, PAL["paper"], 0.96, line=PAL["paperLine"], lineWidth=1.2)]
               + leaf_badge(345, 38, 17, PAL["sage"], "#fbf7ee")),
        text("bookName", S("باغ چهار فصل"), x=90, y=12, width=228, height=52, size=26, bold=True,
             color=PAL["deep"], align="right"),
    ], comment="main_title_css: the book's name at the top left; holds the exit button (desktop only).")

    art.symbol("ExitArt", [
        shapes("face", [circle(0, 2.5, 21, PAL["shadow"], 0.08),
                        circle(0, 0, 20, PAL["paper"], line=PAL["paperLine"], lineWidth=1.2)]
               + icon_cross("#b0695a")),
    ], cls="ExitButton")

    # --- system bar: frame 1 on the home page, frame 10 on inner pages ----------------------------
    nav_in = dict(frame=10, alpha=1)
    art.symbol("SystemBar", [
        shapes("pill", soft_shadow(-132, 10, 112, 56, 28, 5) +
               [rrect(-132, 10, 112, 56, 28, PAL["paper"], 0.96, line=PAL["paperLine"], lineWidth=1.2)]),
        child("soundButton", "SoundArt", x=-48, y=38),
        child("aboutBook", "InfoArt", x=-104, y=38),
        shapes("navPill", soft_shadow(-310, 10, 164, 56, 28, 5) +
               [rrect(-310, 10, 164, 56, 28, PAL["paper"], 0.96, line=PAL["paperLine"], lineWidth=1.2)],
               from_=2, y=-64, alpha=0, tween=True, keys=[dict(frame=10, y=0, alpha=1)]),
        child("backButtonDispatcher", "BackArt", x=-174, y=-26, from_=2, alpha=0, tween=True,
              keys=[dict(nav_in, y=38)]),
        child("homePage", "HomeArt", x=-228, y=-26, from_=2, alpha=0, tween=True, keys=[dict(nav_in, y=38)]),
        child("MainMenu", "MenuArt", x=-282, y=-26, from_=2, alpha=0, tween=True, keys=[dict(nav_in, y=38)]),
    ], cls="SystemMenu", frames=10,
        comment="system_menu_css: sound and about buttons; back, home and contents slide in for inner pages.")

    for name, cls, icon in (("BackArt", "back_button", icon_back()), ("HomeArt", "home_button", icon_home()),
                            ("MenuArt", "mainMenu_button", icon_menu()), ("InfoArt", "info_button", icon_info())):
        art.symbol(name, [shapes("face", round_button_base() + icon)], cls=cls)

    art.symbol("SoundArt", [
        shapes("face", round_button_base()),
        shapes("musicOn", icon_note(PAL["icon"]), to=1),
        shapes("musicOff", icon_note(PAL["icon"], 0.4) + [bar(-11, -11, 11, 11, 3, PAL["terra"])], from_=2),
    ], cls="SoundButton", frames=2, comment="Frame 1: music on; frame 2: music off.")

    # --- the page area: frame 1 closed, frame 10 open -------------------------------------------------
    card = soft_shadow(-480, 0, 960, 648, 26, 7) + [
        rrect(-480, 0, 960, 648, 26, PAL["paper"], line=PAL["paperLine"], lineWidth=1.5),
        poly(leaf_points(-452, 628, 30, 12, -35), "#c9dccb"), poly(leaf_points(-432, 632, 22, 9, 10), "#d7e5d6"),
        poly(leaf_points(452, 628, 30, 12, 215), "#c9dccb"), poly(leaf_points(432, 632, 22, 9, 170), "#d7e5d6"),
    ] + sprig(-462, 30)
    art.symbol("PageArea", [
        shapes("card", card, y=24, alpha=0, keys=[dict(frame=10, y=0, alpha=1)], tween=True),
        child("pageBody", "PageBody", x=-460, y=218, alpha=0, tween=True, keys=[dict(frame=10, alpha=1)]),
        child("title_mc", "TitleStrip", y=12, alpha=0, tween=True, keys=[dict(frame=10, y=0, alpha=1)]),
    ], cls="PageAnim", frames=10,
        comment="page_manager_css (registration point at the top centre of the card).")

    # The zoom puts the page manager back at (0, 0) of its parent at every page change, so it
    # stands at the origin of a plain clip that places the body area inside the card.
    art.symbol("PageBody", [child("page_manager", "PageManagerArt")],
               comment="Places the page manager (and so every page body) inside the card.")
    art.symbol("PageManagerArt", [rrect(0, 0, 920, 412, 16, PAL["inset"])], cls="PageManager",
               comment="The page manager's size (920 by 412) is the rectangle the pinch zoom watches.")

    art.symbol("TitleStrip", [
        shapes("mat", soft_shadow(176, 16, 290, 190, 14, 5) +
               [rrect(176, 16, 290, 190, 14, "#ffffff", line=PAL["paperLine"], lineWidth=1.2)]),
        child("image_mc", "TitleImage", x=186, y=26),
        child("title_mc", "TitleRibbon", x=156, y=111),
    ], cls="PageTitles")

    # The placeholder is a child of its own, so that the first image (or a failed load) takes
    # it away; shapes drawn on the symbol itself would stay behind every image.
    art.symbol("TitleImage", [
        shapes("placeholder", [rect(0, 0, 270, 180, "#e9efe6"), poly(leaf_points(135, 90, 70, 30, -35), "#cfdecd")]),
    ], cls="ImageTitle", comment="Placeholder: every title image is shown at 270 by 180.")

    ribbon = soft_shadow(-604, -32, 604, 64, 18, 5) + [
        rrect(-604, -32, 604, 64, 18, PAL["sage"]),
        rrect(-597, -25, 590, 50, 13, PAL["sage"], 0, line="#c4d8c9", lineWidth=1),
    ]
    art.symbol("TitleRibbon", [
        shapes("ribbon", ribbon, scaleX=0.04, alpha=0, tween=True, keys=[dict(frame=8, scaleX=1, alpha=1)]),
        child("title_txt", "TitleText", x=-588, y=-29, alpha=0,
              keys=[dict(frame=5, alpha=0, tween=True), dict(frame=12, alpha=1)]),
    ], cls="TextTitle", frames=12, comment="Frame 1: the title closed; frame 12: open.")

    art.symbol("TitleText", [
        text("title_txt", "", x=0, y=0, width=556, height=58, size=30, bold=True, color=PAL["white"],
             align="right"),
    ])

    # --- page bodies ------------------------------------------------------------------------------
    art.symbol("TextPageArt", [child("scrollMC", "TextArea", x=10, y=8)], cls="TextPage",
               comment="scrollMC's bounds become the web view's rectangle.")
    art.symbol("TextArea", [rect(0, 0, 900, 396, "#ffffff", 0)])
    art.symbol("MenuPageArt", [rect(0, 0, 920, 412, "#ffffff", 0)], cls="PageMenus",
               comment="Its size (920 by 412) is the menu area.")

    # Rows are stacked by their height plus 4; the clear strip above the background makes the
    # row's bounds start at its origin, so that neighbours stand 12 units apart.
    art.symbol("MenuRow", [
        shapes("gap", [rect(-360, 0, 720, 8, "#ffffff", 0)]),
        child("back_mc", "RowBack", y=8),
        shapes("bullet", leaf_badge(334, 44, 11, PAL["sage"], "#fbf7ee")),
        child("menu_txt", "RowText", x=-340, y=11),
    ], cls="MenuElement", comment="One menu row; origin at its horizontal centre and top edge.")
    art.symbol("RowBack", [
        rrect(-360, 2, 720, 60, 12, PAL["shadow"], 0.07),
        rrect(-360, 0, 720, 60, 12, "#fffaf2", line=PAL["paperLine"], lineWidth=1),
        rrect(349, 10, 5, 40, 2.5, PAL["sageLight"]),
    ])
    art.symbol("RowText", [
        text("menu_txt", "", x=0, y=6, width=652, height=44, size=22, color=PAL["ink"], align="right",
             multiline=True, wordWrap=True),
    ])

    header = """<?xml version="1.0" encoding="UTF-8"?>
<!-- The art of "The Garden of Four Seasons". Made by make-media.py: edit that script, not this file.

     Classes linked to symbols: Vorel, MainAnim, SystemMenu, PageAnim, PageManager, PageTitles,
     ImageTitle, TextTitle, TextPage, PageMenus, MenuElement, SoundButton, ExitButton, back_button,
     home_button, info_button, mainMenu_button.
     Instance names the program relies on: intro_mc, page_manager_css, system_menu_css, main_title_css,
     title_mc (in the page area and in the titles), image_mc, title_txt (clip and field), scrollMC,
     menu_txt (clip and field), back_mc, backButtonDispatcher, MainMenu; buttons named after page ids
     (homePage, MainMenu, aboutBook).
     Captions are stored joined and in visual order, as the program's text fields expect. -->
<art width="%d" height="%d" fps="%d" document="Main">
""" % (STAGE_W, STAGE_H, FPS)
    with open(out_path("art.xml"), "w", encoding="utf-8") as f:
        f.write(header + "\n\n".join(art.symbols) + "\n</art>\n")


# ---------------------------------------------------------------------------------------------
# Music: a slow, gentle piece in D major, about three minutes long. Soft pads of sine tones on a
# slow chord progression, a low bass, and a music-box melody on the chord tones; sox adds the
# room (reverb), lame encodes it small (48 kbit/s mono on average).
#
# The player loops it, so it is made as a loop: one pass of the progression, with the notes still
# ringing at its end (and the room's echo of them) sounding on at its start, and no fades. lame
# encodes it with its info frame (average bitrate: at a constant 48 kbit/s a frame at 22.05 kHz is
# too small to hold it), which tells the player the encoder's delay and padding, so that exactly
# the loop's samples are played and nothing silent comes between two passes.

RATE = 22050
CHORD_SECONDS = 4.0
# Chords as MIDI notes: (bass, pad notes...). Four-bar phrases, the last phrase resolving home.
D, Bm, G, A, Em, Fsm, Gmaj7, Dsus = ([38, 62, 66, 69], [35, 59, 62, 66], [31, 59, 62, 67], [33, 61, 64, 69],
                                     [28, 59, 64, 67], [30, 61, 66, 69], [31, 62, 66, 71], [38, 62, 67, 69])
PROGRESSION = ([D, Bm, G, A] * 2 + [Em, G, D, A] + [D, Fsm, Gmaj7, A] + [Bm, G, D, Dsus] +
               [G, D, Em, A] + [D, Bm, Gmaj7, A] + [Em, Fsm, G, A] + [D, Bm, G, A] + [G, A, D, Dsus] +
               [Bm, Gmaj7, Em, A] + [D, D])
PENTATONIC = [62, 64, 66, 69, 71, 74, 76, 78, 81]


def midi_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def add_tone(buf, start, seconds, hz, amp, attack, release, harmonics=((1, 1.0),), decay=None, detune=0.0):
    """Adds a tone to buf, which is a loop: a tone that runs past its end goes on at its start."""
    n0 = int(start * RATE)
    n = min(int(seconds * RATE), len(buf))
    a_n, r_n = max(1, int(attack * RATE)), max(1, int(release * RATE))
    two_pi = 2 * math.pi
    parts = [(two_pi * hz * k / RATE, w) for k, w in harmonics]
    if detune:
        parts += [(two_pi * (hz + detune) * k / RATE, w * 0.6) for k, w in harmonics]
    total = sum(w for _, w in parts)
    sin = math.sin
    exp = math.exp
    for i in range(n):
        if i < a_n:
            env = 0.5 - 0.5 * math.cos(math.pi * i / a_n)
        elif i > n - r_n:
            env = 0.5 - 0.5 * math.cos(math.pi * (n - i) / r_n)
        else:
            env = 1.0
        if decay:
            env *= exp(-i / (decay * RATE))
        s = 0.0
        for w_step, w in parts:
            s += w * sin(w_step * i)
        buf[(n0 + i) % len(buf)] += amp * env * s / total


def make_music():
    rnd = random.Random(1402)
    buf = [0.0] * int(len(PROGRESSION) * CHORD_SECONDS * RATE)
    last_note = 69
    for idx, chord in enumerate(PROGRESSION):
        t = idx * CHORD_SECONDS
        bass, pad = chord[0], chord[1:]
        add_tone(buf, t, CHORD_SECONDS + 1.6, midi_hz(bass + 12), 0.16, 0.8, 1.8, ((1, 1.0), (2, 0.18)))
        for note in pad:
            add_tone(buf, t, CHORD_SECONDS + 1.8, midi_hz(note), 0.07, 1.4, 2.2, ((1, 1.0), (2, 0.12)), detune=0.7)
        # the melody: two to four music-box notes per chord, on chord tones or nearby scale notes
        beats = sorted(rnd.sample([0.0, 1.0, 1.5, 2.0, 3.0], rnd.choice((2, 3, 3, 4))))
        if idx >= len(PROGRESSION) - 2:
            beats = [0.0]
        for b in beats:
            pcs = {p % 12 for p in chord}
            choices = [p for p in PENTATONIC if p % 12 in pcs and abs(p - last_note) <= 7] or \
                      [p for p in PENTATONIC if abs(p - last_note) <= 5]
            note = rnd.choice(choices)
            last_note = note
            add_tone(buf, t + b, 3.2, midi_hz(note + 12), 0.11, 0.006, 0.4, ((1, 1.0), (2, 0.25), (3, 0.08)),
                     decay=0.9)
    peak = max(abs(v) for v in buf) or 1.0
    frames = bytearray()
    for v in buf:
        frames += struct.pack("<h", int(max(-1.0, min(1.0, v / peak * 0.8)) * 32000))
    with tempfile.TemporaryDirectory() as tmp:
        dry = os.path.join(tmp, "dry.wav")
        wet = os.path.join(tmp, "wet.wav")
        # Two passes in a row through the room; the second one, kept, starts with the echo of the
        # first one's end, as every pass after the first does when the loop plays.
        with wave.open(dry, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(bytes(frames) * 2)
        subprocess.run(["sox", "-R", dry, wet, "reverb", "45", "50", "85", "100", "12", "remix", "-",
                        "highpass", "40", "lowpass", "7000", "gain", "-n", "-2",
                        "trim", "%ds" % len(buf), "%ds" % len(buf)],
                       check=True)
        subprocess.run(["lame", "--quiet", "-m", "m", "--abr", "48", "--resample", "22.05", "--tt", "Garden theme",
                        "--ta", "Garden of Four Seasons", wet, out_path("media", "music", "garden-theme.mp3")],
                       check=True)


def main(argv):
    parts = argv[1:] or ["art", "images", "music"]
    unknown = [p for p in parts if p not in ("art", "images", "music")]
    if unknown:
        sys.exit("unknown part(s): %s (choose from art, images, music)" % ", ".join(unknown))
    if "images" in parts:
        make_images()
    if "art" in parts:
        build_art()
    if "music" in parts:
        make_music()


if __name__ == "__main__":
    main(sys.argv)
