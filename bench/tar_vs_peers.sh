#!/usr/bin/env bash
# TGZ and TBZ creation and extraction, ours against GNU tar with gzip and bzip2.
#
# Uses the ZIP benchmark's corpus (built by bench/common.sh when it is
# missing), then times
#   creation:   tar -czf (gzip -6), tar -cf with gzip -9, tar -I 'pigz -6' and
#               'pigz -9' (on all cores), tar -cjf (bzip2 -9), and
#               BrineFarrow making .tar.gz at level 6 and 9 and .tar.bz2 with
#               900 KB blocks;
#   extraction: tar -xzf and tar -xjf, bsdtar -xf, pigz -dc | tar -x, and BrineFarrow, of the archives
#               tar made, in alternating runs (BF_BENCH_RUNS, 5) whose medians count,
#               since other work on the machine comes and goes between them;
# checks that every output holds the corpus, and prints the times, the peak
# memory and the ratios ours/peer (below 1 is faster), each at the same level.
#
# BrineFarrow runs as a user runs it with a folder or an archive dropped on it:
#   BrineFarrow <folder>   and   BrineFarrow <archive>
# from a private copy of the program whose BrineFarrow.ini asks for TGZ or TBZ
# ([DragAndDrop] CompressType 4 or 5), the level, and outputs beside the input.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300), BF_BENCH_CPUS
# (taskset's processor list for every command: 0,1 for two cores),
# BF_BENCH_DIR (work folder of the ZIP benchmark, /tmp/bf_zip_bench, whose
# corpus is shared).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
work=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
corpus="$work/corpus"
tarwork="$work/tar"
program="$build/bin/BrineFarrow"

[[ -x $program ]] || { echo "no $program: build BrineFarrow first"; exit 1; }
mkdir -p "$work"
rm -rf "$tarwork"
mkdir -p "$tarwork"

# The ZIP benchmark's corpus, and the shared helpers; the timing below adds the
# processor time.
source bench/common.sh
ensure_corpus

# ---------------------------------------------------------------------------
# Timing: "seconds peak-KB cpu-seconds" of a command, its output thrown away.
# The processor time (user and system, children included) is printed beside the
# elapsed time: a pipe of tar and a compressor runs on two processors, ours on
# one, so on a busy machine the elapsed times part more than the work does.

# With BF_BENCH_CPUS set (taskset's list, such as 0,1), every command, ours and the
# peers' alike, runs on those processors only.
timed() {
  local log="$tarwork/time.log"
  local -a pin=()
  [[ -n ${BF_BENCH_CPUS:-} ]] && pin=(taskset -c "$BF_BENCH_CPUS")
  /usr/bin/time -f "%e %M %U %S" -o "$log" "${pin[@]}" "$@" >/dev/null 2>&1 || { echo "FAILED"; return 0; }
  awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}' "$log"
}

declare -A secs mem cpu

record() {  # name "seconds kb cpu"
  local -a f
  read -r -a f <<< "$2"
  secs[$1]=${f[0]:-}
  mem[$1]=${f[1]:-}
  cpu[$1]=${f[2]:-}
}

quotient() {  # a b
  if [[ ${1:-} =~ ^[0-9.]+$ && ${2:-} =~ ^[0-9.]+$ ]] && awk "BEGIN{exit !($2 > 0)}"; then
    awk "BEGIN{printf \"%.2f\", $1 / $2}"
  else
    echo "n/a"
  fi
}

ratio() {  # ours peer: elapsed and processor time
  echo "$(quotient "${secs[$1]:-}" "${secs[$2]:-}") (processor time $(quotient "${cpu[$1]:-}" "${cpu[$2]:-}"))"
}

# A private copy of the program with its own settings: type 4 (TGZ) or 5 (TBZ)
# and the gzip level.
prepare_program() {  # type level
  local prog="$tarwork/prog"
  rm -rf "$prog" "$tarwork/home"
  mkdir -p "$prog" "$tarwork/home/Desktop"
  cp "$program" "$prog/BrineFarrow"
  printf '[DragAndDrop]\r\nMode=1\r\nCompressType=%s\r\nSamePathCompress=1\r\nSamePath=1\r\nAutoFolder=1\r\nAfterOpen=0\r\nAfterOpenCompress=0\r\nNonCompress=0\r\n[CompressOption]\r\nGZipLevel=%s\r\nBZip2Block=9\r\n' \
    "$1" "$2" > "$prog/BrineFarrow.ini"
}

