#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs them.
#   fuzz/run.sh [--smoke] <normal build dir> <fuzz build dir> [seconds] [jobs]
# Each target starts from the corpus kept in fuzz/corpus/<target>/, the
# reproducers and hand-made inputs of fuzz/regressions/<target>/, the seeds
# fuzz_seeds writes, the game's scripts and (when the normal build has
# generated it) the generated content; what it finds goes to
# <fuzz build>/found/<target>/, never into the tree (`make fuzz-corpus` merges
# it there). Runs each target for [seconds] (default 60), [jobs] at a time
# (default 4), with the libFuzzer flags of FUZZ_FLAGS added (FUZZ_TARGETS
# picks targets). FUZZ_WORKERS runs a target as several fuzzer processes
# sharing one corpus, e.g. "3" for every target or "script:6 font:6 *:2"; the
# runs then sum over them. FUZZ_RUNS stops a target after that many runs in
# all, shared by its workers. --smoke: a
# few seconds each, no normal build needed (CI). BUILD_JOBS: compile jobs (4).
# Any crash, leak, timeout or UB fails with the reproducer in fuzz-out/<target>/.
set -euo pipefail
smoke=0
if [ "${1:-}" = --smoke ]; then
  smoke=1
  shift
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
fuzzbuild="${2:-build-fuzz}"
seconds="${3:-60}"
jobs="${4:-4}"
(( jobs < 1 )) && jobs=1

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

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBRINDLEWICK_FUZZ=ON "${launcher[@]}" > /dev/null
cmake --build "$fuzzbuild" -j "${BUILD_JOBS:-4}"
fuzzbuild="$(cd "$fuzzbuild" && pwd)"

# FUZZ_TARGETS: a few of them only (names as in fuzz/corpus/).
read -ra targets <<< "${FUZZ_TARGETS:-archive archive_block save stage script picture movie sound font stage_name}"

