#!/bin/sh
# Records what poppler's tools read from image fixtures already in the tree,
# for the `zarn images` tests to compare against:
#   NAME.pdfimages      `pdfimages -list` of pdf/tests/data/bilevel/NAME.pdf
#                       (tiff2pdf Group 4, Group 3, JBIG2)
#   NAME-000.jpg/.jp2   `pdfimages -j` / `pdfimages -jp2` of the JPEG and
#                       JPEG 2000 images in pdf/tests/data/images/NAME.pdf
#                       (img2pdf and LibreOffice Writer exports)
#   encrypted_aes256.pdf  qpdf copy of img2pdf_jpeg.pdf, AES-256, empty user
#                         password
#   encrypted_rc4.pdf     qpdf copy of img2pdf_jp2.pdf, RC4 128-bit, empty
#                         user password
# pdfimages must read the same streams from an encrypted copy as from its
# original; the script stops if it does not.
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

images=$root/pdf/tests/data/images
qpdf --encrypt "" owner 256 -- "$images/img2pdf_jpeg.pdf" "$here/encrypted_aes256.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 128 --use-aes=n -- "$images/img2pdf_jp2.pdf" "$here/encrypted_rc4.pdf"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pdfimages -j "$here/encrypted_aes256.pdf" "$tmp/aes"
cmp "$tmp/aes-000.jpg" "$here/extract-img2pdf_jpeg-000.jpg"
pdfimages -jp2 "$here/encrypted_rc4.pdf" "$tmp/rc4"
cmp "$tmp/rc4-000.jp2" "$here/extract-img2pdf_jp2-000.jp2"
