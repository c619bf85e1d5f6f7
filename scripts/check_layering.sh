#!/usr/bin/env bash
# Fails when a component includes a component it may not use. Includes are
# spelled from the repository root ("pdf/src/..."), so the component a file
# depends on is the first word of each quoted include.
set -euo pipefail
cd "$(dirname "$0")/.."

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
exit $status
