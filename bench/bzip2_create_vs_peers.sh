#!/usr/bin/env bash
# bzip2 creation against the multi-core and the single-core tools: a TBZ of a
# folder of text made by the program with the folder dropped on it against
# `tar -I lbzip2 -cf` and `tar -cjf`, and a BZ2 of one file by the codec alone
# (bench_codec_driver) against `lbzip2 -9` and `bzip2 -9`; each on all cores and
# with every command pinned to two (`taskset -c 0,1`), in turns (BF_BENCH_RUNS
# runs, medians). Prints one table: case, our time, the peer's, the ratio
# ours/peer (below 1 is faster), our peak memory in KB and the sizes against
# bzip2 -9's; every output of ours is decoded by bzip2 -dc and compared.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_RUNS (3), BF_BZ_TEXT_MB (50),
# BF_BZ_DIR (work folder, /tmp/bf_bzip2_create_bench; the corpus is kept).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
runs=${BF_BENCH_RUNS:-3}
text_mb=${BF_BZ_TEXT_MB:-50}
work=${BF_BZ_DIR:-/tmp/bf_bzip2_create_bench}
program="$build/bin/BrineFarrow"
driver="$build/bench/bench_codec_driver"

for tool in lbzip2 bzip2 tar taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (Debian packages: lbzip2 bzip2 tar util-linux time)" >&2
    exit 1
  }
done
for f in "$program" "$driver"; do
  [[ -x $f ]] || { echo "no $f: build the program and the benchmarks first" >&2; exit 1; }
done
mkdir -p "$work"
corpus="$work/corpus" mb=0
source bench/common.sh

# Text of words and numbers, as logs are, made once for its size.
if [[ $(cat "$work/text.mb" 2>/dev/null) != "$text_mb" ]]; then
  rm -rf "$work/text"
  mkdir -p "$work/text"
  python3 - "$work/text/log.txt" "$text_mb" <<'EOF'
import random, sys
rnd = random.Random(38)
words = ("archive folder entry block header central directory offset size crc window progress "
         "settings option compress extract name path file data stream bits table").split()
total, out, size = int(sys.argv[2]) << 20, [], 0
while size < total:
    line = f"{size:010d} " + " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14))) + "\n"
    out.append(line)
    size += len(line)
open(sys.argv[1], "wb").write("".join(out).encode()[:total])
EOF
  echo "$text_mb" > "$work/text.mb"
fi
text="$work/text/log.txt"
bzip2 -9 -c "$text" > "$work/reference.bz2"
reference_size=$(stat -c %s "$work/reference.bz2")

prog="$work/program"
rm -rf "$prog" "$prog.home"
mkdir -p "$prog" "$prog.home"
cp "$program" "$prog/BrineFarrow"
printf '[DragAndDrop]\r\nMode=1\r\nCompressType=5\r\nSamePathCompress=0\r\nMakeFolderCompress=%s\\\r\nAfterOpen=0\r\nAfterOpenCompress=0\r\nNonCompress=0\r\n[CompressOption]\r\nBZip2Block=9\r\n' \
  "$(win "$work/out/ours")" > "$prog/BrineFarrow.ini"

fresh() { rm -rf "$1" && mkdir -p "$1"; }

rows=()
row() {  # case ours peer note
  rows+=("$1|${secs[$2]:-n/a}|${secs[$3]:-n/a}|$(ratio "$2" "$3")|$(spread "$2" "$3")|${mem[$2]:-n/a}|${4:-}")
}

# The size of a bzip2 output against bzip2 -9's, and whether it decodes to the text.
size_note() {  # file [tar]
  local decoded
  if [[ ${2:-} == tar ]]; then
    decoded=$(bzip2 -dc "$1" 2>/dev/null | tar -xOf - 2>/dev/null | cmp -s - "$text" && echo ok || echo DIFFERS)
  else
    decoded=$(bzip2 -dc "$1" 2>/dev/null | cmp -s - "$text" && echo ok || echo DIFFERS)
  fi
  awk -v s="$(stat -c %s "$1" 2>/dev/null || echo 0)" -v r="$reference_size" -v d="$decoded" \
    'BEGIN { printf "%d bytes, %+.2f %% of bzip2 -9; bzip2 -dc: %s", s, 100 * (s / r - 1), d }'
}

echo "bzip2 creation: $(du -sh --apparent-size "$text" | cut -f1) of text; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
for pin in "" "taskset -c 0,1"; do
  where=$([[ -z $pin ]] && echo "all cores" || echo "2 cores")
  tbz_ours() {
    [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }
    HOME="$prog.home" XDG_CONFIG_HOME="$prog.home/.config" BF_HEADLESS=1 timed $pin "$prog/BrineFarrow" "$work/text"
  }
  tbz_lbzip2() { [[ $1 == prepare ]] && { fresh "$work/out/peer"; return; }; timed $pin tar -I lbzip2 -cf "$work/out/peer/text.tar.bz2" -C "$work" text; }
  tbz_bzip2() { [[ $1 == prepare ]] && { fresh "$work/out/peer"; return; }; timed $pin tar -cjf "$work/out/peer/text.tar.bz2" -C "$work" text; }
  alternate tbz_ours tbz_lbzip2 tbz_bzip2
  made=$(find "$work/out/ours" -name '*.tar.bz2' | head -1)
  note=$([[ -n $made ]] && size_note "$made" tar || echo "ours made no archive")
  row "TBZ create, $text_mb MiB of text, $where vs tar -I lbzip2" tbz_ours tbz_lbzip2 "$note"
  row "TBZ create, $text_mb MiB of text, $where vs tar -cjf" tbz_ours tbz_bzip2

  bz2_ours() { [[ $1 == prepare ]] && return; timed $pin "$driver" bzip2 "$text" 9 0; }
  bz2_lbzip2() { [[ $1 == prepare ]] && return; timed $pin lbzip2 -9 -c "$text"; }
  bz2_bzip2() { [[ $1 == prepare ]] && return; timed $pin bzip2 -9 -c "$text"; }
  alternate bz2_ours bz2_lbzip2 bz2_bzip2
  $pin "$driver" bzip2 "$text" 9 0 > "$work/ours.bz2"
  row "BZ2 create (codec), $where vs lbzip2 -9" bz2_ours bz2_lbzip2 "$(size_note "$work/ours.bz2")"
  row "BZ2 create (codec), $where vs bzip2 -9" bz2_ours bz2_bzip2
done
lbzip2 -9 -c "$text" > "$work/lbzip2.bz2"
rows+=("(lbzip2 -9's own size: $(stat -c %s "$work/lbzip2.bz2") bytes)|||||")
rm -rf "$work/out" "$work/ours.bz2" "$work/lbzip2.bz2"

echo "times in seconds, median of $runs runs in turns; ratio ours/peer; peak memory ours, KB;" \
  "load now $(cut -d' ' -f1-3 /proc/loadavg)"
{
  echo "case|ours s|peer s|ratio|runs' ratios|ours peak KB|note"
  printf '%s\n' "${rows[@]}"
} | column -t -s '|'