run_program() {  # dropped item
  HOME="$tarwork/home" XDG_CONFIG_HOME="$tarwork/home/.config" timed "$tarwork/prog/BrineFarrow" "$1"
}

# ---------------------------------------------------------------------------
# Creation

echo
echo "== creation =="
create="$tarwork/create"
mkdir -p "$create"
record tar_gz6 "$(cd "$work" && timed tar -czf "$create/peer.tar.gz" corpus)"
echo "tar -czf (gzip -6):      ${secs[tar_gz6]} s (cpu ${cpu[tar_gz6]} s), ${mem[tar_gz6]} KB, $(stat -c %s "$create/peer.tar.gz") bytes"
record tar_pigz6 "$(cd "$work" && timed tar -I 'pigz -6' -cf "$create/pigz6.tar.gz" corpus)"
echo "tar -I 'pigz -6':        ${secs[tar_pigz6]} s (cpu ${cpu[tar_pigz6]} s), ${mem[tar_pigz6]} KB, $(stat -c %s "$create/pigz6.tar.gz") bytes"
record tar_pigz9 "$(cd "$work" && timed tar -I 'pigz -9' -cf "$create/pigz9.tar.gz" corpus)"
echo "tar -I 'pigz -9':        ${secs[tar_pigz9]} s (cpu ${cpu[tar_pigz9]} s), ${mem[tar_pigz9]} KB, $(stat -c %s "$create/pigz9.tar.gz") bytes"
rm -f "$create/pigz6.tar.gz" "$create/pigz9.tar.gz"
record tar_gz9 "$(cd "$work" && timed tar -I 'gzip -9' -cf "$create/peer9.tar.gz" corpus)"
echo "tar -cf, gzip -9:        ${secs[tar_gz9]} s (cpu ${cpu[tar_gz9]} s), ${mem[tar_gz9]} KB, $(stat -c %s "$create/peer9.tar.gz") bytes"
record tar_bz2 "$(cd "$work" && timed tar -cjf "$create/peer.tar.bz2" corpus)"
echo "tar -cjf (bzip2 -9):     ${secs[tar_bz2]} s (cpu ${cpu[tar_bz2]} s), ${mem[tar_bz2]} KB, $(stat -c %s "$create/peer.tar.bz2") bytes"

for run in "gz6 4 6 tar.gz" "gz9 4 9 tar.gz" "bz2 5 9 tar.bz2"; do
  read -r name type level ext <<< "$run"
  prepare_program "$type" "$level"
  rm -f "$work/corpus.$ext"
  record "ours_$name" "$(run_program "$corpus")"
  if [[ -f $work/corpus.$ext ]]; then
    mv "$work/corpus.$ext" "$create/ours_$name.$ext"
    echo "BrineFarrow $ext, $( [[ $type == 4 ]] && echo "level $level" || echo "900 KB blocks"): ${secs[ours_$name]} s (cpu ${cpu[ours_$name]} s), ${mem[ours_$name]} KB, $(stat -c %s "$create/ours_$name.$ext") bytes"
  else
    unset "secs[ours_$name]"
    echo "BrineFarrow $ext: no archive made"
  fi
done
# Our archives hold the corpus, as GNU tar sees them.
for f in "$create"/ours_*; do
  rm -rf "$tarwork/check" && mkdir -p "$tarwork/check"
  tar -xf "$f" -C "$tarwork/check" >/dev/null 2>&1 || true
  echo "$(basename "$f") extracted by tar: $(same_as_corpus "$tarwork/check/corpus")"
done
rm -rf "$tarwork/check"

# ---------------------------------------------------------------------------
# Extraction of the archives tar made

echo
echo "== extraction =="
command -v bsdtar >/dev/null 2>&1 || { echo "bsdtar is missing: install the Debian package libarchive-tools"; exit 1; }
command -v pigz >/dev/null 2>&1 || { echo "pigz is missing: install the Debian package pigz"; exit 1; }
runs=${BF_BENCH_RUNS:-5}
samples="$tarwork/samples"

