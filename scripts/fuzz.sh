#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer) and runs each for a while, a few at a
# time, seeding each target's corpus with the test fixtures once.
#   scripts/fuzz.sh [seconds per target] [targets at once] [name filter, a grep pattern]
# e.g. scripts/fuzz.sh 600 4            every target for 10 minutes, four at a time
#      scripts/fuzz.sh 60 1 'rar|7z'     the RAR and 7z targets for a minute each
# A finding is written to build-fuzz/findings/<target>/ and named in the summary; the exit status
# is 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
parallel=${2:-2}
filter=${3:-.}
dir=${BF_FUZZ_DIR:-build-fuzz}

need=()
command -v clang++ >/dev/null || need+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
scripts/install-deps.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBF_FUZZ=ON -DBF_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
targets=$(cmake --build "$dir" --target help | sed -n 's/^\.\.\. \(fuzz_[a-z0-9_]*\).*/\1/p' | grep -E "$filter" | sort)
[ -n "$targets" ] || { echo "no fuzz target matches '$filter'" >&2; exit 2; }
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target $targets

run_one() {
  local t=$1 corpus="$dir/corpus/$1" findings="$dir/findings/$1"
  mkdir -p "$corpus" "$findings"
  # Seeds: small fixtures, so every target starts from real archives, texts and pictures.
  if [ -z "$(ls -A "$corpus")" ]; then
    find tests/fixtures -type f -size -64k -exec cp -t "$corpus" {} + 2>/dev/null || true
  fi
  # Findings of earlier runs stay in the folder; the summary names this run's alone.
  local stamp="$dir/findings/$t.started"
  touch "$stamp"
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    "$dir/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=120 -report_slow_units=60 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$dir/findings/$t.log" 2>&1 || true
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/findings/$t.log" | tail -1)
  local found slow
  found=$(find "$findings" -type f -newer "$stamp" ! -name 'slow-unit-*' -printf '%f ')
  # A slow input is named but is no finding: a large legal picture takes long under the sanitizers.
  slow=$(find "$findings" -type f -newer "$stamp" -name 'slow-unit-*' -printf '%f ')
  if [ -n "$found" ]; then
    echo "$t: ${runs:-?} runs in ${seconds} s: FOUND $found${slow:+(slow: $slow)}"
  else
    echo "$t: ${runs:-?} runs in ${seconds} s: nothing found${slow:+ (slow: $slow)}"
  fi
}
export -f run_one
export dir seconds
mkdir -p "$dir/findings"
# shellcheck disable=SC2086
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$dir/findings/summary.txt"
! grep -q FOUND "$dir/findings/summary.txt"
