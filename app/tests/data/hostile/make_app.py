#!/usr/bin/env python3
"""Writes hostile files that lie about their format or stop short, across
formats: an empty file, a one-byte file, a PDF named .docx, a package named
.pdf, a truncated package, a package with no content types, binary bytes
named .md, an RTF that never closes its groups.

Run from this directory; the output is the same at every run."""
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2020, 1, 1, 0, 0, 0)


def write(relative, data):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def package(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members:
            archive.writestr(zipfile.ZipInfo(name, STAMP), text)
    return buffer.getvalue()


def small_pdf(text):
    stream = b"BT /F1 12 Tf 72 720 Td (" + text + b") Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += str(number).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 " + str(len(objects) + 1).encode() + b"\n0000000000 65535 f \n"
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size " + str(len(objects) + 1).encode() + b" /Root 1 0 R >>\n"
    out += b"startxref\n" + str(xref).encode() + b"\n%%EOF\n"
    return out


DOCX = package([
    ("[Content_Types].xml",
     '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
     '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.'
     'wordprocessingml.document.main+xml"/></Types>'),
    ("_rels/.rels",
     '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
     'officeDocument" Target="word/document.xml"/></Relationships>'),
    ("word/document.xml",
     '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
     '<w:body>' + '<w:p><w:r><w:t>A paragraph of a package cut short.</w:t></w:r></w:p>' * 200 +
     '</w:body></w:document>'),
])

write("docx/empty.docx", b"")
write("pdf/one_byte.pdf", b"%")
write("docx/pdf_named_docx.docx", small_pdf(b"A PDF under a word-processing name"))
write("pdf/docx_named_pdf.pdf", DOCX)
write("docx/truncated_half.docx", DOCX[: len(DOCX) // 2])
write("zip/truncated_central_directory.zip", DOCX[:-10])
write("xlsx/no_content_types.xlsx", package([("xl/workbook.xml", "<workbook/>")]))
write("markdown/binary_bytes.md", bytes(range(256)) * 4)
write("rtf/unclosed_groups.rtf", b"{\\rtf1\\ansi " + b"{\\b text " * 5000)
write("doc/zip_named_doc.doc", DOCX)
write("pdf/header_only.pdf", b"%PDF-1.7\n")
