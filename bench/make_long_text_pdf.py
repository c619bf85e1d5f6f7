#!/usr/bin/env python3
"""Writes a long text-heavy PDF through LibreOffice for the content benchmarks.

Usage: make_long_text_pdf.py OUTPUT.pdf [PARAGRAPHS]

The text is pseudo-random English-like prose (a fixed seed, so every run makes
the same document); LibreOffice lays it out in its default page style, about
ten paragraphs of 40 to 120 words per page. Needs `soffice` on the PATH.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

WORDS = (
    "the of and to in is that for it as with was on be by at this from or an are which have not but had his "
    "they were one all their there been has when who will more no if out so said what up its about into than "
    "them can only other new some could time these two may then do first any my now such like our over man me "
    "even most made after also did many before must through back years where much your way well down should "
    "because each just those people how too little state good very make world still own see men work long get "
    "here between both life being under never day same another know while last might us great old year off "
    "come since against go came right used take three"
).split()


def main():
    output = os.path.abspath(sys.argv[1])
    paragraphs = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    random.seed(7)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "long.txt")
        with open(source, "w", encoding="utf-8") as out:
            for _ in range(paragraphs):
                count = random.randint(40, 120)
                out.write(" ".join(random.choice(WORDS) for _ in range(count)).capitalize() + ".\n\n")
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                        "--outdir", work, source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(work, "long.pdf"), output)


if __name__ == "__main__":
    main()
