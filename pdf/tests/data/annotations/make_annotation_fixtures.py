#!/usr/bin/python3
"""Makes the annotation fixtures of this directory.

  writer.fodt / writer.pdf  a Writer document (written by this script) with
                      web links, a link to a bookmark on the second page,
                      headings (exported as the outline), a comment and
                      three form fields holding values (a text field, a
                      checked check box and a list box), exported by
                      LibreOffice with notes, form fields and bookmarks
  writer.pdfinfo-url  `pdfinfo -url writer.pdf`, the URIs of every page
  writer.outline      `mutool show writer.pdf outline`, the bookmark titles
                      with their nesting

and, written with pikepdf, files that push the readers to their limits:

  markup.pdf          Highlight, Underline, StrikeOut and Squiggly over text
                      (QuadPoints, /C colours) and an Ink annotation
  hidden.pdf          three annotations with text appearance streams; the
                      middle one is hidden (/F 2)
  many.pdf            501 Square annotations on one page
  cyclic_names.pdf    a link to a named destination whose /Dests name tree
                      has a kid pointing back at the root
  deep_outline.pdf    an outline nested 70 levels deep
  flat_outline.pdf    12,000 outline items in one chain
  long_uri.pdf        a link whose URI is 70,000 bytes, with two-byte UTF-8
                      characters across byte 65,536

The tests compare zarn's output with the recorded peer output and with the
limits, so only this script needs LibreOffice, pikepdf, poppler-utils and
MuPDF.

Usage: make_annotation_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import shutil
import subprocess
import sys
import tempfile

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")
EXPORT = ('pdf:writer_pdf_Export:{"ExportNotes":{"type":"boolean","value":"true"},'
          '"ExportFormFields":{"type":"boolean","value":"true"},'
          '"ExportBookmarks":{"type":"boolean","value":"true"}}')

WRITER = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Heading_20_1">
  <style:paragraph-properties fo:break-before="page"/>
 </style:style>
</office:automatic-styles>
<office:body><office:text>
 <office:forms form:automatic-focus="false" form:apply-design-mode="false">
  <form:form form:name="Survey">
   <form:text form:name="FullName" form:id="control1" form:value="Ada Lovelace" form:current-value="Ada Lovelace"/>
   <form:checkbox form:name="Agree" form:id="control2" form:label="I agree" form:state="checked"
    form:current-state="checked"/>
   <form:listbox form:name="Colour" form:id="control3" form:dropdown="true" form:size="1">
    <form:option form:label="Red"/>
    <form:option form:label="Green" form:selected="true" form:current-selected="true"/>
    <form:option form:label="Blue"/>
   </form:listbox>
  </form:form>
 </office:forms>
 <text:h text:style-name="Heading_20_1" text:outline-level="1">Overview</text:h>
 <text:p>Read the <text:a xlink:type="simple" xlink:href="https://example.org/report">annual report</text:a>
  and the <text:a xlink:type="simple" xlink:href="http://example.com/data?year=2024&amp;kind=csv">data</text:a>.
  The figures are explained under <text:a xlink:type="simple" xlink:href="#Results">Results</text:a>.</text:p>
 <text:p>Margins were checked.<office:annotation><dc:creator>Reviewer</dc:creator>
  <text:p>Please recheck the margins</text:p></office:annotation></text:p>
 <text:h text:style-name="Heading_20_2" text:outline-level="2">Method</text:h>
 <text:p>Name: <draw:control draw:control="control1" text:anchor-type="as-char" svg:width="5cm" svg:height="0.6cm"/></text:p>
 <text:p>Consent: <draw:control draw:control="control2" text:anchor-type="as-char" svg:width="3cm" svg:height="0.6cm"/></text:p>
 <text:p>Colour: <draw:control draw:control="control3" text:anchor-type="as-char" svg:width="3cm" svg:height="0.6cm"/></text:p>
 <text:h text:style-name="Break" text:outline-level="1"><text:bookmark text:name="Results"/>Results</text:h>
 <text:p>See <text:a xlink:type="simple" xlink:href="https://example.org/report">the report</text:a> again.</text:p>
 <text:h text:style-name="Heading_20_2" text:outline-level="2">Café figures</text:h>
 <text:p>The end.</text:p>
</office:text></office:body></office:document>
"""


