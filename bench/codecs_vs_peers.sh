#!/usr/bin/env bash
# The multi-core codecs against the single-core tools, on one file: the ZIP
# benchmark's corpus (built by bench/common.sh when missing) made into one tar.
#
#   bzip2 decoding: bzip2 -dc   against  bench_codec_driver bunzip2, one thread and all
#   Deflate:        gzip -6     against  bench_codec_driver gzip 6, zlib alone (the
#                                        writers' encoder today) and all threads
#
# Each is run BF_BENCH_RUNS times (best time kept); the decoded file is compared with
# the tar, and our gzip file goes through gzip -t and gzip -dc. Prints the times, the
# peak memory, the sizes and the ratios ours/peer (below 1 is faster).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 200), BF_BENCH_RUNS (3),
# BF_BENCH_DIR (work folder, /tmp/bf_codec_bench; the corpus and its .bz2 are kept).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-200}
runs=${BF_BENCH_RUNS:-3}
work=${BF_BENCH_DIR:-/tmp/bf_codec_bench}
corpus="$work/corpus"
driver="$build/bench/bench_codec_driver"
data="$work/corpus.tar"

for tool in bzip2 gzip tar "$driver"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mkdir -p "$work"
source bench/common.sh
ensure_corpus
if [[ ! -f $data || $corpus.mb -nt $data ]]; then
  tar -cf "$data" -C "$work" corpus
fi
if [[ ! -f $data.bz2 || $data -nt $data.bz2 ]]; then
  echo "bzip2 -9 of the tar ..."
  bzip2 -9 -c "$data" > "$data.bz2"
fi
echo "input: $(stat -c %s "$data") bytes, bzip2 -9: $(stat -c %s "$data.bz2") bytes; $(nproc) processors," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"

best() {  # name command...: the best of $runs runs
  local name=$1 result t
  shift
  for ((i = 0; i < runs; ++i)); do
    result=$(timed "$@")
    t=${result%% *}
    if [[ -z ${secs[$name]:-} || ( $t =~ ^[0-9.]+$ && $(awk "BEGIN{print ($t < ${secs[$name]})}") == 1 ) ]]; then
      record "$name" "$result" ""
    fi
  done
}

line() {  # label name [peer]
  printf '%-34s %7s s %8s KB' "$1" "${secs[$2]}" "${mem[$2]}"
  [[ -n ${3:-} ]] && printf '   ratio %s' "$(ratio "$2" "$3")"
  echo
}

echo
echo "== bzip2 decoding =="
best bzip2 bzip2 -dc "$data.bz2"
best ours1 "$driver" bunzip2 "$data.bz2" 1
best oursN "$driver" bunzip2 "$data.bz2" 0
"$driver" bunzip2 "$data.bz2" 0 | cmp -s - "$data" && same=ok || same=DIFFERS
line "bzip2 -dc" bzip2
line "ours, one thread" ours1 bzip2
line "ours, all threads" oursN bzip2
echo "our output against the tar: $same"

echo
echo "== Deflate, level 6 =="
best gzip gzip -6 -c "$data"
best zlib "$driver" gzip "$data" 6 zlib
best parallel "$driver" gzip "$data" 6 0
gzip -6 -c "$data" > "$work/peer.gz"
"$driver" gzip "$data" 6 0 > "$work/ours.gz"
"$driver" gzip "$data" 6 zlib > "$work/zlib.gz"
gzip -t "$work/ours.gz" && gzip -dc "$work/ours.gz" | cmp -s - "$data" && same=ok || same=DIFFERS
line "gzip -6" gzip
line "ours, zlib alone" zlib gzip
line "ours, all threads" parallel gzip
echo "sizes: gzip -6 $(stat -c %s "$work/peer.gz"), zlib alone $(stat -c %s "$work/zlib.gz")," \
  "all threads $(stat -c %s "$work/ours.gz") bytes" \
  "($(awk "BEGIN{printf \"%+.2f\", 100 * ($(stat -c %s "$work/ours.gz") / $(stat -c %s "$work/zlib.gz") - 1)}") % against zlib alone)"
echo "our gzip file through gzip -t and gzip -dc: $same"
echo "against zlib alone, all threads: $(ratio parallel zlib)"
