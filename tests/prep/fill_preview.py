#!/usr/bin/python3
"""Fills on the converter's screen stay inside their regions.

A drawing of widths and fills (made here with python3-ezdxf: wide, tapering and bulged polyline
segments, donuts, solid hatches with islands by each style, a pattern hatch, SOLID, TRACE) and
the corpus drawings that have fills go through quilmar-prep --fit, quilmar and tools/preview
(Free Pascal on a virtual display). In each picture every lit pixel must lie within a pixel of
what some statement draws (a SOLID's triangle, a line's box, a text's cells): a fill that
leaked through its outline lights the screen beyond. And every SOLID's fill must have taken:
its seed (as the generated program has it) is lit.

    fill_preview.py QUILMAR_PREP QUILMAR SOURCE_DIR [CORPUS_DIR]

Exits 77 (skipped) without a corpus when QUILMAR_REQUIRE_CORPUS is not set, after checking the
drawing made here.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

import ezdxf
import matplotlib.image

WIDTH, HEIGHT = 640, 200  # the converter's screen; the window below it stays dark
VERTICAL = 0.843
CORPUS_WITH_FILLS = ["v21.dxf", "rendering.dxf", "Summing Centroids v2.dxf", "polygon_arcs.dxf",
                     "sample.dxf", "uncommon.dxf", "A_000217.dxf"]
SKIPPED = 77
FLOOD_FILL = re.compile(r"^  FloodFill\( *(-?[0-9]+), *(-?[0-9]+),15 \);", re.MULTILINE)


def fixture(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (20, 0), (20, 15), (40, 5)], dxfattribs={"const_width": 2})
    msp.add_lwpolyline([(0, 25, 0, 6, 0), (30, 25, 0, 0, 0)], format="xyseb")
    msp.add_lwpolyline([(50, 0, 1, 1, 0.5), (70, 0, 3, 1, -0.8), (90, 10, 1, 1, 0)], format="xyseb")
    msp.add_lwpolyline([(110, 10, 8, 8, 1), (130, 10, 8, 8, 1)], format="xyseb", close=True)
    msp.add_lwpolyline([(145, 10, 10, 10, 1), (155, 10, 10, 10, 1)], format="xyseb", close=True)
    for style, left in ((0, 0), (1, 65), (2, 130)):
        hatch = msp.add_hatch()
        hatch.dxf.hatch_style = style
        hatch.paths.add_polyline_path([(left, 40), (left + 60, 40), (left + 60, 80), (left, 80)],
                                      is_closed=True, flags=1)
        hatch.paths.add_polyline_path([(left + 10, 50), (left + 50, 50), (left + 50, 70), (left + 10, 70)],
                                      is_closed=True, flags=16)
        hatch.paths.add_polyline_path([(left + 20, 55), (left + 40, 55), (left + 40, 65), (left + 20, 65)],
                                      is_closed=True)
    disc = msp.add_hatch()
    disc.paths.add_edge_path(flags=1).add_arc((90, 105), 18, 0, 360)
    disc.paths.add_polyline_path([(85, 100), (95, 100), (95, 110), (85, 110)], is_closed=True)
    pattern = msp.add_hatch()
    pattern.set_pattern_fill("ANSI31", scale=2)
    pattern.paths.add_polyline_path([(120, 90), (160, 90), (160, 120), (120, 120)], is_closed=True, flags=1)
    msp.add_solid([(0, 90), (20, 90), (0, 100), (20, 100)])
    msp.add_trace([(30, 90), (60, 92), (30, 100), (60, 98)])
    msp.add_polyline2d([(0, 110), (30, 110), (30, 125)],
                       dxfattribs={"default_start_width": 1.5, "default_end_width": 1.5})
    doc.saveas(path)


def pixel(x, y):
    """The converter's pixel of a written point (graphics rows, 0 at the top)."""
    return math.floor(x), 199 - math.floor(VERTICAL * y)