def output_of(arguments):
    return subprocess.run(arguments, env=ENVIRONMENT, check=True, capture_output=True).stdout


def make_writer(output, work):
    source = os.path.join(output, "writer.fodt")
    with open(source, "w", encoding="utf-8") as out:
        out.write(WRITER)
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", EXPORT, "--outdir",
                    work, source], cwd=work, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    pdf = os.path.join(output, "writer.pdf")
    shutil.copy(os.path.join(work, "writer.pdf"), pdf)
    with open(os.path.join(output, "writer.pdfinfo-url"), "wb") as out:
        out.write(output_of(["pdfinfo", "-url", pdf]))
    with open(os.path.join(output, "writer.outline"), "wb") as out:
        out.write(output_of(["mutool", "show", pdf, "outline"]))


def new_pdf(pages=1):
    pdf = pikepdf.new()
    font = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1,
                                                BaseFont=pikepdf.Name.Helvetica))
    for _ in range(pages):
        page = pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=[0, 0, 400, 300],
                                  Resources=pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=font)),
                                  Contents=pdf.make_stream(b"BT /F1 12 Tf 40 250 Td (Marked up words on a line) Tj "
                                                           b"0 -40 Td (A second line of words) Tj ET"))
        pdf.pages.append(pikepdf.Page(page))
    return pdf, font


def save(pdf, output, name):
    # Object streams keep the files with thousands of objects small.
    pdf.save(os.path.join(output, name + ".pdf"), static_id=True,
             object_stream_mode=pikepdf.ObjectStreamMode.generate)


def annotation(pdf, page, subtype, rect, **entries):
    dictionary = pikepdf.Dictionary(Type=pikepdf.Name.Annot, Subtype=pikepdf.Name("/" + subtype), Rect=rect)
    for key, value in entries.items():
        dictionary[pikepdf.Name("/" + key)] = value
    reference = pdf.make_indirect(dictionary)
    if pikepdf.Name.Annots not in page.obj:
        page.obj.Annots = pdf.make_indirect(pikepdf.Array())
    page.obj.Annots.append(reference)
    return reference


def quad(x0, y0, x1, y1):
    # Upper left, upper right, lower left, lower right: the order most
    # writers use.
    return [x0, y1, x1, y1, x0, y0, x1, y0]


def make_markup(output):
    pdf, _ = new_pdf()
    page = pdf.pages[0]
    annotation(pdf, page, "Highlight", [38, 246, 120, 262], QuadPoints=quad(38, 246, 120, 262), C=[1, 1, 0])
    annotation(pdf, page, "Underline", [124, 246, 190, 262], QuadPoints=quad(124, 246, 190, 262), C=[0, 0, 1])
    annotation(pdf, page, "StrikeOut", [38, 206, 100, 222], QuadPoints=quad(38, 206, 100, 222), C=[1, 0, 0])
    annotation(pdf, page, "Squiggly", [104, 206, 180, 222],
               QuadPoints=quad(104, 206, 180, 222) + quad(40, 190, 90, 200), C=[0, 0.6, 0])
    annotation(pdf, page, "Ink", [200, 100, 320, 180], C=[0.5, 0, 0.5], BS=pikepdf.Dictionary(W=2),
               InkList=[[200, 100, 240, 180, 280, 100], [290, 120, 320, 160]])
    save(pdf, output, "markup")


def text_appearance(pdf, font, text, width, height):
    stream = pikepdf.Stream(pdf, b"BT /F1 10 Tf 2 4 Td (" + text + b") Tj ET")
    stream.Type = pikepdf.Name.XObject
    stream.Subtype = pikepdf.Name.Form
    stream.BBox = [0, 0, width, height]
    stream.Resources = pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=font))
    return pdf.make_indirect(stream)


