#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; with the
# argument "bench", also those the benchmarks need (make bench).
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build make  # the build
    zlib1g-dev                  # core: DEFLATE and CRC-32
    libssl-dev                  # pdf: AES and SHA-2 of the security handler
    libicu-dev                  # core: code pages and NFC
    libjpeg62-turbo-dev         # render: JPEG images
    libopenjp2-7-dev            # render: JPEG 2000 images
    libgtest-dev                # every component's tests
    nlohmann-json3-dev          # app: hook answers read; app tests: the JSON output parsed back
    python3                     # container tests: archives written by zipfile
    qpdf                        # pdf tests: object, xref and encryption cross-checks
    zsh fish                    # cli tests: the completion scripts load in their shells
    groff-base                  # cli tests: the manual page renders without warnings
    fonts-liberation2 fonts-dejavu-core  # font tests: hinting programs of real TrueType fonts
    fonts-urw-base35            # render tests: the auto-hinter on real Type 1 faces
)
if [[ "${1:-}" == "bench" ]]; then
    packages+=(
        libbenchmark-dev  # the benchmark programs
        python3-openpyxl  # bench/make_large_xlsx.py
        python3-docx      # bench/make_large_docx.py
        python3-xlwt      # bench/make_large_xls.py
        time              # bench/pdf_text_peers.py: the peak memory of each run
        poppler-utils     # bench/make_bilevel_pages.py and bilevel_peers.py: pdftoppm, pdfimages
        python3-pikepdf python3-numpy  # bench/make_bilevel_pages.py: the JBIG2 pages and their PDFs
        libtasn1-doc      # bench/make_bilevel_pages.py: the manual whose page is coded; render_bench draws it
        mupdf-tools       # bench/render_peers.py: mutool draw
        python3-pil       # bench/render_compare.py: the PNG and PGM pages
        python3-matplotlib  # bench/make_vector_pages.py: the scatter of 100,000 markers
    )
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if (( ${#missing[@]} == 0 )); then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if (( EUID != 0 )); then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
