#!/usr/bin/python3
"""Compares what quilmar-prep writes with ezdxf's own reading of the same drawing.

For every drawing given, ezdxf (the Debian package python3-ezdxf, a test-time reference only)
expands blocks, dimensions, leaders, multileaders and proxy graphics (ezdxf.disassemble, the
proxies' virtual entities), takes the face edges of meshes, and flattens every curve
(ezdxf.path); quilmar-prep's output is read back with ezdxf as well. Each drawing is also saved by ezdxf
in ASCII and in binary DXF (1-byte group codes for R12, 2-byte ones later); quilmar-prep must
draw the same line work from both. Both sides are reduced to
line work in the x-y plane: LINE, ARC, CIRCLE, the edges of polylines, ellipses, splines, hatch
boundaries, 3DFACE edges, and SOLID and TRACE as the triangles the converter draws. Texts and
points are left out on both sides. The bounding box and the total length must agree within
the tolerances below; a drawing listed in KNOWN may differ for the reason given there, and the
script prints what it measured either way.

    ezdxf_reference.py QUILMAR_PREP DRAWING_OR_FOLDER...

A folder stands for the drawings in it (*.dxf, any case). --corpus FOLDER names the optional
corpus: when it is empty or missing, the other drawings are checked and the script exits with
77 (skipped), or fails under QUILMAR_REQUIRE_CORPUS=1 (as in CI).
"""
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import disassemble, path, recover

LENGTH_TOLERANCE = 0.01  # relative to the reference's total length
BOX_TOLERANCE = 0.005    # relative to the reference box's diagonal
FLATTENING = 1e-4        # relative to the reference box's diagonal
SPLINE_FIT = 4           # POLYLINE flag: the vertices include a spline frame
SPLINE_FRAME = 16        # VERTEX flag: a frame point, not drawn

# Differences within the tolerances, measured per entity kind when the tolerances were set:
#   duplicate_handles.dxf 0.57 %: ELLIPSEs with the axis ratio 1.0095, beyond the format's
#     bound of 1: ezdxf clamps it to 1, quilmar-prep draws the minor axis as written;
#   floorplan.dxf 0.30 %: LEADER arrowheads, which ezdxf draws as the dimension style's arrow
#     block, quilmar-prep as closed filled arrowheads;
#   the rest 0.05 % or less: flattening.
# Drawings on which the two readings differ beyond them, and why. The measured figures are
# printed too.
KNOWN = {
    "libredwg-r2.6-entities.dxf": "ezdxf does not read 3DLINE, an entity of R2.6 to R10: "
                                  "the line (5,9)-(6,10) that quilmar-prep draws",
    "libredwg-r10-entities.dxf": "ezdxf does not read 3DLINE, an entity of R2.6 to R10: "
                                 "the line (5,9)-(6,10) that quilmar-prep draws",
    "gh109_1.dxf": "ezdxf's proxy graphics reader stops at the light polyline records of 6 of "
                   "the 25 proxy entities, whose other records quilmar-prep draws (the 19 that "
                   "ezdxf reads whole agree to 0.001 %)",
    "rendering.dxf": "6 DIMENSIONs without their blocks, which quilmar-prep draws from their "
                     "definition points and ezdxf leaves out",
    "duplicate_handles.dxf": "7 DIMENSIONs without their blocks, which quilmar-prep draws from "
                             "their definition points and ezdxf leaves out",
}

NOT_LINE_WORK = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF", "POINT", "VIEWPORT", "IMAGE", "WIPEOUT",
                 "XLINE", "RAY", "3DSOLID", "REGION", "BODY", "SHAPE",
                 "OLE2FRAME", "OLEFRAME", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY",
                 "TOLERANCE"}


def proxy_entities(entity):
    """The entities of a proxy's graphics up to the first record ezdxf cannot read."""
    found = []
    try:
        for e in entity.virtual_entities():
            found.append(e)
    except Exception:  # ezdxf's own reader stops there (its light polyline records)
        pass
    return found


def visible_face_edges(mesh):
    """A polyface or polygon mesh's visible face edges, as pairs of corners (world)."""
    for face in mesh.virtual_entities():
        corners = [ezdxf.math.Vec3(face.dxf.get("vtx%d" % i)) for i in range(4)]
        invisible = face.dxf.get("invisible", 0)
        for i in range(4):
            a, b = corners[i], corners[(i + 1) % 4]
            if not invisible & (1 << i) and not a.isclose(b):
                yield a, b


def fitted_curve(polyline):
    """A spline-fit POLYLINE as the drawing shows it: the vertices without the frame flag
    (world), closed if it is. ezdxf's path would run through the spline frame as well."""
    curve = [v.dxf.location for v in polyline.vertices if not v.dxf.flags & SPLINE_FRAME]
    if not polyline.is_3d_polyline:
        curve = list(polyline.ocs().points_to_wcs(curve))
    if polyline.is_closed and curve:
        curve.append(curve[0])
    return curve


