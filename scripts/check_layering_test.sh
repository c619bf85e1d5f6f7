#!/usr/bin/env bash
# Runs check_layering.sh over one small made-up tree per case: a single file
# with a single include line. A case expects either a clean pass ("ok") or a
# failure whose report contains the given text.
set -uo pipefail

check="$(cd "$(dirname "$0")" && pwd)/check_layering.sh"

# file | include line | expected
cases=(
    # pdf/src directories in their order
    'pdf/src/parse/lexer.cpp|#include "pdf/src/object/filters/stream_limits.h"|ok'
    'pdf/src/resolve/resolver.h|#include "pdf/src/crypt/security_handler.h"|ok'
    'pdf/src/document/shared_maps.h|#include "pdf/src/font/loader/font_loader.h"|ok'
    'pdf/src/content/interpreter/color_operators.cpp|#include "pdf/src/content/color/color_conversion.h"|ok'
    'pdf/src/content/new_content_interpreter.h|#include "pdf/src/content/interpreter/content_interpreter.h"|ok'
    'pdf/src/content/interpreter/path_ops/path_items.h|#include "pdf/src/content/interpreter/matrix.h"|ok'
    'pdf/src/convert/page_records.cpp|#include "pdf/src/text/order.h"|ok'
    'pdf/src/parse/lexer.cpp|// #include "pdf/src/convert/page_records.h"|ok'
    'pdf/src/object/object.h|#include "pdf/src/parse/lexer.h"|pdf/src/object/object.h:1: object may not include parse (pdf/src/parse/lexer.h)'
    'pdf/src/object/object.h|  #  include "pdf/src/parse/lexer.h"|object may not include parse'
    'pdf/src/object/filters/flate.cpp|#include "pdf/src/object/object.h"|object/filters may not include object'
    'pdf/src/crypt/password.cpp|#include "pdf/src/resolve/resolver.h"|crypt may not include resolve'
    'pdf/src/font/loader/simple_font.cpp|#include "pdf/src/document/page.h"|font may not include document'
    'pdf/src/content/color/color_space_components.h|#include "pdf/src/content/interpreter/content_interpreter.h"|content/color may not include content'
    'pdf/src/content/color/pattern_color_space.cpp|#include "pdf/src/content/resource_tables.h"|content/color may not include content'
    'pdf/src/text/order.h|#include "pdf/src/convert/page_records.h"|text may not include convert'
    'pdf/src/images/decode.h|#include "pdf/src/object/object.h"|pdf/src/images: directory is in no layer'
    'pdf/src/parse/lexer.cpp|#include "pdf/src/images/decode.h"|pdf/src/images/decode.h is in no layer'
    'pdf/src/stray.h|#include "pdf/src/object/object.h"|pdf/src/stray.h: pdf/src holds no files'
    # the limits stand below every directory
    'pdf/src/object/filters/lzw.cpp|#include "pdf/src/limits.h"|ok'
    'pdf/src/convert/page_extraction.cpp|#include "pdf/src/limits.h"|ok'
    'pdf/src/limits.h|#include "pdf/src/object/filters/stream_limits.h"|limits.h may not include object/filters'
    # tests and programs may include any directory of their component
    'pdf/tests/object/object_test.cpp|#include "pdf/src/convert/page_records.h"|ok'
    'pdf/tools/pdf_lines.cpp|#include "pdf/src/text/order.h"|ok'
    # components
    'pdf/src/parse/lexer.cpp|#include "core/src/result.h"|ok'
    'app/src/format/open.cpp|#include "pdf/src/convert/page_extraction.h"|ok'
    'rtf/src/parser.h|#include "pdf/src/object/object.h"|rtf/src/parser.h:1: rtf may not include pdf'
    'core/src/error.h|#include "font/src/pdf_font.h"|core may not include font'
    'markdown/tests/convert_test.cpp|#include "rtf/src/parser.h"|markdown may not include rtf'
    'pdf/src/parse/lexer.cpp|#include "pdf/tests/support/mini_pdf.h"|library code may not include pdf/tests/support'
    'core/src/error.cpp|#include "core/tools/dump.h"|library code may not include core/tools'
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$entry"
    tree=$(mktemp -d)
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$include" >"$tree/$file"
    output=$(bash "$check" --root "$tree" 2>&1)
    status=$?
    rm -rf "$tree"
    if [[ "$expected" == ok ]]; then
        if [[ $status -ne 0 ]]; then
            echo "FAIL: $file with '$include' should pass, got: $output"
            failures=$((failures + 1))
        fi
    elif [[ $status -eq 0 || "$output" != *"$expected"* ]]; then
        echo "FAIL: $file with '$include' should report '$expected', got status $status: $output"
        failures=$((failures + 1))
    fi
done

# The usage is checked too: a stray argument must not check the repository.
if bash "$check" --bogus >/dev/null 2>&1; then
    echo "FAIL: an unknown argument should be refused"
    failures=$((failures + 1))
fi

if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "check_layering.sh: every case reported as expected"
