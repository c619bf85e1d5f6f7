#!/usr/bin/env python3
"""Writes DOCX files of extreme shapes for the DOCX reading benchmarks,
writing document.xml directly (python-docx takes minutes at these sizes):

  paragraphs  COUNT paragraphs of one short run each (default 1,000,000)
  runs        one paragraph of COUNT runs, alternately plain and bold
              (default 1,000,000)
  attribute   a few paragraphs, one carrying an attribute of COUNT bytes of
              incompressible text (default 100,000,000)

Usage: make_docx_shapes.py SHAPE OUT.docx [COUNT]

  python3 bench/make_docx_shapes.py paragraphs /tmp/paragraphs.docx
  /usr/bin/time -v build/release/app/zarn /tmp/paragraphs.docx > /dev/null
"""
import random
import string
import sys
import zipfile

WORDS = ("harbour channel tide berth crane ferry cargo pilot beacon buoy "
         "quay hull keel anchor mooring dredge survey chart depth current").split()

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '</Types>')

RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/>'
    '</Relationships>')

HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
        '<w:body>')
TAIL = '</w:body></w:document>'


def word(index):
    return WORDS[(index * 7) % len(WORDS)]


def paragraphs(count):
    yield HEAD
    for index in range(count):
        yield '<w:p><w:r><w:t>Paragraph %d of %s %s %s</w:t></w:r></w:p>' % (
            index, word(index), word(index + 1), word(index + 3))
    yield TAIL


def runs(count):
    yield HEAD + '<w:p>'
    for index in range(count):
        bold = '<w:rPr><w:b/></w:rPr>' if index % 2 else ''
        yield '<w:r>%s<w:t xml:space="preserve">%s%d </w:t></w:r>' % (bold, word(index), index)
    yield '</w:p>' + TAIL


def attribute(count):
    yield HEAD + '<w:p><w:r><w:t>before</w:t></w:r></w:p><w:p w:rsidR="'
    alphabet = (string.ascii_letters + string.digits).encode()
    generator = random.Random(7)
    chunk = 1 << 20
    left = count
    while left > 0:
        size = min(chunk, left)
        yield bytes(generator.choices(alphabet, k=size)).decode()
        left -= size
    yield '"><w:r><w:t>after</w:t></w:r></w:p>' + TAIL


SHAPES = {"paragraphs": (paragraphs, 1_000_000), "runs": (runs, 1_000_000),
          "attribute": (attribute, 100_000_000)}


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in SHAPES:
        sys.exit(__doc__)
    make, count = SHAPES[sys.argv[1]]
    if len(sys.argv) > 3:
        count = int(sys.argv[3])
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr("[Content_Types].xml", CONTENT_TYPES)
        package.writestr("_rels/.rels", RELS)
        with package.open("word/document.xml", "w", force_zip64=True) as part:
            for piece in make(count):
                part.write(piece.encode())


if __name__ == "__main__":
    main()
