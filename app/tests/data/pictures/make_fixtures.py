#!/usr/bin/python3
"""Makes the picture fixtures of this directory: one small report, one slide
and one sheet, each holding pictures, written by LibreOffice.

  picture.png, picture.jpg   the two pictures: a 24x16 PNG made here with
                             zlib, a 32x20 JPEG rendered by Ghostscript
  report.fodt                flat text document: a paragraph, the PNG as a
                             picture with a description, a paragraph, the
                             JPEG, a last paragraph; both as base64
                             office:binary-data
  report.docx, report.odt, report.rtf   LibreOffice from report.fodt
  slides.fodp                one slide: a title and the PNG
  slides.pptx, slides.odp    LibreOffice from slides.fodp
  sheet.fods                 one sheet: two cells and the JPEG over them
  sheet.xlsx, sheet.ods      LibreOffice from sheet.fods

Needs soffice and gs; run it by hand with /usr/bin/python3 from anywhere,
never from the tests. It rewrites everything in its own directory.
"""

import base64
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png_bytes(width, height):
    """An 8-bit RGB PNG with a gradient, so it is not all one colour."""
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes((x * 10 % 256, y * 15 % 256, 128)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def jpeg_bytes(width, height, directory):
    path = os.path.join(directory, "picture.jpg")
    program = "0.2 0.4 0.8 setrgbcolor 0 0 %d %d rectfill 1 0.8 0 setrgbcolor 4 4 10 8 rectfill showpage" % (
        width, height)
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpeg", "-g%dx%d" % (width, height),
                    "-r72", "-dJPEGQ=80", "-o", path, "-c", program], check=True)
    with open(path, "rb") as f:
        return f.read()


NAMESPACES = """xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""""


def binary(data):
    text = base64.b64encode(data).decode("ascii")
    return "\n".join(text[i:i + 76] for i in range(0, len(text), 76))


def frame(name, anchor, width, height, data, description=None, x=None, y=None):
    place = ' svg:x="%s" svg:y="%s"' % (x, y) if x is not None else ""
    desc = "<svg:desc>%s</svg:desc>" % description if description else ""
    return ('<draw:frame draw:name="%s" text:anchor-type="%s" svg:width="%s" svg:height="%s"%s>'
            '<draw:image><office:binary-data>%s</office:binary-data></draw:image>%s</draw:frame>'
            % (name, anchor, width, height, place, binary(data), desc))


def report_fodt(png, jpeg):
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>Picture report</dc:title></office:meta>
 <office:body>
  <office:text>
   <text:p>Survey of the harbour with two pictures.</text:p>
   <text:p>%s</text:p>
   <text:p>Between the pictures.</text:p>
   <text:p>%s</text:p>
   <text:p>After the pictures.</text:p>
  </office:text>
 </office:body>
</office:document>
""" % (NAMESPACES, frame("Gradient", "as-char", "0.5in", "0.333in", png, "A gradient"),
       frame("Blue", "as-char", "0.667in", "0.417in", jpeg))


def slides_fodp(png):
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="none"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dp1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="page1" draw:style-name="dp1" draw:master-page-name="Default">
    <draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm">
     <draw:text-box><text:p>Harbour pictures</text:p></draw:text-box>
    </draw:frame>
    %s
   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
""" % (NAMESPACES, frame("Gradient", "page", "6cm", "4cm", png, "A gradient", "2cm", "6cm"))


def sheet_fods(jpeg):
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Berths">
    <table:shapes>%s</table:shapes>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Berth</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
""" % (NAMESPACES, frame("Blue", "page", "3cm", "2cm", jpeg, None, "1cm", "1cm"))


def convert(source, extension, filter_name=None):
    with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as out:
        target = extension + (":" + filter_name if filter_name else "")
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", target,
                        "--outdir", out, source], check=True, stdout=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(source))[0] + "." + extension
        shutil.copyfile(os.path.join(out, name), os.path.join(HERE, name))


def main():
    png = png_bytes(24, 16)
    with open(os.path.join(HERE, "picture.png"), "wb") as f:
        f.write(png)
    with tempfile.TemporaryDirectory() as work:
        jpeg = jpeg_bytes(32, 20, work)
    with open(os.path.join(HERE, "picture.jpg"), "wb") as f:
        f.write(jpeg)
    sources = {"report.fodt": report_fodt(png, jpeg), "slides.fodp": slides_fodp(png), "sheet.fods": sheet_fods(jpeg)}
    for name, text in sources.items():
        with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
            f.write(text)
    convert(os.path.join(HERE, "report.fodt"), "docx", "MS Word 2007 XML")
    convert(os.path.join(HERE, "report.fodt"), "odt")
    convert(os.path.join(HERE, "report.fodt"), "rtf")
    convert(os.path.join(HERE, "slides.fodp"), "pptx", "Impress MS PowerPoint 2007 XML")
    convert(os.path.join(HERE, "slides.fodp"), "odp")
    convert(os.path.join(HERE, "sheet.fods"), "xlsx", "Calc MS Excel 2007 XML")
    convert(os.path.join(HERE, "sheet.fods"), "ods")


if __name__ == "__main__":
    main()
