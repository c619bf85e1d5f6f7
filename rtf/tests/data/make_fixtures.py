#!/usr/bin/python3
"""Writes the RTF fixtures of the reader's tests from one document's content.

libreoffice.rtf comes from a flat OpenDocument text converted by LibreOffice
(soffice --headless --convert-to rtf); pandoc.rtf from Markdown converted by
pandoc (pandoc -s -t rtf). Both hold a heading, bold and italic text, a 2x2
table, a hyperlink, a footnote, a small PNG picture and non-ASCII text. The
tests read the committed files, so only this script needs the two programs.

Usage: make_fixtures.py [OUTPUT_DIR]   (default: the directory of this script)
"""

import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def png_bytes(width, height):
    """A small RGB PNG with a colour ramp, so the data is not all zeros."""
    rows = b""
    for y in range(height):
        rows += b"\x00" + bytes(
            v for x in range(width) for v in (x * 60 % 256, y * 80 % 256, 128)
        )

    def chunk(kind, data):
        return (
            struct.pack(">I", len(data))
            + kind
            + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        )

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(rows))
        + chunk(b"IEND", b"")
    )


PICTURE = png_bytes(4, 3)

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>
  <dc:title>Fixture report</dc:title>
  <meta:initial-creator>Ann Writer</meta:initial-creator>
  <dc:creator>Ann Writer</dc:creator>
  <dc:subject>RTF reading</dc:subject>
 </office:meta>
 <office:automatic-styles>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Italic" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <text:h text:outline-level="1">Quarterly Report</text:h>
   <text:p>Plain text with <text:span text:style-name="Bold">bold words</text:span> and <text:span text:style-name="Italic">italic words</text:span>.</text:p>
   <text:p>Non-ASCII: Grüße, Привет, Zażółć, 日本語.</text:p>
   <text:p>Visit <text:a xlink:type="simple" xlink:href="https://example.org/report">the example site</text:a> today.</text:p>
   <text:p>A claim<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The footnote text.</text:p></text:note-body></text:note> with a note.</text:p>
   <table:table table:name="Grid">
    <table:table-column table:number-columns-repeated="2"/>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Value</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Apples</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>42</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <text:p>Between table and picture.</text:p>
   <text:p><draw:frame draw:name="Picture" text:anchor-type="as-char" svg:width="0.4in" svg:height="0.3in"><draw:image><office:binary-data>{picture}</office:binary-data></draw:image></draw:frame></text:p>
   <text:p>Closing paragraph.</text:p>
  </office:text>
 </office:body>
</office:document>
"""

MARKDOWN = """---
title: Fixture report
author: Ann Writer
---

# Quarterly Report

Plain text with **bold words** and *italic words*.

Non-ASCII: Grüße, Привет, Zażółć, 日本語.

Visit [the example site](https://example.org/report) today.

A claim[^1] with a note.

| Name   | Value |
|--------|-------|
| Apples | 42    |

Between table and picture.

![](picture.png)

Closing paragraph.

[^1]: The footnote text.
"""


def main():
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
    with tempfile.TemporaryDirectory() as work:
        fodt = os.path.join(work, "libreoffice.fodt")
        with open(fodt, "w", encoding="utf-8") as f:
            f.write(FODT.replace("{picture}", base64.b64encode(PICTURE).decode("ascii")))
        # A private profile keeps the run independent of any user settings.
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(
            ["soffice", "-env:UserInstallation=" + profile, "--headless",
             "--convert-to", "rtf", "--outdir", work, fodt],
            check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "libreoffice.rtf"), os.path.join(out_dir, "libreoffice.rtf"))

        with open(os.path.join(work, "picture.png"), "wb") as f:
            f.write(PICTURE)
        with open(os.path.join(work, "pandoc.md"), "w", encoding="utf-8") as f:
            f.write(MARKDOWN)
        subprocess.run(
            ["pandoc", "-s", "-f", "markdown", "-t", "rtf", "-o", os.path.join(out_dir, "pandoc.rtf"), "pandoc.md"],
            check=True, cwd=work)


if __name__ == "__main__":
    main()
