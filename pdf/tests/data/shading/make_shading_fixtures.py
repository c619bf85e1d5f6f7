#!/usr/bin/python3
"""Makes the shading and pattern fixtures of this directory with pikepdf.

  shadings.pdf      one page painting an axial shading (RGB, a stitching
                    function of two exponential parts with Bounds and
                    Encode, written as indirect objects) and a radial
                    shading (CMYK, a stitching function of three parts with
                    a reversed Encode, over Domain [0 2]), then a plain axial
                    shading (gray, one exponential function with N 2)
  patterns.pdf      one page filling with a coloured tiling pattern (its
                    cell content Flate-compressed) a rectangle and a closed
                    curve, then with a shading pattern, then with a pattern
                    the page's /Pattern lacks, then a form whose own
                    /Resources name a second tiling pattern under the name
                    the page uses for the first
  shadings.samples  what the shadings' functions give at the 256 sample
                    points, evaluated here from the dictionaries this script
                    writes: one line per sh in content order, the shading's
                    name followed by 256 R G B triples

The samples are computed independently of zarn: each function is evaluated
as written (an exponential function as C0 + x^N (C1 - C0), a stitching
function by its Bounds and Encode), components become bytes by rounding
half away from zero, and CMYK becomes RGB as (1 - c)(1 - k) and so on.

Usage: make_shading_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import math
import os
import sys

import pikepdf
from pikepdf import Array, Dictionary, Name

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 256


def exponential(c0, c1, n, domain=(0, 1)):
    return {"FunctionType": 2, "C0": c0, "C1": c1, "N": n, "Domain": list(domain)}


def stitching(domain, parts, bounds, encode):
    return {"FunctionType": 3, "Domain": list(domain), "Functions": parts, "Bounds": bounds, "Encode": encode}


# The shadings, as plain data: what the PDF holds and what the oracle reads.
AXIAL = {
    "ShadingType": 2,
    "ColorSpace": "DeviceRGB",
    "Coords": [0, 0, 200, 0],
    "Extend": [True, False],
    "Function": stitching([0, 1],
                          [exponential([1, 0, 0], [0, 1, 0], 1), exponential([0, 1, 0], [0, 0, 1], 2)],
                          [0.4], [0, 1, 0, 1]),
}
RADIAL = {
    "ShadingType": 3,
    "ColorSpace": "DeviceCMYK",
    "Coords": [100, 100, 0, 100, 100, 80],
    "Domain": [0, 2],
    "Extend": [True, True],
    "Function": stitching([0, 2],
                          [exponential([0, 0, 0, 0], [1, 0, 0, 0], 1),
                           exponential([0, 1, 0, 0], [0, 0, 1, 0.5], 0.5),
                           exponential([0, 0, 0, 1], [0, 0, 0, 0], 3)],
                          [0.5, 1.5], [1, 0, 0, 1, 0, 1]),
}
GRAY = {
    "ShadingType": 2,
    "ColorSpace": "DeviceGray",
    "Coords": [0, 0, 0, 100],
    "Function": exponential([0.2], [1], 2),
}
SHADINGS = [("Ax", AXIAL), ("Rad", RADIAL), ("Gray", GRAY)]


def unit_to_byte(value):
    if math.isnan(value):
        return 0
    value = min(max(value, 0.0), 1.0) * 255
    return int(math.floor(value + 0.5))


def to_rgb(components):
    if len(components) == 1:
        gray = unit_to_byte(components[0])
        return (gray, gray, gray)
    if len(components) == 4:
        c, m, y, k = (min(max(v, 0.0), 1.0) for v in components)
        return (unit_to_byte((1 - c) * (1 - k)), unit_to_byte((1 - m) * (1 - k)), unit_to_byte((1 - y) * (1 - k)))
    return tuple(unit_to_byte(v) for v in components)


def evaluate(function, x, count):
    if function["FunctionType"] == 2:
        a = 0.0 if x < 0 else x ** function["N"]
        return [function["C0"][j] + a * (function["C1"][j] - function["C0"][j]) for j in range(count)]
    t0, t1 = function["Domain"]
    x = min(max(x, t0), t1)
    bounds = function["Bounds"]
    k = next((i for i, bound in enumerate(bounds) if bound > x), len(bounds))
    low = t0 if k == 0 else bounds[k - 1]
    high = bounds[k] if k < len(bounds) else t1
    e0, e1 = function["Encode"][2 * k:2 * k + 2]
    encoded = e0 + (x - low) * (e1 - e0) / (high - low)
    return evaluate(function["Functions"][k], encoded, count)


def samples(shading):
    count = {"DeviceGray": 1, "DeviceRGB": 3, "DeviceCMYK": 4}[shading["ColorSpace"]]
    t0, t1 = shading.get("Domain", [0, 1])
    return [to_rgb(evaluate(shading["Function"], t0 + i / (SAMPLES - 1) * (t1 - t0), count))
            for i in range(SAMPLES)]


def pdf_value(pdf, value, indirect_functions):
    """The data above as PDF objects; functions become indirect objects when asked."""
    if isinstance(value, dict):
        dictionary = Dictionary({"/" + key: pdf_value(pdf, item, indirect_functions) for key, item in value.items()})
        if indirect_functions and "FunctionType" in value:
            return pdf.make_indirect(dictionary)
        return dictionary
    if isinstance(value, list):
        return Array([pdf_value(pdf, item, indirect_functions) for item in value])
    if isinstance(value, str):
        return Name("/" + value)
    return value


def new_page(pdf, content, resources):
    page = pdf.add_blank_page(page_size=(612, 792))
    page.obj.Resources = resources
    page.obj.Contents = pdf.make_stream(content)
    return page


def write_shadings(directory):
    pdf = pikepdf.new()
    shadings = Dictionary()
    for name, shading in SHADINGS:
        # The axial shading's functions are indirect objects, the others'
        # are written in place.
        shadings["/" + name] = pdf_value(pdf, shading, indirect_functions=name == "Ax")
    content = b"q 1 0 0 1 50 500 cm /Ax sh Q q 0.5 0 0 0.5 300 300 cm /Rad sh Q /Gray sh"
    new_page(pdf, content, Dictionary(Shading=shadings))
    pdf.save(os.path.join(directory, "shadings.pdf"), static_id=True, compress_streams=False)
    with open(os.path.join(directory, "shadings.samples"), "w") as out:
        for name, shading in SHADINGS:
            out.write(name + " " + " ".join("%d %d %d" % rgb for rgb in samples(shading)) + "\n")


TILE = b"1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f"
FORM_TILE = b"0 1 0 rg 0 0 4 4 re f"


def tiling_pattern(pdf, content, step, matrix):
    pattern = pdf.make_stream(content)
    entries = dict(PatternType=1, PaintType=1, TilingType=1, BBox=Array([0, 0, step, step]), XStep=step,
                   YStep=step, Matrix=Array(matrix), Resources=Dictionary())
    for key, value in entries.items():
        pattern[Name("/" + key)] = value
    return pattern


def write_patterns(directory):
    pdf = pikepdf.new()
    tile = tiling_pattern(pdf, TILE, 10, [1, 0, 0, 1, 5, 5])
    shading = pdf_value(pdf, GRAY, indirect_functions=False)
    shading_pattern = pdf.make_indirect(Dictionary(PatternType=2, Shading=shading))
    form_tile = tiling_pattern(pdf, FORM_TILE, 4, [2, 0, 0, 2, 0, 0])
    form = pdf.make_stream(b"/Pattern cs /P1 scn 0 0 30 30 re f")
    form.Type = Name.XObject
    form.Subtype = Name.Form
    form.BBox = Array([0, 0, 100, 100])
    form.Resources = Dictionary(Pattern=Dictionary(P1=form_tile))
    content = (b"/Pattern cs /P1 scn 100 100 200 100 re f "
               b"300 300 m 350 300 400 350 400 400 c h f* "
               b"/P2 scn 100 300 50 50 re f "
               b"/P3 scn 10 10 20 20 re f "
               b"q 1 0 0 1 400 100 cm /Fm Do Q "
               b"/P1 scn 500 500 20 20 re f")
    resources = Dictionary(Pattern=Dictionary(P1=tile, P2=shading_pattern), XObject=Dictionary(Fm=form))
    new_page(pdf, content, resources)
    # Streams compressed, so the tile's content goes through a filter.
    pdf.save(os.path.join(directory, "patterns.pdf"), static_id=True,
             compress_streams=True, stream_decode_level=pikepdf.StreamDecodeLevel.none)


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else HERE
    write_shadings(directory)
    write_patterns(directory)


if __name__ == "__main__":
    main()
