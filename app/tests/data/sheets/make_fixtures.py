#!/usr/bin/env python3
"""Makes three_sheets.xlsx, three_sheets.xls and three_sheets.ods from
three_sheets.fods with LibreOffice: one workbook of three named sheets
(Summary, Costs, Team Notes) in each of the three spreadsheet formats, for
the end-to-end tests of sheets as pages.

Needs soffice with Calc. Run from anywhere; the files are written beside
this script and committed.
"""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = "three_sheets.fods"
TARGETS = {"xlsx": "Calc MS Excel 2007 XML", "xls": "MS Excel 97", "ods": "calc8"}


def main():
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(HERE, SOURCE), work)
        profile = "file://" + os.path.join(work, "profile")
        for extension, filter_name in TARGETS.items():
            subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                            extension + ":" + filter_name, "--outdir", work, SOURCE],
                           cwd=work, check=True, stdout=subprocess.DEVNULL)
            name = "three_sheets." + extension
            shutil.copy(os.path.join(work, name), os.path.join(HERE, name))


if __name__ == "__main__":
    main()
