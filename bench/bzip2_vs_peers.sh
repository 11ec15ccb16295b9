#!/usr/bin/env bash
# bzip2 decoding against the multi-core tools and bzip2 itself, on one file (the mixed
# corpus's files one after another, packed by bzip2 -9) and a TBZ of the mixed corpus:
#
#   all cores:           bench_codec_driver bunzip2 0  vs  lbzip2 -dc, pbzip2 -dc
#   pinned to two cores: the same under taskset -c 0,1, the peers likewise
#   one core:            bench_codec_driver bunzip2 1  vs  bzip2 -dc, lbzip2 -n1 -dc
#                        under taskset -c 0
#   TBZ extraction:      the program on the dropped archive  vs  tar -I lbzip2 -xf,
#                        on all cores and on two
#
# The program's copy is set up afresh to extract into a folder of this script's own.
# Each pair runs in turns (BF_BENCH_RUNS times, the median kept, with the peak memory).
# Sourced by bench/perf_table.sh, it adds its rows to that table; run alone, it builds
# what it needs in BF_BENCH_DIR (/tmp/bf_bzip2_bench) and prints its own table.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_RUNS (5), BF_BENCH_MB (corpus size, 200),
# BF_BENCH_DIR.

# Whether the folder below $1 named $2 holds what $3 does.
bzip2_same() {  # out name source
  local inner
  inner=$(find "$1" -maxdepth 3 -type d -name "$2" | head -1)
  [[ -n $inner ]] && diff -r -q "$3" "$inner" >/dev/null 2>&1 && echo ok || echo DIFFERS
}

bzip2_rows() {
  local driver="$build/bench/bench_codec_driver" file="$1" packed="$2" tbz="$3" corpus_dir="$4"
  for tool in lbzip2 pbzip2 bzip2 taskset; do
    have "$tool" || { echo "$tool is missing (Debian packages: lbzip2 pbzip2 bzip2 util-linux)" >&2; return 1; }
  done
  [[ -f $packed && $packed -nt $file ]] || bzip2 -9 -c "$file" > "$packed"
  [[ -f $tbz && $tbz -nt $corpus_dir ]] || tar -cf - -C "$(dirname "$corpus_dir")" "$(basename "$corpus_dir")" | lbzip2 -9 > "$tbz"
  local same=""
  "$driver" bunzip2 "$packed" 0 | cmp -s - "$file" || same="ours DIFFERS "
  local size="$(( $(stat -c %s "$file") >> 20 )) MiB"

  bzo() { [[ $1 == prepare ]] && return; timed "$driver" bunzip2 "$packed" 0; }
  bzl() { [[ $1 == prepare ]] && return; timed lbzip2 -dc "$packed"; }
  bzp() { [[ $1 == prepare ]] && return; timed pbzip2 -dc "$packed"; }
  alternate bzo bzl bzp
  row "bzip2 decode $size, all cores vs lbzip2 -dc" bzo bzl "$same"
  row "bzip2 decode $size, all cores vs pbzip2 -dc" bzo bzp "$same"

  bzo2() { [[ $1 == prepare ]] && return; timed taskset -c 0,1 "$driver" bunzip2 "$packed" 0; }
  bzl2() { [[ $1 == prepare ]] && return; timed taskset -c 0,1 lbzip2 -dc "$packed"; }
  alternate bzo2 bzl2
  row "bzip2 decode $size, 2 cores vs lbzip2 -dc" bzo2 bzl2 "$same"

  bzo1() { [[ $1 == prepare ]] && return; timed taskset -c 0 "$driver" bunzip2 "$packed" 1; }
  bzb1() { [[ $1 == prepare ]] && return; timed taskset -c 0 bzip2 -dc "$packed"; }
  bzl1() { [[ $1 == prepare ]] && return; timed taskset -c 0 lbzip2 -n1 -dc "$packed"; }
  alternate bzo1 bzb1 bzl1
  row "bzip2 decode $size, 1 core vs bzip2 -dc" bzo1 bzb1 "$same"
  row "bzip2 decode $size, 1 core vs lbzip2 -n1 -dc" bzo1 bzl1 "$same"

  local out="$work/bzout"
  program_copy "$prog" "$out/ours" "$out/made"
  cp "$tbz" "$work/bench.tbz"
  tbo() { [[ $1 == prepare ]] && { rm -rf "$out/ours" && mkdir -p "$out/ours"; return; }; program_run "$prog" "$work/bench.tbz"; }
  tbl() { [[ $1 == prepare ]] && { rm -rf "$out/peer" && mkdir -p "$out/peer"; return; }; timed tar -I lbzip2 -xf "$tbz" -C "$out/peer"; }
  alternate tbo tbl
  row "TBZ extract, $(du -sh "$corpus_dir" | cut -f1) mixed, all cores vs tar -I lbzip2 -xf" tbo tbl "$(bzip2_same "$out/ours" "$(basename "$corpus_dir")" "$corpus_dir")"
  tbo2() { [[ $1 == prepare ]] && { rm -rf "$out/ours" && mkdir -p "$out/ours"; return; }
    HOME="$prog.home" XDG_CONFIG_HOME="$prog.home/.config" BF_HEADLESS=1 timed taskset -c 0,1 "$prog/BrineFarrow" "$work/bench.tbz"; }
  tbl2() { [[ $1 == prepare ]] && { rm -rf "$out/peer" && mkdir -p "$out/peer"; return; }; timed taskset -c 0,1 tar -I lbzip2 -xf "$tbz" -C "$out/peer"; }
  alternate tbo2 tbl2
  row "TBZ extract, $(du -sh "$corpus_dir" | cut -f1) mixed, 2 cores vs tar -I lbzip2 -xf" tbo2 tbl2 "$(bzip2_same "$out/ours" "$(basename "$corpus_dir")" "$corpus_dir")"
  rm -rf "$out" "$work/bench.tbz"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  build=$(realpath "${BF_BUILD_DIR:-build}")
  runs=${BF_BENCH_RUNS:-5}
  mb=${BF_BENCH_MB:-200}
  work=${BF_BENCH_DIR:-/tmp/bf_bzip2_bench}
  corpus="$work/corpus"
  built="$build/bin/BrineFarrow"
  prog="$work/program"
  for f in "$built" "$build/bench/bench_codec_driver"; do
    [[ -x $f ]] || { echo "no $f: build the program and the benchmarks first" >&2; exit 1; }
  done
  mkdir -p "$work"
  source bench/common.sh
  ensure_corpus
  [[ -f $work/one.bin && $work/one.bin -nt $corpus.mb ]] ||
    find "$corpus" -type f -print0 | sort -z | xargs -0 cat > "$work/one.bin"
  rows=()
  row() { rows+=("$1|${secs[$2]:-n/a}|${secs[$3]:-n/a}|$(ratio "$2" "$3")|$(spread "$2" "$3")|${mem[$2]:-n/a}|${4:-}"); }
  echo "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
  bzip2_rows "$work/one.bin" "$work/one.bin.bz2" "$work/corpus.tar.bz2" "$corpus"
  echo
  echo "times in seconds, median of $runs runs in turns; ratio ours/peer; peak memory ours, KB;" \
    "load now $(cut -d' ' -f1-3 /proc/loadavg)"
  {
    echo "case|ours s|peer s|ratio|runs' ratios|ours peak KB|note"
    printf '%s\n' "${rows[@]}"
  } | column -t -s '|'
fi
