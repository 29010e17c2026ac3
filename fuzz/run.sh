#!/usr/bin/env bash
# make fuzz: builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in
# build-fuzz/, seeds each from the generated content of the normal build and
# runs each for FUZZ_SECONDS (default 60), JOBS processes at a time (at most
# 4). Any crash, leak or UB stops with the reproducer left in fuzz-out/.
#   fuzz/run.sh <normal build dir> <fuzz build dir> [seconds] [jobs]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
fuzzbuild="${2:-build-fuzz}"
seconds="${3:-60}"
jobs="${4:-4}"
(( jobs > 4 )) && jobs=4

# clang and its runtime are needed only here, so only here are they installed.
need=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if (( ${#need[@]} )); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S "$here" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBRINDLEWICK_FUZZ=ON > /dev/null
cmake --build "$fuzzbuild" -j "$jobs"

mkdir -p "$fuzzbuild"
fuzzbuild="$(cd "$fuzzbuild" && pwd)"  # the script fuzzer works in a folder of its own
corpus="$fuzzbuild/corpus"
run="$build/run"
mkdir -p "$corpus"/{archive,archive_block,save,stage,script,picture}
"$fuzzbuild/fuzz/fuzz_seeds" "$corpus"
if [ -d "$run/Resource" ]; then
  find "$run" -name '*.bin' -size 80000c -exec cp -t "$corpus/stage" {} + 2>/dev/null || true
  find "$run/Resource" \( -name '*.png' -o -name '*.jpg' \) -size -8k | head -n 200 |
    while read -r f; do cp "$f" "$corpus/picture/$(basename "$(dirname "$f")")-$(basename "$f")"; done
  # The fuzz build's command words are UTF-8, so the scripts are too.
  n=0
  find "$run/Resource" -name '*.txt' | while read -r f; do
    n=$((n + 1)); iconv -f CP932 -t UTF-8 "$f" > "$corpus/script/s$n.txt" 2>/dev/null || true
  done
fi

out="$here/fuzz-out"
mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
targets=(archive archive_block save stage script picture)
status=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/$t" "$fuzzbuild/found/$t"
  ( rc=0
    "$fuzzbuild/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -max_len=$([ "$t" = stage ] && echo 81920 || echo 65536) -timeout=10 \
      -artifact_prefix="$out/$t/" "$fuzzbuild/found/$t" "$corpus/$t" > "$out/$t.log" 2>&1 || rc=$?
    echo "fuzz_$t: $(grep -Eo '^#[0-9]+' "$out/$t.log" | tail -1 | tr -d '#') runs in ${seconds}s, exit $rc"
    exit $rc
  ) &
  pids+=($!)
  if (( ${#pids[@]} >= jobs )); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if ls "$out"/*/crash-* "$out"/*/leak-* "$out"/*/timeout-* "$out"/*/oom-* > /dev/null 2>&1; then
  echo "fuzz: reproducers in $out" >&2
  exit 1
fi
exit $status
