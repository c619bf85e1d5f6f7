#!/bin/sh
# Makes letter_spaced.pdf: three lines of LibreOffice Writer text spaced out
# by 1 mm, 0.5 mm and 0.2 mm between letters. Writer places each glyph with
# a TJ adjustment and numbers the glyphs of its subset fonts as it uses them,
# so the space is not code 32. Needs libreoffice.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > letter_spaced.fodt <<'FODT'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:letter-spacing="0.1cm" fo:font-size="14pt"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:letter-spacing="0.05cm"/></style:style>
<style:style style:name="T3" style:family="text"><style:text-properties fo:letter-spacing="0.02cm"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p><text:span text:style-name="T1">SPACED HEADING</text:span></text:p>
<text:p><text:span text:style-name="T2">Medium spaced words here</text:span></text:p>
<text:p><text:span text:style-name="T3">Lightly spaced words here</text:span></text:p>
</office:text></office:body></office:document>
FODT
soffice --headless --convert-to pdf letter_spaced.fodt > /dev/null
cp letter_spaced.pdf "$here/letter_spaced.pdf"
