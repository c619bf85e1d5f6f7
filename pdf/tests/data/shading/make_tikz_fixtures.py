#!/usr/bin/python3
"""Makes the TikZ shading fixtures of this directory from tikz.tex.

  tikz_shadings.pdf      tikz.tex run through pdflatex: one page whose
                         Form XObjects paint, each with one sh, an axial
                         shading (RGB, left to right: pgf writes a stitching
                         function of four exponential parts, the outer two
                         constant, over Domain [0 100.00128]), an axial
                         shading with a middle colour (CMYK), a radial
                         shading (gray, two parts) and a ball shading (RGB,
                         radial, four parts with uneven Bounds, the last
                         part past the last bound); then a rectangle filled
                         with a coloured tiling pattern declared with
                         \\pgfdeclarepatterninherentlycolored (an orange and
                         a light blue square in an 8pt cell). Streams are
                         compressed and the objects sit in object streams.
  tikz_shadings.samples  what each shading's function gives at the 256
                         sample points: one line per sh in content order
                         (forms followed where Do paints them), the form's
                         resource name and the shading's joined by a slash,
                         followed by 256 R G B triples

The samples are evaluated here from the function definitions, reading the
shadings that pdflatex wrote with pikepdf: sample i is at
t = (i / 255)(t1 - t0) + t0 over the shading's Domain [t0 t1] (Extend does
not change the samples); a function's input is held to its own Domain; a
stitching function picks the first part whose upper Bound is above the
input (the last part past every bound) and maps the part's interval
linearly onto its Encode pair; an exponential function gives
C0 + x^N (C1 - C0). Components are held to [0, 1] and become bytes by
rounding half away from zero; gray g is (g, g, g) and CMYK is
(1 - c)(1 - k), (1 - m)(1 - k), (1 - y)(1 - k).

The functions as pikepdf reads them were checked by hand against a
separate command-line dump of the objects holding the forms' /Resources
(objects 5, 8, 10 and 12 of tikz_shadings.pdf, read from its object
streams): Domain, Coords, Bounds, Encode, C0, C1, N and the colour space of
every shading agree. The evaluation below also reproduces shadings.samples
from shadings.pdf.

Needs pdflatex with TikZ (texlive-pictures) and pikepdf. The build is made
stable with SOURCE_DATE_EPOCH and FORCE_SOURCE_DATE and an empty trailer
ID, so a rerun gives the same bytes.

Usage: make_tikz_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 256
COMPONENTS = {"/DeviceGray": 1, "/DeviceRGB": 3, "/DeviceCMYK": 4}


def run_pdflatex(directory):
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(HERE, "tikz.tex"), work)
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1")
        subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "tikz.tex"], cwd=work,
                       env=env, check=True, stdout=subprocess.DEVNULL)
        target = os.path.join(directory, "tikz_shadings.pdf")
        shutil.copy(os.path.join(work, "tikz.pdf"), target)
    return target


def numbers(array):
    return [float(value) for value in array]


def interpolate(x, x_min, x_max, y_min, y_max):
    return y_min + (x - x_min) * (y_max - y_min) / (x_max - x_min)


def evaluate(function, x, count):
    """The function's output at x, as a list of count components."""
    kind = int(function.FunctionType)
    d0, d1 = numbers(function.Domain)
    x = min(max(x, d0), d1)
    if kind == 2:
        c0 = numbers(function.C0) if "/C0" in function else [0.0]
        c1 = numbers(function.C1) if "/C1" in function else [1.0]
        n = float(function.N)
        return [c0[j] + x ** n * (c1[j] - c0[j]) for j in range(count)]
    if kind == 3:
        parts = list(function.Functions)
        bounds = numbers(function.Bounds)
        encode = numbers(function.Encode)
        k = next((i for i, bound in enumerate(bounds) if x < bound), len(bounds))
        low = d0 if k == 0 else bounds[k - 1]
        high = bounds[k] if k < len(bounds) else d1
        encoded = encode[2 * k] if high == low else interpolate(x, low, high, encode[2 * k], encode[2 * k + 1])
        return evaluate(parts[k], encoded, count)
    raise ValueError("function type %d is not one pgf writes for these shadings" % kind)


def unit_to_byte(value):
    value = min(max(value, 0.0), 1.0) * 255
    return int(math.floor(value + 0.5))


def to_rgb(components):
    held = [min(max(value, 0.0), 1.0) for value in components]
    if len(held) == 1:
        return (unit_to_byte(held[0]),) * 3
    if len(held) == 4:
        c, m, y, k = held
        return (unit_to_byte((1 - c) * (1 - k)), unit_to_byte((1 - m) * (1 - k)), unit_to_byte((1 - y) * (1 - k)))
    return tuple(unit_to_byte(value) for value in held)


def samples(shading):
    space = str(shading.ColorSpace)
    if space not in COMPONENTS:
        raise ValueError("colour space %s is not one pgf writes for these shadings" % space)
    t0, t1 = numbers(shading.Domain) if "/Domain" in shading else (0.0, 1.0)
    return [to_rgb(evaluate(shading.Function, (i / (SAMPLES - 1)) * (t1 - t0) + t0, COMPONENTS[space]))
            for i in range(SAMPLES)]


def painted_shadings(content_owner, resources, prefix):
    """(name, shading) for every sh of a content stream, following Do into forms."""
    found = []
    for operands, operator in pikepdf.parse_content_stream(content_owner):
        if str(operator) == "sh":
            name = str(operands[0])
            found.append((prefix + name[1:], resources.Shading[name]))
        elif str(operator) == "Do":
            name = str(operands[0])
            xobject = resources.XObject[name]
            if xobject.Subtype == "/Form":
                found += painted_shadings(xobject, xobject.get("/Resources", resources), name[1:] + "/")
    return found


def write_samples(pdf_path, directory):
    with pikepdf.open(pdf_path) as pdf:
        page = pdf.pages[0]
        shadings = painted_shadings(page, page.Resources, "")
        with open(os.path.join(directory, "tikz_shadings.samples"), "w") as out:
            for name, shading in shadings:
                out.write(name + " " + " ".join("%d %d %d" % rgb for rgb in samples(shading)) + "\n")


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else HERE
    pdf_path = run_pdflatex(directory)
    write_samples(pdf_path, directory)


if __name__ == "__main__":
    main()
