#!/bin/bash
# Runs cmake/build_commit.cmake over small trees: the short hash of a clean
# checkout, "-dirty" after a change to a tracked file (untracked files do not
# count), "unknown" outside a checkout and for a directory inside another
# checkout, and no rewrite of the generated source when nothing changed.
# Exits 77 (skipped) when git is not installed.
set -euo pipefail
cmake=${1:-cmake}
script=$(cd "$(dirname "$0")" && pwd)/build_commit.cmake
command -v git >/dev/null || { echo "git is not installed"; exit 77; }
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=$work/build_commit.cpp
failed=0

commit_of() {
    "$cmake" -DSOURCE_DIR="$1" -DOUTPUT="$output" -P "$script"
    sed -n 's/.*return "\(.*\)";.*/\1/p' "$output"
}

expect() {
    if [[ $2 != "$3" ]]; then
        echo "$1: expected '$3', got '$2'"
        failed=1
    fi
}

mkdir "$work/tarball"
expect "outside a checkout" "$(commit_of "$work/tarball")" unknown

repo=$work/repo
git init -q "$repo"
echo one > "$repo/file"
git -C "$repo" add file
git -C "$repo" -c user.name=zarn -c user.email=zarn@example.org commit -q -m one
hash=$(git -C "$repo" rev-parse --short HEAD)
expect "clean checkout" "$(commit_of "$repo")" "$hash"

touch -d 2001-01-01 "$output"
commit_of "$repo" >/dev/null
expect "same commit again (file time)" "$(date -r "$output" +%Y)" 2001

touch "$repo/untracked"
expect "untracked file" "$(commit_of "$repo")" "$hash"

echo two > "$repo/file"
expect "changed tracked file" "$(commit_of "$repo")" "$hash-dirty"

mkdir "$repo/unpacked"
expect "directory inside a checkout" "$(commit_of "$repo/unpacked")" unknown

exit $failed
