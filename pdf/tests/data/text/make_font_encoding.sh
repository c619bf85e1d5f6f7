#!/bin/sh
# Makes font_own_encoding.pdf: pdfLaTeX text in Computer Modern with no
# ToUnicode maps (\pdfgentounicode=0) and no /Encoding, so its characters
# come only from the Type 1 programs' own encoding arrays (quotes, dashes
# and ligatures sit where StandardEncoding has other characters), and
# font_own_encoding.expected.txt, pdftotext's text of it.
# Needs pdflatex (TeX Live) and pdftotext (poppler-utils).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/font_own_encoding.tex" <<'TEX'
\pdfgentounicode=0
\documentclass{article}
\pagestyle{empty}
\begin{document}
Copyright 2001--2022 by the ``GNU'' project --- see the field and the office files.
The first affine flow finds fluffy waffles; efficient offices fill their shelves.
\end{document}
TEX
(cd "$work" && pdflatex -interaction=nonstopmode font_own_encoding.tex > /dev/null)
cp "$work/font_own_encoding.pdf" "$here/"
pdftotext -enc UTF-8 "$here/font_own_encoding.pdf" "$here/font_own_encoding.expected.txt"
echo "wrote font_own_encoding.pdf font_own_encoding.expected.txt"
