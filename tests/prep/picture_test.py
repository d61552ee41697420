#!/usr/bin/python3
"""The picture a --fit program draws, against ezdxf's own rendering of the same drawing.

For every drawing given, quilmar-prep --fit prepares it, quilmar converts it and tools/preview
shows the program (Free Pascal on a virtual display); the converter's screen is the preview's
top 640 x 200 pixels. It is prepared a second time with --text=none, for the line work alone.
The reference is ezdxf's renderer (ezdxf.addons.drawing with matplotlib; python3-ezdxf and
python3-matplotlib, test tools only), drawn without smoothing at the move each report names
("fit: x' = (x - X0) * S, ..."; without texts the fit may be another), onto the same 640 x 200
raster: column floor(x'), row 199 - floor(0.843 y'). Texts are drawn in colours of their own,
so the reference holds the line work and fills apart from each text's pixels, and each text's
box (its pixels' bounds).

Per drawing, with a pixel's distance the larger of its row and column distances:
  recall     reference line work and fill pixels within 1 pixel of the picture without texts
  precision  pixels of the picture without texts within 1 pixel of reference line work (on
             both sides leaving out the pixels of ezdxf's texts, which may hide a line)
  inside     the texts' ink within 1 pixel of a text's box (text drawn where the drawing has
             its text, not over the drawing); the ink is what the picture has beyond the one
             without texts where both have the same fit, else what ezdxf's line work does
             not explain
  covered    reference text pixels within 1 pixel of a pixel of the picture
  box        the share of the text boxes' area that the bounds of the ink within 1 pixel of
             each box cover (a text at its size and place covers its box, whatever its
             letters), over the boxes more than SMALLEST_BOX_ROWS high: a text whose capitals
             are less than a row high, which the preparer leaves out, comes out no higher
FLOORS holds each drawing's floor for the four; a figure below it fails. Each drawing is also
prepared with --no-simplify: where the statement budget was not reached, its picture must be the
simplified one's, pixel for pixel. The table of figures
is printed either way; --keep DIR writes each drawing's reference, preview and their overlay.

    picture_test.py --prep QUILMAR_PREP --quilmar QUILMAR --preview PREVIEW
                    DRAWING_OR_FOLDER... [--corpus FOLDER] [--keep DIR] [--jobs N]

--corpus names the optional corpus: when it is empty or missing, the other drawings are checked
and the script exits with 77 (skipped), or fails under QUILMAR_REQUIRE_CORPUS=1 (as in CI).
"""
import argparse
import concurrent.futures
import logging
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf import recover  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.config import Configuration  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.mtext_complex import ComplexMTextRenderer  # noqa: E402
from PIL import Image  # noqa: E402

from ezdxf_reference import SPLINE_FIT, fitted_curve, visible_face_edges  # noqa: E402

logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)  # fonts ezdxf names

WIDTH, ROWS = 640, 200
VERTICAL_SCALE = 0.843  # the converter's rows per unit
DPI = 100
TIE_BREAK = 0.01  # pixels
THINNEST_LINE = 0.5  # pixels; unsmoothed, the raster still sets a pixel it touches
PREVIEW_TRIES = 3
TEXT_KINDS = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}
LINE_COLOUR = (0, 255, 0)  # texts are (1..255, 0, n): red and blue number them
SMALLEST_BOX_ROWS = 2

