#!/bin/sh
# Makes folded_spaces.pdf: a justified man page set by groff and converted by
# Ghostscript's ps2pdf, which folds the space between two words shown by one
# PostScript string into the character spacing ("show ctime" becomes the
# string "wc" with a space's worth of Tc). Needs groff and ghostscript.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > doc.man <<'MAN'
.TH SPACING 1 2024 test
.SH DESCRIPTION
Sort by, and show, ctime (time of last change of file status); with the
long listing: show ctime and sort by name; otherwise sort by ctime, newest
first. Print sizes like 1K 234M 2G and emit colour codes only when standard
output is connected to a terminal, which is the usual case for a shell.
.PP
A second paragraph repeats the check: every word of a justified line keeps
its space, however the converter folds the spaces into character spacing.
MAN
groff -man -Tps doc.man > doc.ps
SOURCE_DATE_EPOCH=1700000000 ps2pdf -dCompressPages=false doc.ps "$here/folded_spaces.pdf"
