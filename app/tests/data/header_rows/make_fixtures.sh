#!/bin/sh
# Rebuilds report.docx, report.odt, report.doc and report.rtf from
# report.fodt with LibreOffice: a paragraph, a table "Sales" whose first row
# is a repeated header row (table:table-header-rows), a paragraph and a
# table "Plain" without one. LibreOffice marks the header row in DOCX
# (w:tblHeader), ODT and DOC (sprmTTableHeader) but writes no \trhdr to RTF,
# so report_trhdr.rtf is its RTF with \trhdr added to the first row's
# definition, as Word writes it. Run by hand, never in CI.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for format in docx odt doc rtf; do
    soffice --headless -env:UserInstallation="file://$tmp/profile" --convert-to "$format" --outdir "$tmp" \
        report.fodt >/dev/null
    cp "$tmp/report.$format" "report.$format"
done
sed '0,/\\trowd/s//\\trowd\\trhdr/' report.rtf > report_trhdr.rtf
grep -c 'trhdr' report_trhdr.rtf
ls -l report.docx report.odt report.doc report.rtf report_trhdr.rtf