# Today's figures, a little below: (recall, precision, inside, covered, box) in per cent, None
# where the reference has no text (box: none more than SMALLEST_BOX_ROWS high). A drawing not
# listed must reach DEFAULT_FLOOR. Where recall, precision or inside fall short of the goal
# (97 %), the reason is named. Covered falls short where the stroke font's letters are not
# ezdxf's (thinner, other widths); box where texts are at the edge of what shows (ezdxf's
# boxes 3 to 6 rows high, the strokes' capitals a row or two), or stand on a fill (in one
# colour the strokes on a fill do not show: rendering.dxf's ABC).
DEFAULT_FLOOR = (97, 97, 97, 97, 97)
FLOORS = {
    "HOUSE.DXF": (96, 97, 98, 92, 91),
    "PLAN.DXF": (97, 98, 98, 98, 98),
    "SITE.DXF": (97, 98, 98, 94, 68),
    "AC1003_LINE_Example.dxf": (97, 98, None, None, None),
    "ASCII_R12.dxf": (98, 98, 98, 83, 85),
    "A_000217.dxf": (98, 98, 97, 85, 41),
    "Leica_Disto_S910.dxf": (98, 98, 97, 64, 95),
    "Summing Centroids v2.dxf": (98, 98, 98, 96, 96),
    "Symbole.dxf": (98, 98, 98, 97, 17),
    # its 7 DIMENSIONs without blocks, which ezdxf leaves out (their lines and texts)
    "duplicate_handles.dxf": (98, 60, 37, 97, 91),
    "elk38.dxf": (98, 98, None, None, None),
    "empty_handles.dxf": (98, 98, None, None, None),
    "floorplan.dxf": (98, 98, 98, 82, 83),
    # 6 of its 25 proxy entities, whose graphics ezdxf stops reading (their lines and texts)
    "gh109_1.dxf": (98, 90, 80, 78, 69),
    "issue42.dxf": (96, 98, None, None, None),
    # inside: its Aligned TEXT, whose height follows its letters' widths, which are not ezdxf's
    "libredwg-2000-entities-2d.dxf": (97, 97, 86, 75, 83),
    # precision: its 3DLINE, which ezdxf does not read; inside: its Aligned TEXT, whose height
    # follows its letters' widths, which are not ezdxf's
    "libredwg-r10-entities.dxf": (97, 96, 86, 76, 86),
    # inside: its Aligned TEXT, whose height follows its letters' widths, which are not ezdxf's
    "libredwg-r11-entities-2d.dxf": (97, 97, 86, 75, 83),
    "libredwg-r2.10-entities.dxf": (97, 97, 98, 69, 87),
    # precision: its 3DLINE, which ezdxf does not read; inside: its Aligned TEXT, whose height
    # follows its letters' widths, which are not ezdxf's
    "libredwg-r2.6-entities.dxf": (97, 96, 86, 76, 86),
    "lineTest.dxf": (98, 98, None, None, None),
    "openscad_export.dxf": (98, 98, None, None, None),
    "polygon_arcs.dxf": (97, 98, 97, 93, 81),
    "qcad-example_R12.dxf": (97, 98, 98, 94, 79),
    # its 6 DIMENSIONs without blocks, which ezdxf leaves out; its dashed lines, whose dashes
    # do not all fall where ezdxf's do
    "rendering.dxf": (97, 90, 84, 73, 52),
    "sample.dxf": (97, 98, 98, 96, 67),
    "spline.dxf": (98, 98, None, None, None),
    "text_alignments.dxf": (98, 98, 98, 69, 94),
    # inside: its Fit TEXTs whose two points are one, drawn at their own width from the point,
    # where ezdxf draws them otherwise
    "text_stacked_shx_font.dxf": (98, 98, 94, 96, 79),
    "tid45.dxf": (98, 98, None, None, None),
    "uncommon.dxf": (97, 97, 98, 92, 72),
    "v21.dxf": (97, 98, None, None, None),
    "vt16.dxf": (97, 98, None, None, None),
}
# Drawings that ezdxf's renderer cannot draw, and why.
NOT_DRAWN = {
}


def fit_move(report):
    m = re.search(r"fit: x' = \(x ([+-]) ([^)]+)\) \* (\S+), y' = \(y ([+-]) ([^)]+)\) \* (\S+)",
                  report)
    if not m:
        return None
    low_x = float(m.group(2)) * (-1 if m.group(1) == "+" else 1)
    low_y = float(m.group(5)) * (-1 if m.group(4) == "+" else 1)
    return low_x, low_y, float(m.group(3))


