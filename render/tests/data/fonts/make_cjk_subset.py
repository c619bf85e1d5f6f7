#!/usr/bin/python3
"""Writes NotoSansCJKjp-subset.otf: the Japanese face of the installed
Noto Sans CJK (fonts-noto-cjk, found with fc-match) cut down to the
characters of SUBSET_TEXT, with its compact font program kept CID-keyed as
in the original. The tests of the CJK faces, and the end-to-end test of
CJK text whose font is not embedded (app/tests/data/render_text), load it
in place of the installed faces, which test machines need not have.

The font is under the SIL Open Font License 1.1 (LICENSE-fonts-noto-cjk).

Needs python3-fonttools and fc-match.
"""
import os
import subprocess

from fontTools import subset
from fontTools.ttLib import TTFont

# The text of app/tests/data/render_text/cjk_faces.pdf, and a space, which
# the face maps to a blank glyph; then the text of xetex_cjk.pdf there, so
# that its embedded font, whose characters the end-to-end test's faces also
# have, is spaced by the advances of one face, as with the installed faces.
SUBSET_TEXT = ("日本語の文字を表示する試験です "
               "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
               "何でも薄暗いじめじめした所で泣いていた事だけは記憶している。"
               "吾輩はここで始めて人間というものを見た。"
               "しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。")
OUTPUT = "NotoSansCJKjp-subset.otf"


def main():
    found = subprocess.run(["fc-match", "-f", "%{file}\n%{index}", "Noto Sans CJK JP"], check=True,
                           capture_output=True, text=True).stdout.split("\n")
    font = TTFont(found[0], fontNumber=int(found[1]))
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=SUBSET_TEXT)
    subsetter.subset(font)
    font.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), OUTPUT))


if __name__ == "__main__":
    main()