# Seeds: written fresh each time (they follow the code that writes them).
seeds="$fuzzbuild/seeds"
rm -rf "$seeds"
mkdir -p "${targets[@]/#/$seeds/}"
"$fuzzbuild/fuzz/fuzz_seeds" "$seeds"
# The game's scripts are UTF-8 in the tree, like the fuzz build's literals.
cp "$here"/content/scripts/*.txt "$seeds/script/"
run="$build/run"
if (( ! smoke )) && [ -d "$run/Resource" ]; then
  # Every generated stage, the small pictures and the sounds, the movie.
  find "$run" -name '*.bin' -size 80000c -exec cp -t "$seeds/stage" {} + 2> /dev/null || true
  # No head/pipe here: under pipefail a closed pipe would end the script.
  i=0
  while IFS= read -r -d '' f; do
    i=$((i + 1))
    (( i > 200 )) && break
    cp "$f" "$seeds/picture/g$i.${f##*.}"
  done < <(find "$run/Resource" \( -name '*.png' -o -name '*.jpg' \) -size -8k -print0 | sort -z)
  i=0
  while IFS= read -r -d '' f; do
    i=$((i + 1))
    (( i > 40 )) && break
    cp "$f" "$seeds/sound/g$i.${f##*.}"
  done < <(find "$run/Resource" \( -name '*.wav' -o -name '*.mp3' -o -name '*.ogg' \) -size -64k -print0 | sort -z)
fi

maxlen() {
  case "$1" in
    stage) echo 81920 ;;
    stage_name) echo 1024 ;;
    font) echo 16384 ;;
    script) echo 16384 ;;
    *) echo 65536 ;;
  esac
}

# How many fuzzer processes a target gets (FUZZ_WORKERS, see above).
workers() {
  local w=1 item
  for item in ${FUZZ_WORKERS:-1}; do
    case "$item" in
      "$1":*) w="${item#*:}"; break ;;
      "*":*) w="${item#*:}" ;;
      *:*) ;;
      *) w="$item" ;;
    esac
  done
  echo "$w"
}

# An input gets 20 s of its own; when more fuzzer processes run at once than
# there are cores, each gets a share of one, so the limit grows with the share
# (a slow input is then still told from a stall).
procs=0
for t in "${targets[@]}"; do procs=$((procs + $(workers "$t"))); done
at_once=$((jobs < ${#targets[@]} ? jobs : ${#targets[@]}))
procs=$(((procs * at_once + ${#targets[@]} - 1) / ${#targets[@]}))
cores="$(nproc)"
timeout=$((20 * ((procs + cores - 1) / cores)))
(( timeout < 20 )) && timeout=20

out="$here/fuzz-out"
mkdir -p "$out"
# A small quarantine and no returning of freed memory to the system, as
# OSS-Fuzz runs: the movie decodes 1.8 times and fonts 1.2 times as fast, as
# their big buffers no longer go back and forth through the kernel.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:suppressions=$here/fuzz/asan.supp:quarantine_size_mb=10:allocator_release_to_os_interval_ms=-1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
pids=()
for t in "${targets[@]}"; do
  rm -rf "${out:?}/$t"
  mkdir -p "$out/$t" "$fuzzbuild/found/$t" "$here/fuzz/corpus/$t"
  regressions=()
  [ -d "$here/fuzz/regressions/$t" ] && regressions+=("$here/fuzz/regressions/$t")
  extra=()
  [ "$t" = script ] && extra+=(-dict="$here/fuzz/script.dict")
  # FUZZ_FLAGS: more libFuzzer flags for every target (e.g. -runs=10000000).
  read -ra more <<< "${FUZZ_FLAGS:-}"
  extra+=("${more[@]}")
  workers="$(workers "$t")"
  [ -n "${FUZZ_RUNS:-}" ] && extra+=(-runs=$(((FUZZ_RUNS + workers - 1) / workers)))
  ( rc=0
    args=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len="$(maxlen "$t")"
      -timeout="$timeout" -print_final_stats=1 "${extra[@]}" -artifact_prefix="$out/$t/"
      "$fuzzbuild/found/$t" "$here/fuzz/corpus/$t" "${regressions[@]}" "$seeds/$t")
    if (( workers > 1 )); then
      # Each worker logs to fuzz-<n>.log in the folder it starts in.
      (cd "$out/$t" && "$fuzzbuild/fuzz/fuzz_$t" -jobs="$workers" -workers="$workers" "${args[@]}") \
        > "$out/$t.log" 2>&1 || rc=$?
      logs=("$out/$t"/fuzz-*.log)
    else
      "$fuzzbuild/fuzz/fuzz_$t" "${args[@]}" > "$out/$t.log" 2>&1 || rc=$?
      logs=("$out/$t.log")
    fi
    # Runs (summed over the workers), speed and coverage at the end.
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs[@]}" | awk '{n += $1} END {print n + 0}' || true)"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "${logs[@]}" | awk '{n += $1} END {print n + 0}' || true)"
    cov="$(cat "${logs[@]}" | grep -Eo 'cov: [0-9]+ ft: [0-9]+' | sort -t' ' -k2,2n | tail -n 1 || true)"
    (( rc == 0 )) && grep -qs '^==[0-9]*==ERROR\|^SUMMARY: ' "${logs[@]}" && rc=1
    echo "fuzz_$t: exit $rc, $runs runs, $speed exec/s, ${cov:-no coverage line}, $workers worker(s)"
    exit $rc
  ) &
  pids+=($!)
  if (( ${#pids[@]} >= jobs )); then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if compgen -G "$out/*/crash-*" > /dev/null || compgen -G "$out/*/leak-*" > /dev/null ||
   compgen -G "$out/*/timeout-*" > /dev/null || compgen -G "$out/*/oom-*" > /dev/null; then
  echo "fuzz: reproducers in $out" >&2
  status=1
fi
exit $status