def keep_text_colour(new_text_properties):
    """An MTEXT with formatting codes takes its colour from the entity and its colour codes,
    not from the properties given: without this its pixels pass for line work (ACI 3, green)
    or for nothing."""
    def with_given_colour(renderer, properties, context):
        properties_of_run = new_text_properties(renderer, properties, context)
        properties_of_run.color = properties.color
        return properties_of_run
    return with_given_colour


ComplexMTextRenderer.new_text_properties = keep_text_colour(
    ComplexMTextRenderer.new_text_properties)


class ColouredFrontend(Frontend):
    """Line work and fills in one colour, each text in a colour of its own."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.texts = 0
        self.failed = {}

    def override_properties(self, entity, properties):
        if entity.dxftype() in TEXT_KINDS:
            self.texts += 1
            n = self.texts
            properties.color = "#%02x00%02x" % (1 + (n - 1) % 255, ((n - 1) // 255) % 256)
        else:
            properties.color = "#%02x%02x%02x" % LINE_COLOUR

    def draw_entity(self, entity, properties):
        # One entity the renderer stumbles over (a polyline of one vertex) costs that entity
        # only; the reason is counted.
        try:
            if not self.drew_polyline_as_shown(entity, properties):
                super().draw_entity(entity, properties)
        except Exception as failure:
            self.failed[entity.dxftype()] = str(failure)

    def drew_polyline_as_shown(self, entity, properties):
        """The renderer draws a spline-fit POLYLINE through its frame as well, and every edge
        of a polyface mesh: a CAD program shows the fitted curve alone, and the visible edges."""
        if entity.dxftype() != "POLYLINE" or entity.is_polygon_mesh:
            return False
        if entity.is_poly_face_mesh:
            edges = visible_face_edges(entity)
        elif entity.dxf.flags & SPLINE_FIT and not entity.has_width:
            curve = fitted_curve(entity)
            edges = zip(curve, curve[1:])
        else:
            return False
        for a, b in edges:
            self._designer.draw_line(ezdxf.math.Vec3(a), ezdxf.math.Vec3(b), properties)
        return True


def read_drawing(path):
    try:
        return ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
        return doc


def reference_rasters(path, moves):
    """ezdxf's rendering at each move: (line work mask, text id per pixel, 0 for none), and
    what it failed on. The drawing is rendered once; each move only rasterizes it again."""
    doc = read_drawing(path)
    for setting in ("lines.antialiased", "patch.antialiased", "text.antialiased",
                    "path.snap"):  # snapping moves a line on the raster's edge off it
        matplotlib.rcParams[setting] = False
    fig = plt.figure(figsize=(WIDTH / DPI, ROWS / DPI), dpi=DPI)
    ax = fig.add_axes([0, 0, 1, 1])
    # XLINE and RAY run on past every edge of the view, as a CAD program shows them (the
    # renderer's default draws them 20 units long).
    beyond_the_view = max(2 * WIDTH / scale for _, _, scale in moves)
    config = Configuration.defaults().with_changes(lineweight_scaling=0,
                                                   min_lineweight=THINNEST_LINE * 72 / DPI,
                                                   infinite_line_length=beyond_the_view)
    backend = MatplotlibBackend(ax, adjust_figure=False)
    frontend = ColouredFrontend(RenderContext(doc), backend, config)
    frontend.draw_layout(doc.modelspace(), finalize=True)
    ax.set_aspect("auto")
    ax.set_facecolor("black")
    fig.patch.set_facecolor("black")
    ax.set_axis_off()
    rasters = []
    for low_x, low_y, scale in moves:
        # The converter's pixel of a value is its floor, so a whole value k must land inside
        # pixel k, not on its edge: the raster is moved by a small part of a pixel.
        ax.set_xlim(low_x - TIE_BREAK / scale, low_x + (WIDTH - TIE_BREAK) / scale)
        ax.set_ylim(low_y - TIE_BREAK / VERTICAL_SCALE / scale,
                    low_y + (ROWS - TIE_BREAK) / VERTICAL_SCALE / scale)
        fig.canvas.draw()
        rgb = np.asarray(fig.canvas.buffer_rgba())[:ROWS, :WIDTH, :3].astype(np.int32)
        lines = (rgb == LINE_COLOUR).all(axis=2)
        text_ids = np.where((rgb[:, :, 1] == 0) & (rgb[:, :, 0] > 0),
                            rgb[:, :, 0] + 256 * rgb[:, :, 2], 0)
        rasters.append((lines, text_ids))
    plt.close(fig)
    return rasters, frontend.failed


def text_boxes(text_ids):
    """Every text's box, the bounds of its pixels: (first row, last row, first column, last
    column) each."""
    rows, cols = np.nonzero(text_ids)
    if len(rows) == 0:
        return []
    ids = text_ids[rows, cols]
    order = np.argsort(ids, kind="stable")
    rows, cols, ids = rows[order], cols[order], ids[order]
    starts = np.flatnonzero(np.r_[True, ids[1:] != ids[:-1]])
    return list(zip(np.minimum.reduceat(rows, starts), np.maximum.reduceat(rows, starts),
                    np.minimum.reduceat(cols, starts), np.maximum.reduceat(cols, starts)))


def union_of(boxes, shape):
    union = np.zeros(shape, dtype=bool)
    for r0, r1, c0, c1 in boxes:
        union[r0:r1 + 1, c0:c1 + 1] = True
    return union


def box_covered(boxes, ink):
    """The share of the boxes' area that the bounds of the ink within 1 pixel of each box
    cover (a text drawn at its size and place covers its box, whatever its letters)."""
    area = covered = 0
    for r0, r1, c0, c1 in boxes:
        area += (r1 - r0 + 1) * (c1 - c0 + 1)
        low_r, low_c = max(r0 - 1, 0), max(c0 - 1, 0)
        inside = ink[low_r:r1 + 2, low_c:c1 + 2]
        ink_rows = np.flatnonzero(inside.any(axis=1)) + low_r
        ink_cols = np.flatnonzero(inside.any(axis=0)) + low_c
        if len(ink_rows) == 0:
            continue
        height = min(ink_rows[-1], r1) - max(ink_rows[0], r0) + 1
        width = min(ink_cols[-1], c1) - max(ink_cols[0], c0) + 1
        covered += max(height, 0) * max(width, 0)
    return 100.0 if area == 0 else 100.0 * covered / area


def near(mask):
    """The pixels within 1 pixel (rows and columns) of the mask."""
    grown = mask.copy()
    padded = np.pad(mask, 1)
    for dr in (0, 1, 2):
        for dc in (0, 1, 2):
            grown |= padded[dr:dr + mask.shape[0], dc:dc + mask.shape[1]]
    return grown


def share(part, whole):
    whole_count = int(whole.sum())
    return 100.0 if whole_count == 0 else 100.0 * int((part & whole).sum()) / whole_count


def preview_mask(png):
    picture = np.asarray(Image.open(png).convert("RGB"))[:ROWS, :WIDTH]
    return picture.max(axis=2) > 0


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=600, **kwargs)


def preview(tools, work, name):
    """Converts NAME.DXF and takes the picture of NAME.PAS; returns what failed, if anything."""
    run([tools.quilmar], cwd=work, input=name.encode() + b"\r")
    # A program on a loaded virtual display now and then ends before its window comes (an
    # exception inside the graphics library): the picture is taken again.
    for _ in range(PREVIEW_TRIES):
        previewed = run([tools.preview, name + ".PAS", name + ".PNG"], cwd=work)
        if previewed.returncode == 0:
            return None
    return "no preview: " + previewed.stderr.decode("latin-1")[:300]


def prepared_picture(tools, work, name, path, options=()):
    """Prepares PATH with --fit as NAME.DXF, converts and previews it: (report, move, preview
    mask) or a failure."""
    prepared = run([tools.prep, "--fit", *options, path, name + ".DXF"], cwd=work)
    report = prepared.stderr.decode("latin-1")
    if prepared.returncode != 0:
        return "quilmar-prep failed: " + report[:300]
    move = fit_move(report)
    if move is None:
        return "the report names no fit"
    failure = preview(tools, work, name)
    if failure:
        return failure
    return report, move, preview_mask(os.path.join(work, name + ".PNG"))


def picture_of(path, tools, keep):
    """Prepares, converts, previews and renders one drawing; returns its figures or a failure."""
    label = os.path.basename(path)
    with tempfile.TemporaryDirectory() as work:
        whole = prepared_picture(tools, work, "P", path)
        if isinstance(whole, str):
            return label, None, whole
        report, move, drawn = whole
        # The line work apart from the texts: the texts' strokes are measured against ezdxf's
        # texts, never against its line work. Without the texts the fit may be another.
        bare = prepared_picture(tools, work, "L", path, ("--text=none",))
        if isinstance(bare, str):
            return label, None, bare
        _, bare_move, bare_drawn = bare
        # The simplification at the screen's pixels changes no pixel, unless the budget had to
        # leave something out.
        if "to stay within" not in report:
            # Unsimplified, the program may need more than the budget: no budget for it (the
            # preview splits a program too big for one block).
            run([tools.prep, "--fit", "--no-simplify", "--statements=10000000", path, "FULL.DXF"],
                cwd=work)
            failure = preview(tools, work, "FULL")
            if failure:
                return label, None, failure
            full = np.asarray(Image.open(os.path.join(work, "FULL.PNG")).convert("RGB"))
            simplified = np.asarray(Image.open(os.path.join(work, "P.PNG")).convert("RGB"))
            differing = int((full != simplified).any(axis=2).sum())
            if differing:
                return label, None, ("the simplified picture differs from the full one in %d "
                                     "pixels" % differing)
    try:
        rasters, failed = reference_rasters(path, [move, bare_move])
    except Exception as failure:  # ezdxf cannot read or draw it
        return label, None, "ezdxf: %s" % failure
    (lines, text_ids), (bare_lines, bare_text_ids) = rasters
    # Line work and fills: where ezdxf's pixel is a text's, whether a line lies beneath is
    # unknown, so such a pixel counts on neither side.
    bare_text = bare_text_ids > 0
    recall = share(near(bare_drawn), bare_lines & ~bare_text)
    precision = share(near(bare_lines), bare_drawn & ~bare_text)
    # Texts: their ink within 1 pixel of a text's box, and ezdxf's text pixels within 1 pixel
    # of the picture. The ink is what the picture has beyond the one without texts where both
    # have the same fit, else what ezdxf's line work does not explain.
    has_text = bool((text_ids > 0).any())
    ink = drawn & ~near(bare_drawn if bare_move == move else lines)
    boxes = text_boxes(text_ids)
    inside = share(near(union_of(boxes, text_ids.shape)), ink) if has_text else None
    covered = share(near(drawn), text_ids > 0) if has_text else None
    shown = [b for b in boxes if b[1] - b[0] + 1 > SMALLEST_BOX_ROWS]
    box = box_covered(shown, ink) if shown else None
    if keep:
        name = os.path.splitext(label)[0]
        save_pictures(keep, name, lines, text_ids > 0, drawn)
        save_pictures(keep, name + ".lines", bare_lines, bare_text, bare_drawn)
    return (label, (recall, precision, inside, covered, box),
            ", ".join("%s not drawn by ezdxf (%s)" % kind for kind in failed.items()))


def save_pictures(folder, name, lines, texts, drawn):
    """Reference (line work white, text red), preview, and the two over each other (reference
    green, preview magenta, both white), one above the other."""
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, name)
    reference = np.zeros((ROWS, WIDTH, 3), dtype=np.uint8)
    reference[lines] = (255, 255, 255)
    reference[texts] = (255, 0, 0)
    Image.fromarray(reference).save(base + ".reference.png")
    Image.fromarray((drawn * 255).astype(np.uint8)).save(base + ".preview.png")
    overlay = np.zeros((ROWS, WIDTH, 3), dtype=np.uint8)
    overlay[:, :, 1] = (lines | texts) * 255
    overlay[:, :, 0] = drawn * 255
    overlay[:, :, 2] = drawn * 255
    Image.fromarray(overlay).save(base + ".overlay.png")
    gap = 3
    stacked = np.full((3 * ROWS + 2 * gap, WIDTH, 3), 64, dtype=np.uint8)
    preview = np.repeat((drawn * 255).astype(np.uint8)[:, :, None], 3, axis=2)
    for i, picture in enumerate((reference, preview, overlay)):
        stacked[i * (ROWS + gap):i * (ROWS + gap) + ROWS] = picture
    Image.fromarray(stacked).save(base + ".png")


def drawings_in(place):
    if os.path.isdir(place):
        return sorted(os.path.join(place, name) for name in os.listdir(place)
                      if name.lower().endswith(".dxf"))
    return [place]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prep", required=True)
    parser.add_argument("--quilmar", required=True)
    parser.add_argument("--preview", required=True)
    parser.add_argument("--corpus", default="")
    parser.add_argument("--keep", default="")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("drawings", nargs="*")
    tools = parser.parse_args()
    for name in ("prep", "quilmar", "preview"):
        setattr(tools, name, os.path.abspath(getattr(tools, name)))
    drawings = [os.path.abspath(d) for place in tools.drawings for d in drawings_in(place)]
    have_corpus = bool(tools.corpus) and os.path.isdir(tools.corpus)
    if have_corpus:
        drawings += [os.path.abspath(d) for d in drawings_in(tools.corpus)]

    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, tools.jobs)) as pool:
        results = list(pool.map(picture_of, drawings, [tools] * len(drawings),
                                [tools.keep] * len(drawings)))

    failures = 0
    print("%-32s %7s %9s %7s %8s %7s" % ("drawing", "recall", "precision", "inside", "covered",
                                          "box"))
    for label, figures, note in results:
        if figures is None:
            if label in NOT_DRAWN and note.startswith("ezdxf"):
                print("%-32s not compared: %s" % (label, NOT_DRAWN[label]))
                continue
            print("%-32s FAIL: %s" % (label, note))
            failures += 1
            continue
        floor = FLOORS.get(label, DEFAULT_FLOOR)
        low = [name for name, value, least in
               zip(("recall", "precision", "inside", "covered", "box"), figures, floor)
               if value is not None and least is not None and value < least]
        shown = ["%6.1f%%" % value if value is not None else "      -" for value in figures]
        verdict = "   FAIL: below the floor in " + ", ".join(low) if low else ""
        remark = "   (" + note + ")" if note else ""
        print("%-32s %7s %9s %7s %8s %7s%s%s" % ((label,) + tuple(shown) + (verdict, remark)))
        failures += bool(low)
    if failures:
        print("%d drawing(s) failed" % failures)
        return 1
    if not have_corpus:
        if os.environ.get("QUILMAR_REQUIRE_CORPUS") == "1":
            print("FAIL: no corpus at '%s', and QUILMAR_REQUIRE_CORPUS=1" % tools.corpus)
            return 1
        print("SKIPPED: no corpus (set QUILMAR_CORPUS_DIR when configuring to check its drawings)")
        return 77
    print("all pictures at or above their floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