class LineWork:
    def __init__(self):
        self.length = 0.0
        self.box = None
        self.failed = {}

    def add_point(self, x, y):
        if self.box is None:
            self.box = [x, y, x, y]
        else:
            self.box = [min(self.box[0], x), min(self.box[1], y),
                        max(self.box[2], x), max(self.box[3], y)]

    def add_polyline(self, points):
        points = [(p[0], p[1]) for p in points]
        for p in points:
            self.add_point(*p)
        for a, b in zip(points, points[1:]):
            self.length += math.hypot(b[0] - a[0], b[1] - a[1])

    def diagonal(self):
        if self.box is None:
            return 0.0
        return math.hypot(self.box[2] - self.box[0], self.box[3] - self.box[1])


def triangles(entity):
    """SOLID and TRACE as the converter draws them: corners 1 2 3, and 2 4 3 for a quad."""
    v = [entity.dxf.get("vtx%d" % i) for i in range(4)]
    v = [ezdxf.math.Vec3(p) if p is not None else None for p in v]
    ocs = entity.ocs()
    v = [ocs.to_wcs(p) if p is not None else None for p in v]
    out = [[v[0], v[1], v[2], v[0]]]
    if v[3] is not None and not v[3].isclose(v[2]):
        out.append([v[1], v[3], v[2], v[1]])
    return out


def layer_of(entity):
    try:
        return entity.dxf.get("layer", "0")
    except ezdxf.DXFError:  # entities without a layer attribute in ezdxf's model
        return "0"


def hidden_layers(doc):
    return {layer.dxf.name.upper() for layer in doc.layers if layer.is_off() or layer.is_frozen()}


def reference(filename):
    doc, _ = recover.readfile(filename)
    msp = doc.modelspace()
    hidden = hidden_layers(doc)
    work = LineWork()
    failed = {}
    flat = []
    for entity in msp:
        if layer_of(entity).upper() in hidden or entity.dxftype() in NOT_LINE_WORK:
            continue
        if entity.dxftype() == "ACAD_PROXY_ENTITY":
            flat.extend(proxy_entities(entity))
            continue
        try:
            expanded = list(disassemble.recursive_decompose([entity]))
        except Exception as error:  # ezdxf's own failure on this entity: named in the output
            failed[entity.dxftype()] = "%s: %s" % (type(error).__name__, error)
            continue
        flat.extend(e for e in expanded if layer_of(e).upper() not in hidden or layer_of(e) == "0")
    work.failed = failed
    rough = LineWork()
    shapes = []
    for e in flat:
        kind = e.dxftype()
        if kind in NOT_LINE_WORK:
            continue
        if kind in ("SOLID", "TRACE"):
            for t in triangles(e):
                shapes.append(("poly", [(p.x, p.y) for p in t]))
            continue
        if kind == "3DFACE":
            corners = [e.dxf.get("vtx%d" % i) for i in range(4)]
            invisible = e.dxf.get("invisible", 0)
            for i in range(4):
                a, b = corners[i], corners[(i + 1) % 4]
                if not invisible & (1 << i) and not ezdxf.math.Vec3(a).isclose(b):
                    shapes.append(("poly", [(a[0], a[1]), (b[0], b[1])]))
            continue
        if kind == "MESH":
            # A subdivision mesh at level 0: each face edge once (by its vertices: edges
            # above one another are two).
            mesh = ezdxf.render.MeshBuilder.from_mesh(e)
            edges = set()
            for face in mesh.faces:
                for i, a in enumerate(face):
                    b = face[(i + 1) % len(face)]
                    if a != b:
                        edges.add(tuple(sorted((a, b))))
            for a, b in edges:
                pa, pb = mesh.vertices[a], mesh.vertices[b]
                shapes.append(("poly", [(pa.x, pa.y), (pb.x, pb.y)]))
            continue
        if kind == "POLYLINE" and (e.is_poly_face_mesh or e.is_polygon_mesh):
            # Meshes as their visible edges, each once.
            edges = {tuple(sorted([(round(a[0], 9), round(a[1], 9)),
                                   (round(b[0], 9), round(b[1], 9))]))
                     for a, b in visible_face_edges(e)}
            shapes.extend(("poly", list(edge)) for edge in edges)
            continue
        if kind == "POLYLINE" and e.dxf.flags & SPLINE_FIT:
            shapes.append(("poly", [(p.x, p.y) for p in fitted_curve(e)]))
            continue
        try:
            p = path.make_path(e)
        except (TypeError, ValueError):
            continue
        shapes.append(("path", p))
        for v in p.control_vertices():
            rough.add_point(v.x, v.y)
    for kind, shape in shapes:
        if kind == "poly":
            for v in shape:
                rough.add_point(*v)
    distance = max(rough.diagonal() * FLATTENING, 1e-9)
    for kind, shape in shapes:
        if kind == "poly":
            work.add_polyline(shape)
        else:
            for sub in shape.sub_paths():
                work.add_polyline(list(sub.flattening(distance)))
    return work


