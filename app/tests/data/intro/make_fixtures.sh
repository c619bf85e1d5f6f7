#!/bin/sh
# Rebuilds the PDF fixtures of the report tests from their sources:
# titled.pdf is the LibreOffice export of titled.fodt (title, author, subject,
# keyword and creation date in its metadata, one page).
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
libreoffice --headless -env:UserInstallation="file://$tmp/profile" --convert-to pdf --outdir "$tmp" titled.fodt >/dev/null
cp "$tmp/titled.pdf" titled.pdf
