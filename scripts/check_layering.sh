#!/usr/bin/env bash
# Fails when a file includes something its place in the tree may not use.
# Includes are spelled from the repository root ("pdf/src/..."), so the
# component and directory a file depends on can be read off each quoted
# include. Three rules:
#   1. a component includes only the components it may use (table below);
#   2. library code (NAME/src) includes only library code, never tests or
#      tools;
#   3. inside pdf/src the directories stand in a fixed order (pdf_layers
#      below): a file includes only its own directory and those before it.
#      A directory belongs to the deepest listed directory that holds it, so
#      content/interpreter/path_ops is part of content; every directory under
#      pdf/src must belong to one.
#
# Usage: check_layering.sh [--root DIR]
# checks the tree at DIR instead of this repository (the script's own test
# runs it over small made-up trees).
set -euo pipefail

root="$(dirname "$0")/.."
if [[ $# -gt 0 ]]; then
    if [[ $# -ne 2 || "$1" != "--root" ]]; then
        echo "usage: $0 [--root DIR]" >&2
        exit 2
    fi
    root=$2
fi
cd "$root"

declare -A allowed=(
    [core]="core"
    [containers]="core containers"
    [font]="core font"
    [image]="core image"
    [pdf]="core font image pdf"
    [render]="core font render"
    [docx]="core containers docx"
    [doc]="core containers doc"
    [xlsx]="core containers xlsx"
    [xls]="core containers xls"
    [pptx]="core containers pptx"
    [ppt]="core containers ppt"
    [odf]="core containers odf"
    [rtf]="core rtf"
    [markdown]="core markdown"
    [app]="*"
)

# pdf/src from the bottom up. The object model and the stream filters know
# nothing of parsing; the resolver sits above the parser and the security
# handler it drives; the font loader needs only the resolver, the document
# holds the loaded fonts; colour spaces come before the content interpreter
# that uses them; reading order works on the interpreter's spans, and
# conversion puts everything together.
pdf_layers=(
    object/filters
    object
    parse
    crypt
    resolve
    font
    document
    content/color
    content
    text
    table
    convert
)

declare -A pdf_rank=()
for i in "${!pdf_layers[@]}"; do
    pdf_rank[${pdf_layers[$i]}]=$i
done
# The reader's limits, pdf/src/limits.h, stand below every directory: any
# file may read them and they include nothing of pdf.
pdf_rank[limits.h]=-1

# Sets `layer` to the listed directory that holds the file or directory
# PATH (relative to pdf/src), or to nothing.
pdf_layer_of() {
    local dir=$1
    layer=""
    if [[ "$dir" == limits.h ]]; then
        layer=limits.h
        return
    fi
    [[ "$dir" == */* ]] && dir=${dir%/*} || dir=""
    while [[ -n "$dir" ]]; do
        if [[ -n "${pdf_rank[$dir]+set}" ]]; then
            layer=$dir
            return
        fi
        [[ "$dir" == */* ]] && dir=${dir%/*} || dir=""
    done
}

status=0

for component in "${!allowed[@]}"; do
    [[ -d "$component" ]] || continue
    [[ "${allowed[$component]}" == "*" ]] && continue
    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%/*}
        if [[ " ${allowed[$component]} " != *" $target "* ]]; then
            echo "$file:$line: $component may not include $target"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include\s+"[a-z_]+/src/' "$component" --include='*.h' --include='*.cpp' || true)
done

for component in "${!allowed[@]}"; do
    [[ -d "$component/src" ]] || continue
    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%\"*}
        echo "$file:$line: library code may not include ${target%/*}"
        status=1
    done < <(grep -rnE '^\s*#\s*include\s+"[a-z_]+/(tests|tools)/' "$component/src" --include='*.h' --include='*.cpp' || true)
done

if [[ -d pdf/src ]]; then
    while IFS= read -r dir; do
        dir=${dir#pdf/src}
        dir=${dir#/}
        # pdf/src itself holds directories and limits.h only.
        if [[ -z "$dir" ]]; then
            for file in pdf/src/*.h pdf/src/*.cpp; do
                [[ -e "$file" && "$file" != pdf/src/limits.h ]] || continue
                echo "$file: pdf/src holds no files; put it in one of the directories"
                status=1
            done
            continue
        fi
        pdf_layer_of "$dir/"
        if [[ -z "$layer" ]]; then
            echo "pdf/src/$dir: directory is in no layer; add it to pdf_layers in $0"
            status=1
        fi
    done < <(find pdf/src -type d | sort)

    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%\"*}
        pdf_layer_of "${file#pdf/src/}"
        from=$layer
        pdf_layer_of "${target#pdf/src/}"
        to=$layer
        # A file outside every layer is reported once above.
        [[ -z "$from" ]] && continue
        if [[ -z "$to" ]]; then
            echo "$file:$line: $target is in no layer"
            status=1
        elif ((pdf_rank[$to] > pdf_rank[$from])); then
            echo "$file:$line: $from may not include $to ($target)"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include\s+"pdf/src/' pdf/src --include='*.h' --include='*.cpp' || true)
fi

exit $status