def prepared(filename, prep):
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "OUT.DXF")
        # The line work alone: widths and fills would add the pieces that fill them.
        subprocess.run([prep, "-q", "--no-fills", filename, output], check=True)
        doc = ezdxf.readfile(output)
    work = LineWork()
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            work.add_polyline([e.dxf.start, e.dxf.end])
        elif kind in ("CIRCLE", "ARC"):
            c, r = e.dxf.center, e.dxf.radius
            start, end = (0.0, 360.0) if kind == "CIRCLE" else (e.dxf.start_angle, e.dxf.end_angle)
            sweep = (end - start) % 360.0 or (360.0 if kind == "CIRCLE" else 0.0)
            steps = max(8, int(sweep / 360.0 * 4096))
            work.add_polyline([(c.x + r * math.cos(math.radians(start + sweep * i / steps)),
                                c.y + r * math.sin(math.radians(start + sweep * i / steps)))
                               for i in range(steps + 1)])
        elif kind == "SOLID":
            v = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2]
            work.add_polyline([v[0], v[1], v[2], v[0]])
    return work


def drawings(arguments):
    for argument in arguments:
        if os.path.isdir(argument):
            yield from sorted(os.path.join(argument, name) for name in os.listdir(argument)
                              if name.lower().endswith(".dxf"))
        elif os.path.exists(argument):
            yield argument
        else:
            print("--   %s: not there, passed over" % argument)


def binary_round_trip(filename, prep):
    """The line work quilmar-prep draws from ezdxf's ASCII and binary copies of the drawing."""
    doc, _ = recover.readfile(filename)
    with tempfile.TemporaryDirectory() as folder:
        ascii_copy = os.path.join(folder, "ascii.dxf")
        binary_copy = os.path.join(folder, "binary.dxf")
        doc.saveas(ascii_copy)
        doc.saveas(binary_copy, fmt="bin")
        return prepared(ascii_copy, prep), prepared(binary_copy, prep)


SKIPPED = 77


def main():
    prep = sys.argv[1]
    arguments = sys.argv[2:]
    corpus_missing = False
    if "--corpus" in arguments:
        at = arguments.index("--corpus")
        corpus = arguments[at + 1] if at + 1 < len(arguments) else ""
        del arguments[at:at + 2]
        if corpus and os.path.isdir(corpus):
            arguments.append(corpus)
        else:
            corpus_missing = True
    failures = 0
    compared = 0
    for filename in drawings(arguments):
        name = os.path.basename(filename)
        try:
            ref = reference(filename)
        except Exception as error:  # an ezdxf failure on the file is named, not hidden
            print("--   %s: ezdxf cannot read it: %s: %s" % (name, type(error).__name__, error))
            continue
        ours = prepared(filename, prep)
        diagonal = ref.diagonal()
        if ref.box is None and ours.box is None:
            print("ok   %s: no line work on either side" % name)
            continue
        if ref.box is None or ours.box is None:
            box_error = math.inf
        else:
            box_error = max(abs(a - b) for a, b in zip(ref.box, ours.box)) / max(diagonal, 1e-12)
        length_error = abs(ours.length - ref.length) / max(ref.length, 1e-12)
        figures = "length %.6g vs ezdxf %.6g (%.3f %%), box off by %.3f %% of the diagonal" % (
            ours.length, ref.length, 100 * length_error, 100 * box_error)
        compared += 1
        try:
            from_ascii, from_binary = binary_round_trip(filename, prep)
        except Exception as error:  # ezdxf's own failure when saving: named, not hidden
            figures += "; ezdxf cannot save it as binary DXF (%s)" % type(error).__name__
        else:
            same = (abs(from_ascii.length - from_binary.length) <= 1e-9 * max(from_ascii.length, 1)
                    and from_ascii.box == from_binary.box)
            if not same:
                print("FAIL %s: binary DXF gives other line work: length %.9g vs %.9g" % (
                    name, from_binary.length, from_ascii.length))
                failures += 1
            figures += "; the same from binary DXF"
        agree = length_error <= LENGTH_TOLERANCE and box_error <= BOX_TOLERANCE
        if ref.failed:
            figures += "; ezdxf failed on " + ", ".join("%s (%s)" % item for item in ref.failed.items())
        if agree:
            print("ok   %s: %s" % (name, figures))
        elif name in KNOWN:
            print("--   %s: %s; known: %s" % (name, figures, KNOWN[name]))
        else:
            print("FAIL %s: %s" % (name, figures))
            failures += 1
    if failures or compared == 0:
        print("%d drawing(s) disagree with ezdxf, %d compared" % (failures, compared))
        return 1
    print("all drawings agree with ezdxf or are explained")
    if corpus_missing:
        if os.environ.get("QUILMAR_REQUIRE_CORPUS") == "1":
            print("FAIL: no corpus, and QUILMAR_REQUIRE_CORPUS=1")
            return 1
        print("SKIPPED: no corpus (set QUILMAR_CORPUS_DIR when configuring to check its drawings)")
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
