#!/usr/bin/python3
"""Writes tagged.pdf, the tagged-PDF fixture of the structure tree tests: a
flat OpenDocument text of two pages converted by LibreOffice with tagged PDF
export. Its structure tree holds a heading, paragraphs and a list; a picture,
a drawn rectangle and a text frame, each with a title and a description,
become elements with the alternate text "{title} - {description}": the
picture a Figure without content (LibreOffice draws it as an artifact), the
rectangle a Figure over one marked-content sequence, and the frame a Div whose
paragraph inherits its text.

Usage: make_tagged_fixture.py [OUTPUT_DIR]   (default: the directory of this script)
"""

import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")

EXPORT_FILTER = 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}'


def red_square_png(size=8):
    """A small opaque red PNG, written without any imaging library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>
  <dc:title>Tagged fixture</dc:title>
 </office:meta>
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 </office:font-face-decls>
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph">
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/>
  </style:style>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
   style:parent-style-name="Standard">
   <style:text-properties fo:font-size="16pt"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <text:h text:style-name="Heading_20_1" text:outline-level="1">Tagged report</text:h>
   <text:p text:style-name="Standard">First paragraph of the first page.</text:p>
   <text:p text:style-name="Standard"><draw:frame draw:name="Square" text:anchor-type="paragraph"
     svg:width="1cm" svg:height="1cm"><draw:image><office:binary-data>{png}</office:binary-data></draw:image>
     <svg:title>Square</svg:title><svg:desc>A red square</svg:desc></draw:frame></text:p>
   <text:p text:style-name="Standard"><draw:rect draw:name="Box" text:anchor-type="paragraph" svg:x="6cm"
     svg:y="0cm" svg:width="1cm" svg:height="1cm"><svg:title>Box</svg:title><svg:desc>A drawn box</svg:desc>
     </draw:rect>Text by the box.</text:p>
   <text:p text:style-name="Standard"><draw:frame draw:name="Note" text:anchor-type="paragraph" svg:width="4cm"
     svg:height="1cm"><draw:text-box><text:p>Inside a frame</text:p></draw:text-box><svg:title>Frame</svg:title>
     <svg:desc>A text frame</svg:desc></draw:frame>Frame anchor.</text:p>
   <text:list>
    <text:list-item><text:p text:style-name="Standard">One item</text:p></text:list-item>
    <text:list-item><text:p text:style-name="Standard">Another item</text:p></text:list-item>
   </text:list>
   <text:p text:style-name="Break">Second page paragraph.</text:p>
   <text:p text:style-name="Standard">Last words.</text:p>
  </office:text>
 </office:body>
</office:document>
"""


def main():
    output = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "tagged.fodt")
        with open(source, "w", encoding="utf-8") as out:
            out.write(FODT.replace("{png}", base64.b64encode(red_square_png()).decode("ascii")))
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", EXPORT_FILTER,
                        "--outdir", work, source], env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "tagged.pdf"), os.path.join(output, "tagged.pdf"))


if __name__ == "__main__":
    main()
