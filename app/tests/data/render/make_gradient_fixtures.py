#!/usr/bin/python3
"""Makes gradients.pdf and shading_patterns.pdf of this directory and their
reference images.

  gradients.pdf   two pages drawn by cairo (through ctypes, from the system's
                  libcairo): page 0 fills a rectangle with a linear gradient
                  and a circle with a radial gradient, which cairo paints with
                  sh inside a clip of the shape; page 1 fills the page
                  with a mesh gradient of two curved patches, which cairo
                  writes as a shading pattern (a tensor-patch shading)
                  that fills the page
  shading_patterns.pdf
                  written here by hand: a rectangle filled with an axial
                  shading pattern and a square ring (even-odd) with a radial
                  one whose /Matrix moves it, both filled under a CTM that
                  scales by 4, which a pattern does not follow

Each page gets its reference NAME.pN.pgm, `pdftoppm -r 50 -gray` like
the other fixtures here (make_fixtures.py); app/tests/e2e/render_test.cpp
lists the pages it compares.

Usage: make_gradient_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import ctypes
import os
import subprocess
import sys
import tempfile

cairo = ctypes.CDLL("libcairo.so.2")
cairo.cairo_pdf_surface_create.restype = ctypes.c_void_p
cairo.cairo_pdf_surface_create.argtypes = [ctypes.c_char_p, ctypes.c_double, ctypes.c_double]
cairo.cairo_create.restype = ctypes.c_void_p
cairo.cairo_create.argtypes = [ctypes.c_void_p]
for name in ("cairo_pattern_create_linear",):
    getattr(cairo, name).restype = ctypes.c_void_p
    getattr(cairo, name).argtypes = [ctypes.c_double] * 4
cairo.cairo_pattern_create_radial.restype = ctypes.c_void_p
cairo.cairo_pattern_create_radial.argtypes = [ctypes.c_double] * 6
cairo.cairo_pattern_create_mesh.restype = ctypes.c_void_p
cairo.cairo_pattern_create_mesh.argtypes = []
cairo.cairo_pattern_add_color_stop_rgb.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 4
cairo.cairo_set_source.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
cairo.cairo_set_source_rgb.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 3
cairo.cairo_rectangle.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 4
cairo.cairo_arc.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 5
for name in ("cairo_fill", "cairo_paint", "cairo_show_page", "cairo_destroy"):
    getattr(cairo, name).argtypes = [ctypes.c_void_p]
cairo.cairo_scale.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
cairo.cairo_surface_finish.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
cairo.cairo_pattern_destroy.argtypes = [ctypes.c_void_p]
for name in ("cairo_mesh_pattern_begin_patch", "cairo_mesh_pattern_end_patch"):
    getattr(cairo, name).argtypes = [ctypes.c_void_p]
cairo.cairo_mesh_pattern_move_to.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 2
cairo.cairo_mesh_pattern_line_to.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 2
cairo.cairo_mesh_pattern_curve_to.argtypes = [ctypes.c_void_p] + [ctypes.c_double] * 6
cairo.cairo_mesh_pattern_set_corner_color_rgb.argtypes = [ctypes.c_void_p, ctypes.c_uint] + [ctypes.c_double] * 3

# Pages of 400 x 300 points, drawn at half that size and scaled by 2, so
# that at 50 dpi the shapes' insides outweigh their edges, where references
# and renderers differ by a pixel.
WIDTH, HEIGHT = 400, 300


def gradient_page(cr):
    # A rectangle from red to blue, left to right, on a grey ground.
    cairo.cairo_set_source_rgb(cr, 0.85, 0.85, 0.85)
    cairo.cairo_paint(cr)
    linear = cairo.cairo_pattern_create_linear(20, 0, 120, 0)
    cairo.cairo_pattern_add_color_stop_rgb(linear, 0, 1, 0, 0)
    cairo.cairo_pattern_add_color_stop_rgb(linear, 1, 0, 0, 1)
    cairo.cairo_set_source(cr, linear)
    cairo.cairo_rectangle(cr, 20, 20, 100, 50)
    cairo.cairo_fill(cr)
    cairo.cairo_pattern_destroy(linear)
    # A circle from white at its centre to black at its rim.
    radial = cairo.cairo_pattern_create_radial(140, 100, 0, 140, 100, 40)
    cairo.cairo_pattern_add_color_stop_rgb(radial, 0, 1, 1, 1)
    cairo.cairo_pattern_add_color_stop_rgb(radial, 1, 0, 0, 0)
    cairo.cairo_set_source(cr, radial)
    cairo.cairo_arc(cr, 140, 100, 40, 0, 6.283185307179586)
    cairo.cairo_fill(cr)
    cairo.cairo_pattern_destroy(radial)


def mesh_page(cr):
    mesh = cairo.cairo_pattern_create_mesh()
    # Left patch with a curved top edge: red, green, blue and white corners.
    cairo.cairo_mesh_pattern_begin_patch(mesh)
    cairo.cairo_mesh_pattern_move_to(mesh, 10, 20)
    cairo.cairo_mesh_pattern_curve_to(mesh, 40, 0, 70, 40, 100, 20)
    cairo.cairo_mesh_pattern_line_to(mesh, 100, 140)
    cairo.cairo_mesh_pattern_line_to(mesh, 10, 140)
    for corner, (r, g, b) in enumerate([(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1)]):
        cairo.cairo_mesh_pattern_set_corner_color_rgb(mesh, corner, r, g, b)
    cairo.cairo_mesh_pattern_end_patch(mesh)
    # Right patch: black to yellow across, straight edges.
    cairo.cairo_mesh_pattern_begin_patch(mesh)
    cairo.cairo_mesh_pattern_move_to(mesh, 110, 20)
    cairo.cairo_mesh_pattern_line_to(mesh, 190, 20)
    cairo.cairo_mesh_pattern_line_to(mesh, 190, 140)
    cairo.cairo_mesh_pattern_line_to(mesh, 110, 140)
    for corner, (r, g, b) in enumerate([(0, 0, 0), (1, 1, 0), (1, 1, 0), (0, 0, 0)]):
        cairo.cairo_mesh_pattern_set_corner_color_rgb(mesh, corner, r, g, b)
    cairo.cairo_mesh_pattern_end_patch(mesh)
    cairo.cairo_set_source(cr, mesh)
    cairo.cairo_paint(cr)
    cairo.cairo_pattern_destroy(mesh)


PATTERN_CONTENT = b"""0.9 g 0 0 400 300 re f
4 0 0 4 0 0 cm
/Pattern cs /P0 scn 10 10 50 25 re f
/P1 scn 60 40 30 30 re 65 45 20 20 re f*
"""

PATTERN_OBJECTS = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R "
    b"/Resources << /Pattern << /P0 5 0 R /P1 6 0 R >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(PATTERN_CONTENT) + PATTERN_CONTENT + b"endstream",
    b"<< /PatternType 2 /Matrix [2 0 0 2 0 0] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 120 0] "
    b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>",
    b"<< /PatternType 2 /Matrix [2 0 0 2 100 100] /Shading << /ShadingType 3 /ColorSpace /DeviceRGB "
    b"/Coords [100 60 0 100 60 40] /Extend [false true] "
    b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] /N 1 >> >> >>",
]


def write_pattern_pdf(path):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(PATTERN_OBJECTS, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(offsets) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def write_references(out_dir, stem):
    pdf = os.path.join(out_dir, stem + ".pdf")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-r", "50", "-gray", pdf, os.path.join(tmp, "p")], check=True)
        pages = sorted(f for f in os.listdir(tmp) if f.endswith(".pgm"))
        for index, name in enumerate(pages):
            os.replace(os.path.join(tmp, name), os.path.join(out_dir, "%s.p%d.pgm" % (stem, index)))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pdf = os.path.join(out_dir, "gradients.pdf")
    surface = cairo.cairo_pdf_surface_create(pdf.encode(), WIDTH, HEIGHT)
    cr = cairo.cairo_create(surface)
    cairo.cairo_scale(cr, 2, 2)
    gradient_page(cr)
    cairo.cairo_show_page(cr)
    cairo.cairo_scale(cr, 2, 2)
    mesh_page(cr)
    cairo.cairo_show_page(cr)
    cairo.cairo_destroy(cr)
    cairo.cairo_surface_finish(surface)
    cairo.cairo_surface_destroy(surface)

    write_pattern_pdf(os.path.join(out_dir, "shading_patterns.pdf"))
    for stem in ("gradients", "shading_patterns"):
        write_references(out_dir, stem)


if __name__ == "__main__":
    main()
