#!/bin/sh
# Rebuilds numbers.xlsx, numbers.xls and numbers.ods from numbers.fods with
# LibreOffice: one sheet of the same values under their number formats (a
# date, a date-time, times of day under hh:mm:ss and hh:mm, an elapsed
# [h]:mm duration, 12.5% under 0.00% and 0%, a currency, a two-decimal
# number, 1/3, an integer, a negative, a large and a huge number). Each
# format must show every cell the same. Run by hand, never in CI.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for format in xlsx xls ods; do
    soffice --headless -env:UserInstallation="file://$tmp/profile" --convert-to "$format" --outdir "$tmp" \
        numbers.fods >/dev/null
    cp "$tmp/numbers.$format" "numbers.$format"
done
ls -l numbers.xlsx numbers.xls numbers.ods