def make_hidden(output):
    pdf, font = new_pdf()
    page = pdf.pages[0]
    for y, text, flags in ((120, b"First visible note", 4), (90, b"Hidden note text", 2), (60, b"Second visible note", 4)):
        annotation(pdf, page, "FreeText", [40, y, 240, y + 20], F=flags, DA=pikepdf.String("/F1 10 Tf 0 g"),
                   Contents=pikepdf.String(text.decode()),
                   AP=pikepdf.Dictionary(N=text_appearance(pdf, font, text, 200, 20)))
    save(pdf, output, "hidden")


def make_many(output):
    pdf, _ = new_pdf()
    page = pdf.pages[0]
    for i in range(501):
        x, y = 10 + (i % 25) * 15, 10 + (i // 25) * 13
        annotation(pdf, page, "Square", [x, y, x + 10, y + 10], C=[0, 0, 1])
    save(pdf, output, "many")


def make_cyclic_names(output):
    pdf, _ = new_pdf()
    page = pdf.pages[0]
    root = pdf.make_indirect(pikepdf.Dictionary())
    leaf = pdf.make_indirect(pikepdf.Dictionary(Limits=[pikepdf.String("a"), pikepdf.String("m")], Kids=[root]))
    root.Kids = [leaf]
    pdf.Root.Names = pikepdf.Dictionary(Dests=root)
    annotation(pdf, page, "Link", [40, 246, 200, 262], Border=[0, 0, 0], Dest=pikepdf.String("chapter"))
    annotation(pdf, page, "Link", [40, 206, 200, 222], Border=[0, 0, 0],
               A=pikepdf.Dictionary(S=pikepdf.Name.URI, URI=pikepdf.String("https://example.org/after-cycle")))
    save(pdf, output, "cyclic_names")


def outline_item(pdf, title, page, parent):
    return pdf.make_indirect(pikepdf.Dictionary(Title=pikepdf.String(title), Parent=parent,
                                                Dest=[page.obj, pikepdf.Name.Fit]))


def make_deep_outline(output):
    pdf, _ = new_pdf()
    page = pdf.pages[0]
    outlines = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Outlines))
    parent = outlines
    for level in range(1, 71):
        item = outline_item(pdf, f"Level {level}", page, parent)
        parent.First = item
        parent.Last = item
        parent.Count = 1
        parent = item
    pdf.Root.Outlines = outlines
    save(pdf, output, "deep_outline")


def make_flat_outline(output):
    pdf, _ = new_pdf()
    page = pdf.pages[0]
    outlines = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Outlines))
    items = [outline_item(pdf, f"Item {n}", page, outlines) for n in range(1, 12001)]
    for before, after in zip(items, items[1:]):
        before.Next = after
        after.Prev = before
    outlines.First = items[0]
    outlines.Last = items[-1]
    outlines.Count = len(items)
    pdf.Root.Outlines = outlines
    save(pdf, output, "flat_outline")


def long_uri():
    # 65,535 ASCII bytes, then two-byte characters: the 65,536-byte cut
    # falls inside the first of them.
    head = "https://example.org/" + "a" * (65535 - len("https://example.org/"))
    return head + "\u00e9" * ((70000 - 65535) // 2)


def make_long_uri(output):
    pdf, _ = new_pdf()
    uri = long_uri().encode("utf-8")
    annotation(pdf, pdf.pages[0], "Link", [40, 246, 200, 262], Border=[0, 0, 0],
               A=pikepdf.Dictionary(S=pikepdf.Name.URI, URI=pikepdf.String(uri)))
    save(pdf, output, "long_uri")


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as work:
        make_writer(output, work)
    make_markup(output)
    make_hidden(output)
    make_many(output)
    make_cyclic_names(output)
    make_deep_outline(output)
    make_flat_outline(output)
    make_long_uri(output)


if __name__ == "__main__":
    main()
