#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build make pkg-config
    zlib1g-dev libssl-dev libicu-dev libjpeg62-turbo-dev libopenjp2-7-dev
    nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    python3 python3-openpyxl qpdf zsh fish groff-base
)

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
