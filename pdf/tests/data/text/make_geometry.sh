#!/bin/sh
# Makes the rotated-text, raised-text and accent fixtures with pdfTeX and the
# duplicate and off-page fixture with make_geometry.py, each NAME.pdf with
# NAME.expected.txt, the text pdftotext reads from it. Run from this
# directory; needs pdflatex, python3 and pdftotext.
set -eu
here=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tex() {
    name=$1
    cat > "$work/$name.tex"
    (cd "$work" && SOURCE_DATE_EPOCH=0 FORCE_SOURCE_DATE=1 \
        pdflatex -interaction=nonstopmode -halt-on-error "$name.tex" > /dev/null)
    cp "$work/$name.pdf" "$here/$name.pdf"
}

# A paragraph, one phrase turned a quarter left and one turned upside down.
make_tex rot_rotatebox <<'TEX'
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
\documentclass{article}
\usepackage{graphicx}
\pagestyle{empty}
\begin{document}
Upright text stays where it is on the page.

\rotatebox{90}{Turned a quarter left, reading upwards}
\qquad
\rotatebox{180}{Upside down words read backwards}
\qquad
\rotatebox{270}{Turned a quarter right, reading down}
\end{document}
TEX

# A table set sideways on its own page.
make_tex rot_sideways <<'TEX'
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
\documentclass{article}
\usepackage{rotating}
\pagestyle{empty}
\begin{document}
\begin{sidewaystable}
\centering
\begin{tabular}{llrr}
Country & Capital & Population & Area \\
France & Paris & 68 million & 551695 \\
Japan & Tokyo & 125 million & 377975 \\
Kenya & Nairobi & 54 million & 580367 \\
Chile & Santiago & 19 million & 756102 \\
\end{tabular}
\caption{Countries of four continents with their capitals}
\end{sidewaystable}
\end{document}
TEX

# A landscape page between portrait ones: the page carries /Rotate 90 and its
# text is drawn turned in the page's own space.
make_tex rot_landscape <<'TEX'
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
\documentclass{article}
\usepackage{pdflscape}
\pagestyle{empty}
\begin{document}
\begin{landscape}
The landscape page holds a wide table of measurements.

\begin{tabular}{lrrrr}
Sample & Length & Width & Height & Mass \\
Alpha & 12.5 & 3.25 & 7.00 & 145 \\
Bravo & 11.0 & 4.50 & 6.75 & 160 \\
Charlie & 9.75 & 5.00 & 8.25 & 171 \\
\end{tabular}

Every row lists one sample and its four measured values.
\end{landscape}
\end{document}
TEX

# A page turned by /Rotate 90 alone, its text upright in the page's space.
make_tex rot_pageattr <<'TEX'
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
\documentclass{article}
\pagestyle{empty}
\pdfpageattr{/Rotate 90}
\begin{document}
A page shown turned by its rotation entry.

Its lines are written upright in the page's own space, so a reader
meets them in the usual order.
\end{document}
TEX

# Superscripts, subscripts, footnote marks and accents that TeX stacks over
# their letters (OT1, the default encoding without fontenc).
make_tex sup_scripts <<'TEX'
\pdfinfoomitdate=1 \pdftrailerid{} \pdfsuppressptexinfo=-1
\documentclass{article}
\pagestyle{empty}
\begin{document}
The area grows as $x^2$ while water is H$_2$O and the energy is $mc^2$.
A claim with a note\footnote{The note explains the claim.} ends here.

The caf\'e served cr\`eme br\^ul\'ee to na\"ive guests in Z\"urich.
\end{document}
TEX

python3 "$here/make_geometry.py" "$here"

for pdf in rot_rotatebox rot_sideways rot_landscape rot_pageattr sup_scripts dup_offpage; do
    pdftotext -enc UTF-8 "$here/$pdf.pdf" "$here/$pdf.expected.txt"
done
