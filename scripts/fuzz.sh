#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ (the PDF reader's, Markdown, RTF,
# DOCX, XLSX, the container and package layers, and the output writers)
# with clang++, AddressSanitizer and UBSan, and runs each over its seed
# corpus for a bounded time.
#
#   scripts/fuzz.sh [-t SECONDS] [-p PARALLEL] [-m MAX_LEN] [-b BUILD_DIR] [-j JOBS] [TARGET...]
#
#   -t  seconds per target (default 60)
#   -p  targets run at once (default 1)
#   -m  largest input the fuzzer makes, in bytes (default: libFuzzer's, 4096
#       or the largest seed)
#   -b  build directory (default build/fuzz)
#   -j  compile jobs (default 3)
#   TARGET  names without the fuzz_ prefix (lexer, object_parser, ...);
#           default every fuzz/fuzz_*.cpp
#
# Inputs the fuzzer finds go to BUILD_DIR/fuzz-corpus/TARGET (the committed
# seeds under fuzz/corpus stay as they are); crashes, leaks and timeouts to
# BUILD_DIR/fuzz-artifacts/TARGET/, the log to BUILD_DIR/fuzz-logs/TARGET.log.
# Exits non-zero when any target failed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
parallel=1
build="$root/build/fuzz"
jobs=3
max_len=()
while getopts "t:p:m:b:j:h" option; do
    case $option in
        t) seconds=$OPTARG ;;
        p) parallel=$OPTARG ;;
        m) max_len=(-max_len="$OPTARG") ;;
        b) build=$(realpath -m "$OPTARG") ;;
        j) jobs=$OPTARG ;;
        *) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("${name#fuzz_}")
    done
fi

# -O1 keeps the sanitizers' reports readable and runs several times faster
# than -O0.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZARN_SANITIZE=ON -DZARN_FUZZ=ON -DZARN_TESTS=OFF -DZARN_BENCH=OFF >/dev/null
ninja -C "$build" -j "$jobs" "${targets[@]/#/fuzz_}"

run_target() {
    local target=$1
    local corpus="$build/fuzz-corpus/$target"
    local artifacts="$build/fuzz-artifacts/$target/"
    local log="$build/fuzz-logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    # The PDF dictionary steers only the targets that read PDF (the writers'
    # target reads PDF for one first byte in three).
    local dict=(-dict="$root/fuzz/pdf.dict")
    case $target in font | font_* | markdown | rtf | xlsx | pptx | ppt | containers | opc) dict=() ;; esac
    # The first corpus directory receives new inputs; the seeds are read only.
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${max_len[@]}" \
        "${dict[@]}" -artifact_prefix="$artifacts" -print_final_stats=1 \
        "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        local runs
        runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
        echo "fuzz_$target: clean for ${seconds}s (${runs:-?} runs)"
    else
        echo "fuzz_$target: FAILED, see $log and $artifacts"
        return 1
    fi
}

status=0
running=0
for target in "${targets[@]}"; do
    if [[ $running -ge $parallel ]]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
while [[ $running -gt 0 ]]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
