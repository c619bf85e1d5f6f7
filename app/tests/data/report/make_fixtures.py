#!/usr/bin/python3
"""Makes the list and heading fixtures of this directory.

  report.fodt         the source: a title heading in a bold heading style,
                      headings of levels 1 and 2, a numbered list with a
                      nested "a./b." level and items after it, a bulleted
                      list with a nested level, a page header and footer
  report.docx, report.odt, report.rtf, report.doc
                      LibreOffice's conversions of report.fodt; the e2e test
                      expects the same headings and list numbers from each
  python_docx_lists.docx
                      python3-docx (Debian's): lists made only through the
                      "List Number", "List Bullet" and "List Bullet 2"
                      paragraph styles, whose numbering lives in the styles

Needs soffice and python3-docx; run it with /usr/bin/python3 from anywhere.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import docx

HERE = os.path.dirname(os.path.abspath(__file__))


def convert(source, extension):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    out = tempfile.mkdtemp(prefix="lo-out-")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                        "--convert-to", extension, "--outdir", out, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(source))[0] + "." + extension
        shutil.copyfile(os.path.join(out, name), os.path.join(HERE, name))
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(out, ignore_errors=True)


def python_docx_lists():
    document = docx.Document()
    document.add_heading("Packing list", level=1)
    document.add_paragraph("Steps to follow:")
    document.add_paragraph("Open the box", style="List Number")
    document.add_paragraph("Check the parts", style="List Number")
    document.add_paragraph("Screws and bolts", style="List Bullet 2")
    document.add_paragraph("Close the box", style="List Number")
    document.add_paragraph("Things to keep:")
    document.add_paragraph("Receipt", style="List Bullet")
    document.add_paragraph("Manual", style="List Bullet")
    document.save(os.path.join(HERE, "python_docx_lists.docx"))


def main():
    source = os.path.join(HERE, "report.fodt")
    for extension in ("docx", "odt", "rtf", "doc"):
        convert(source, extension)
    python_docx_lists()
    return 0


if __name__ == "__main__":
    sys.exit(main())