median() {  # of the numbers on standard input
  sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else if (NR) printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

sample() {  # name "seconds kb cpu"
  [[ $2 == FAILED ]] || echo "$2" >> "$samples/$1"
}

# The medians of a name's samples as "seconds kb cpu" (kb: the largest peak).
summary() {
  [[ -s $samples/$1 ]] || { echo "FAILED"; return 0; }
  echo "$(cut -d' ' -f1 "$samples/$1" | median) $(cut -d' ' -f2 "$samples/$1" | sort -n | tail -1) $(cut -d' ' -f3 "$samples/$1" | median)"
}

rm -rf "$samples" && mkdir -p "$samples"
for kind in gz bz2; do
  archive="$create/peer.tar.$kind"
  flag=$([[ $kind == gz ]] && echo z || echo j)
  out="$tarwork/x-peer"
  xo="$tarwork/x-ours"
  prepare_program 4 6
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$out" && mkdir -p "$out"
    sample "tarx_$kind" "$(timed tar "-x${flag}f" "$archive" -C "$out")"
    [[ $i == 1 ]] && echo "tar -x${flag}f: $(same_as_corpus "$out/corpus")"
    rm -rf "$out" && mkdir -p "$out"
    sample "bsdx_$kind" "$(timed bsdtar -xf "$archive" -C "$out")"
    [[ $i == 1 ]] && echo "bsdtar -xf .tar.$kind: $(same_as_corpus "$out/corpus")"
    if [[ $kind == gz ]]; then
      rm -rf "$out" && mkdir -p "$out"
      sample "pigzx_$kind" "$(timed bash -c "pigz -dc '$archive' | tar -x -C '$out'")"
      [[ $i == 1 ]] && echo "pigz -dc | tar -x: $(same_as_corpus "$out/corpus")"
    fi
    rm -rf "$out"
    rm -rf "$xo" && mkdir -p "$xo"
    ln "$archive" "$xo/corpus.tar.$kind" 2>/dev/null || cp "$archive" "$xo/corpus.tar.$kind"
    sample "oursx_$kind" "$(run_program "$xo/corpus.tar.$kind")"
    if [[ $i == 1 ]]; then
      inner=$(find "$xo" -mindepth 1 -maxdepth 2 -type d -name corpus | head -1)
      echo "BrineFarrow .tar.$kind: $( [[ -n $inner ]] && same_as_corpus "$inner" || echo "nothing extracted")"
    fi
    rm -rf "$xo"
  done
  for name in "tarx_$kind" "bsdx_$kind" "oursx_$kind" $([[ $kind == gz ]] && echo "pigzx_$kind"); do
    record "$name" "$(summary "$name")"
    echo "$name: median ${secs[$name]} s (cpu ${cpu[$name]} s), peak ${mem[$name]} KB, $runs runs"
  done
done

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer (time), at the same level =="
echo "TGZ creation, level 6 vs tar -czf (gzip -6): $(ratio ours_gz6 tar_gz6)"
echo "TGZ creation, level 9 (the default) vs tar with gzip -9: $(ratio ours_gz9 tar_gz9)"
echo "TGZ creation, level 6 vs tar -I 'pigz -6': $(ratio ours_gz6 tar_pigz6)"
echo "TGZ creation, level 9 vs tar -I 'pigz -9': $(ratio ours_gz9 tar_pigz9)"
echo "TBZ creation, 900 KB blocks vs tar -cjf (bzip2 -9): $(ratio ours_bz2 tar_bz2)"
echo "TGZ extraction vs tar -xzf: $(ratio oursx_gz tarx_gz)"
echo "TGZ extraction vs bsdtar -xf: $(ratio oursx_gz bsdx_gz)"
echo "TGZ extraction vs pigz -dc | tar -x: $(ratio oursx_gz pigzx_gz)"
echo "TBZ extraction vs tar -xjf: $(ratio oursx_bz2 tarx_bz2)"
echo "TBZ extraction vs bsdtar -xf: $(ratio oursx_bz2 bsdx_bz2)"
