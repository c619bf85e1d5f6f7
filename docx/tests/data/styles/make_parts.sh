#!/bin/sh
# Makes a small DOCX with headings, a bulleted list and a numbered list
# starting at 3 with each of three writers (pandoc, python-docx, LibreOffice),
# and keeps its styles and numbering parts here as
# <writer>-styles.xml and <writer>-numbering.xml. Needs pandoc, python3 with
# the docx module and soffice; never run by the tests.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/in.md" <<'MD'
# Chapter

## Section

### Subsection

- apple
- pear

3. third
4. fourth
MD
pandoc -o "$work/pandoc.docx" "$work/in.md"

/usr/bin/python3 - "$work/python-docx.docx" <<'PY'
import sys
import docx
d = docx.Document()
d.add_heading("Chapter", 1)
d.add_heading("Section", 2)
d.add_heading("Subsection", 3)
d.add_paragraph("apple", style="List Bullet")
d.add_paragraph("pear", style="List Bullet")
d.add_paragraph("third", style="List Number")
d.add_paragraph("fourth", style="List Number")
d.save(sys.argv[1])
PY

cat > "$work/libreoffice.html" <<'HTML'
<html><body>
<h1>Chapter</h1><h2>Section</h2><h3>Subsection</h3>
<ul><li>apple</li><li>pear</li></ul>
<ol start="3"><li>third</li><li>fourth</li></ol>
</body></html>
HTML
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to docx:"MS Word 2007 XML" \
    --outdir "$work" "$work/libreoffice.html" >/dev/null

for writer in pandoc python-docx libreoffice; do
    /usr/bin/python3 - "$work/$writer.docx" "$here/$writer" <<'PY'
import sys
import zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for part in ("styles", "numbering"):
        name = "word/%s.xml" % part
        if name in z.namelist():
            with open("%s-%s.xml" % (sys.argv[2], part), "wb") as out:
                out.write(z.read(name))
PY
done
