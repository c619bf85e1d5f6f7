#!/bin/sh
# Rebuilds merged.docx, merged.odt, merged.doc and merged.rtf from
# merged.fodt with LibreOffice: a paragraph, a table with a repeated header
# row, a 2x2 merged block at its left, a cell merged down two rows and one
# merged across two columns, and a paragraph. Each format writes the merges
# its own way (grid spans, covered cells, cell edges with merge marks). Run
# by hand, never in CI.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for format in docx odt doc rtf; do
    soffice --headless -env:UserInstallation="file://$tmp/profile" --convert-to "$format" --outdir "$tmp" \
        merged.fodt >/dev/null
    cp "$tmp/merged.$format" "merged.$format"
done
ls -l merged.docx merged.odt merged.doc merged.rtf
