#!/usr/bin/python3
"""Writes the comment fixtures: one text document and one spreadsheet, each
written here as a flat source and converted by LibreOffice, so that every
format gets the same comments from the same writer.

    comments_source.fodt -> odf/tests/data/comments.odt
                            docx/tests/data/comments.docx
                            rtf/tests/data/comments.rtf
    comments_source.fods -> odf/tests/data/comments.ods
                            xlsx/tests/data/comments.xlsx

The text document: a heading, a paragraph with a comment at its end
(Reviewer, "Check this sentence."), a paragraph with a comment over the
range "covered words" (Editor, two paragraphs "Range comment." and "Second
line."), a plain paragraph, a two-cell table whose right cell has a comment
(Reviewer, "Cell remark.") and a closing paragraph.

The spreadsheet: sheet "Notes" with a comment on the text cell A1 "Header"
(Reviewer, "Header comment on A1"), on the number cell C1 42 (Checker,
"Typed value note.") and on the empty cell B2 (Reviewer, "Comment on an
empty cell."); sheet "Second" with a comment on its only cell (Editor,
"Second sheet remark.").

Needs soffice; run by hand, never in CI:
    /usr/bin/python3 odf/tests/data/make_comment_fixtures.py
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import make_fixtures as base  # noqa: E402  (the package helpers: convert, repack, contains)

# (source, target extension, directory below the root, zip member that must
# hold each of the needles)
OUTPUTS = (
    ("comments_source.fodt", "odt", "odf/tests/data", "content.xml",
     ("office:annotation", "office:annotation-end", "Check this sentence.", "Cell remark.")),
    ("comments_source.fodt", "docx", "docx/tests/data", "word/comments.xml",
     ("Check this sentence.", "Second line.", "Cell remark.")),
    ("comments_source.fodt", "rtf", "rtf/tests/data", None, ("\\annotation", "Check this sentence.")),
    ("comments_source.fods", "ods", "odf/tests/data", "content.xml",
     ("office:annotation", "Header comment on A1", "Comment on an empty cell.", "Second sheet remark.")),
    ("comments_source.fods", "xlsx", "xlsx/tests/data", "xl/comments1.xml", ("Header comment on A1",)),
)


def main():
    work = tempfile.mkdtemp(prefix="comment-fixtures-")
    try:
        for source, extension, directory, member, needles in OUTPUTS:
            shutil.copy(os.path.join(HERE, source), work)
            made = base.convert(work, source, extension)
            target = os.path.join(ROOT, directory, "comments." + extension)
            if member is None:
                with open(made, "rb") as f:
                    text = f.read().decode("latin-1")
                missing = [needle for needle in needles if needle not in text]
                if missing:
                    sys.exit("%s lacks %s" % (made, missing))
                shutil.copy(made, target)
            else:
                base.contains(made, member, *needles)
                drop = [name for name, _ in base.read_zip(made) if name.startswith("Thumbnails/")]
                if extension in ("odt", "ods"):
                    base.settle(made, "comments", extension)
                else:
                    base.repack(made, target, drop=drop)
            print("%-32s %7d bytes" % (os.path.relpath(target, ROOT), os.path.getsize(target)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
