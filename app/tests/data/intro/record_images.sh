#!/bin/sh
# Records what poppler's tools read from image fixtures already in the tree,
# for the `zarn images` tests to compare against:
#   NAME.pdfimages      `pdfimages -list` of pdf/tests/data/bilevel/NAME.pdf
#                       (tiff2pdf Group 4, Group 3, JBIG2)
#   NAME-000.jpg/.jp2   `pdfimages -j` / `pdfimages -jp2` of the JPEG and
#                       JPEG 2000 images in pdf/tests/data/images/NAME.pdf
#                       (img2pdf and LibreOffice Writer exports)
# Usage: record_images.sh   (run from anywhere; writes beside this script)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
for name in g4_tiff2pdf g3_1d jbig2_generic jbig2_text_globals; do
    pdfimages -list "$root/pdf/tests/data/bilevel/$name.pdf" >"$here/$name.pdfimages"
done
for name in img2pdf_jpeg writer; do
    pdfimages -j "$root/pdf/tests/data/images/$name.pdf" "$here/extract-$name"
    # Only the passed-through JPEG streams are kept; -j writes the others as PPM.
    rm -f "$here/extract-$name"-*.ppm "$here/extract-$name"-*.pbm "$here/extract-$name"-*.pgm
done
pdfimages -jp2 "$root/pdf/tests/data/images/img2pdf_jp2.pdf" "$here/extract-img2pdf_jp2"