def allowed_mask(prepared):
    """Where the statements of the prepared drawing may light pixels, a pixel's slack around."""
    mask = [[False] * WIDTH for _ in range(HEIGHT)]

    def box(x0, y0, x1, y1):
        for row in range(max(0, min(y0, y1) - 1), min(HEIGHT, max(y0, y1) + 2)):
            for column in range(max(0, min(x0, x1) - 1), min(WIDTH, max(x0, x1) + 2)):
                mask[row][column] = True

    def triangle(corners):
        # The pixels of the triangle itself, and the outline's pixels.
        (ax, ay), (bx, by), (cx, cy) = corners
        for row in range(max(0, min(ay, by, cy) - 1), min(HEIGHT, max(ay, by, cy) + 2)):
            for column in range(max(0, min(ax, bx, cx) - 1), min(WIDTH, max(ax, bx, cx) + 2)):
                if near_triangle(column, row, corners):
                    mask[row][column] = True
        for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
            line(x0, y0, x1, y1)

    def line(x0, y0, x1, y1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            x = round(x0 + (x1 - x0) * k / steps)
            y = round(y0 + (y1 - y0) * k / steps)
            box(x, y, x, y)

    for e in ezdxf.readfile(prepared).modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            line(*pixel(e.dxf.start.x, e.dxf.start.y), *pixel(e.dxf.end.x, e.dxf.end.y))
        elif kind == "SOLID":
            corners = [pixel(e.dxf.get("vtx%d" % i).x, e.dxf.get("vtx%d" % i).y) for i in range(3)]
            triangle(corners)
        elif kind in ("CIRCLE", "ARC"):
            x, y = pixel(e.dxf.center.x, e.dxf.center.y)
            r = math.floor(e.dxf.radius) + 2
            box(x - r, y - r, x + r, y + r)
        elif kind == "POINT":
            box(*pixel(e.dxf.location.x, e.dxf.location.y), *pixel(e.dxf.location.x, e.dxf.location.y))
        elif kind == "TEXT":
            x = math.floor(e.dxf.insert.x)
            y = 191 - math.floor(VERTICAL * e.dxf.insert.y)
            box(x, y - 9, x + 8 * len(e.dxf.text) + 1, y + 9)
    return mask


def near_triangle(x, y, corners):
    """Whether the pixel's centre lies within a pixel of the triangle."""
    (ax, ay), (bx, by), (cx, cy) = corners
    area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    if area == 0:
        return False
    for (px, py), (qx, qy) in (((ax, ay), (bx, by)), ((bx, by), (cx, cy)), ((cx, cy), (ax, ay))):
        edge = math.hypot(qx - px, qy - py)
        side = ((qx - px) * (y - py) - (qy - py) * (x - px)) / edge
        if side * (1 if area > 0 else -1) < -1.5:
            return False
    return True


def check(name, drawing, prep, quilmar, preview, folder):
    """The failures of one drawing, as text lines."""
    short = "DRAWING"
    subprocess.run([prep, "-q", "--fit", "-f", drawing, os.path.join(folder, short + ".DXF")], check=True)
    subprocess.run([quilmar], input=(short + "\r").encode(), cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    picture = os.path.join(folder, short + ".png")
    subprocess.run([preview, os.path.join(folder, short + ".PAS"), picture], check=True,
                   stdout=subprocess.DEVNULL)
    image = matplotlib.image.imread(picture)
    mask = allowed_mask(os.path.join(folder, short + ".DXF"))
    with open(os.path.join(folder, short + ".PAS"), encoding="latin-1") as program:
        seeds = [(int(x), int(y)) for x, y in FLOOD_FILL.findall(program.read())]
    grey = image.ndim == 2  # a picture in one colour is stored as grey levels

    def lit(x, y):
        return (image[y][x] if grey else max(image[y][x][:3])) > 0.05

    stray = [(x, y) for y in range(HEIGHT) for x in range(WIDTH) if lit(x, y) and not mask[y][x]]
    failures = []
    if stray:
        failures.append("%s: %d lit pixels beyond every statement (a fill leaked), first at %s"
                        % (name, len(stray), stray[0]))
    unfilled = [s for s in seeds if 0 <= s[0] < WIDTH and 0 <= s[1] < HEIGHT and not lit(*s)]
    if unfilled:
        failures.append("%s: %d of %d SOLID seeds dark, first at %s" % (name, len(unfilled), len(seeds), unfilled[0]))
    print("%s  %s: %d SOLIDs, %d stray pixels" % ("FAIL" if failures else "ok  ", name, len(seeds), len(stray)))
    return failures


def main():
    prep, quilmar, source = (os.path.abspath(a) for a in sys.argv[1:4])
    corpus = sys.argv[4] if len(sys.argv) > 4 else ""
    preview = os.path.join(source, "tools", "preview")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        made = os.path.join(folder, "fills.dxf")
        fixture(made)
        failures += check("widths and fills", made, prep, quilmar, preview, folder)
        have_corpus = corpus and os.path.isdir(corpus)
        for name in CORPUS_WITH_FILLS if have_corpus else []:
            path = os.path.join(corpus, name)
            if os.path.exists(path):
                failures += check(name, path, prep, quilmar, preview, folder)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    if not have_corpus:
        print("--   no corpus: only the drawing made here was checked")
        return 1 if os.environ.get("QUILMAR_REQUIRE_CORPUS") == "1" else SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
