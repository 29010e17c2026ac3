#!/usr/bin/env bash
# fuzz/merge.sh <fuzz build dir>: rewrites fuzz/corpus/<target>/ as the
# smallest set of the kept corpus, the seeds and what `make fuzz` found
# (<fuzz build>/found/) that reaches the same edges of our code (libFuzzer
# -merge=1 without hit counts: a few dozen files a target, not hundreds).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
fuzzbuild="$(cd "${1:-build-fuzz}" && pwd)"
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:suppressions=$here/fuzz/asan.supp"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for bin in "$fuzzbuild"/fuzz/fuzz_*; do
  t="${bin##*/fuzz_}"
  [ "$t" = seeds ] && continue
  kept="$here/fuzz/corpus/$t"
  merged="$(mktemp -d)"
  mkdir -p "$kept"
  dirs=("$kept")
  for d in "$fuzzbuild/found/$t" "$fuzzbuild/seeds/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  if ! "$bin" -merge=1 -use_counters=0 -timeout=20 -rss_limit_mb=2048 "$merged" "${dirs[@]}" > "$fuzzbuild/merge-$t.log" 2>&1; then
    echo "fuzz_$t: merge failed, see $fuzzbuild/merge-$t.log" >&2
    rm -rf "$merged"
    exit 1
  fi
  rm -rf "$kept"
  mv "$merged" "$kept"
  echo "fuzz_$t: $(find "$kept" -type f | wc -l) files, $(du -sk "$kept" | cut -f1) KiB"
done
