#!/usr/bin/env bash
# The whole performance table in one run: every case below, ours against each
# peer in turns (BF_BENCH_RUNS runs each, median time, highest peak), printed as
# one table of case, our time, the peer's time, the ratio ours/peer (below 1 is
# faster) and our peak resident memory in KB as /usr/bin/time reports it.
#
#   ZIP extraction of many small files, and of the mixed corpus beside one file
#     of random bytes: unzip, 7zz x, bsdtar -x
#   ZIP creation at level 6 of the small files, of the mixed corpus and of two
#     big files: 7zz a -mx6 (on all cores), zip -r -6
#   TGZ extraction of the mixed corpus, and of the two big files (the first item a
#     big file, where the automatic folder waits for the second): bsdtar -x,
#     pigz -dc | tar -x, tar xzf
#   GZ extraction of one big file: pigz -dc, gzip -dc
#   TBZ extraction of the small files: tar xjf
#   BZ2 extraction of one big file (the mixed corpus's files one after another):
#     bzip2 -dc
#   UUE and Base64 decoding of random bytes: uudecode, base64 -d (the readers
#     alone, bench_text_decode)
#   extraction of a ZIP holding one 10-byte file (the fixed cost): unzip
#   the split of one file into pieces against split -b, and the join program's join
#     of the pieces against cat of them and sync (bench_split, which times both
#     itself, medians of five)
#   bzip2 decoding and Deflate at level 6 on all cores against the single-core
#     bzip2 -dc and gzip -6 (bench_codec_driver), with the output sizes
#   bzip2 decoding and TBZ extraction against lbzip2 and pbzip2 on all cores, on two
#     and on one (bench/bzip2_vs_peers.sh)
#   then, as tables of their own: bzip2 creation against lbzip2 and bzip2 -9
#     (bench/bzip2_create_vs_peers.sh), CAB extraction and creation against
#     cabextract and gcab (bench/cab_vs_peers.sh), and whole runs on the public RAR
#     archives against bsdtar and unar (bench/rar_fixtures_vs_peers.sh)
#
# For the table pinned to two cores: BF_BENCH_CPUS=0,1 bench/perf_table.sh (or the
# whole script under taskset -c 0,1).
#
# The program runs as a user runs it with the item dropped on it, headless, from
# a copy beside a private BrineFarrow.ini (bench/common.sh); every output is
# compared with what went in, and a case whose output differs says so.
#
# Environment (the defaults are the sizes the targets are set for):
#   BF_BUILD_DIR (build), BF_BENCH_RUNS (3), BF_BENCH_CPUS (taskset's processor
#   list for every command, ours and the peers': 0,1 for two cores), BF_TABLE_DIR (work folder,
#   /tmp/bf_table_bench; the corpora and archives are kept between runs),
#   BF_TABLE_SMALL_FILES (14000), BF_TABLE_MIXED_MB (200), BF_TABLE_RANDOM_MB
#   (100), BF_TABLE_TEXT_MB (100), BF_SPLIT_MB (1024), BF_TABLE_ONE_RUNS (15).
#   A quick run: BF_BENCH_RUNS=1 BF_TABLE_SMALL_FILES=500 BF_TABLE_MIXED_MB=20
#   BF_TABLE_RANDOM_MB=10 BF_TABLE_TEXT_MB=10 BF_SPLIT_MB=64 BF_TABLE_ONE_RUNS=3.
#
# The full default run takes about 7 minutes on a quiet 8-core machine and about
# 15 on one shared with other builds (a few more the first time, when it builds
# its corpora); a quick run, 2.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
runs=${BF_BENCH_RUNS:-3}
work=${BF_TABLE_DIR:-/tmp/bf_table_bench}
small_files=${BF_TABLE_SMALL_FILES:-14000}
mb=${BF_TABLE_MIXED_MB:-200}
random_mb=${BF_TABLE_RANDOM_MB:-100}
text_mb=${BF_TABLE_TEXT_MB:-100}
one_runs=${BF_TABLE_ONE_RUNS:-15}
built="$build/bin/BrineFarrow"
corpus="$work/corpus"
archives="$work/archives"
prog="$work/program"

for tool in unzip zip 7zz bsdtar tar gzip pigz bzip2 uudecode uuencode base64 /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (Debian packages: unzip zip 7zip libarchive-tools tar gzip pigz bzip2 sharutils coreutils time)" >&2
    exit 1
  }
done
for f in "$built" "$build/bench/bench_text_encode" "$build/bench/bench_text_decode" "$build/bench/bench_codec_driver" \
  "$build/bench/bench_split"; do
  [[ -x $f ]] || { echo "no $f: build the program and the benchmarks first" >&2; exit 1; }
done
mkdir -p "$work" "$archives"
source bench/common.sh
started=$(date +%s)

# ---------------------------------------------------------------------------
# Corpora and archives, each made once for its size

# Runs the command (which makes the file or folder named) unless what it made
# for the same sizes is there.
made() {  # path command...
  local path=$1 key="$small_files $mb $random_mb $text_mb"
  shift
  [[ -e $path && $(cat "$path.key" 2>/dev/null) == "$key" ]] && return
  rm -rf "$path"
  "$@"
  echo "$key" > "$path.key"
}

ensure_corpus
made "$work/small" make_corpus small "$small_files" "$work/small"
made "$work/random.bin" bash -c "head -c $((random_mb << 20)) /dev/urandom > '$work/random.bin'"
# Two big files: the mixed corpus's files one after another, and the random bytes.
made "$work/big" bash -c "mkdir -p '$work/big' && find '$corpus' -type f -print0 | sort -z | xargs -0 cat > '$work/big/one.bin' &&
  ln '$work/random.bin' '$work/big/two.bin'"
made "$work/mixed" bash -c "mkdir -p '$work/mixed' && cp -al '$corpus' '$work/mixed/corpus' && ln '$work/random.bin' '$work/mixed/random.bin'"
made "$archives/small.zip" bash -c "cd '$work' && zip -r -6 -q '$archives/small.zip' small"
made "$archives/mixed.zip" bash -c "cd '$work' && zip -r -6 -q '$archives/mixed.zip' mixed"
made "$archives/corpus.tar.gz" tar -czf "$archives/corpus.tar.gz" -C "$work" corpus
made "$archives/big.tar.gz" tar -czf "$archives/big.tar.gz" -C "$work/big" one.bin two.bin
made "$archives/one.bin.gz" bash -c "gzip -6 -c '$work/big/one.bin' > '$archives/one.bin.gz'"
made "$archives/small.tar.bz2" tar -cjf "$archives/small.tar.bz2" -C "$work" small
made "$archives/one.bin.bz2" bash -c "bzip2 -9 -c '$work/big/one.bin' > '$archives/one.bin.bz2'"
made "$work/text" bash -c "mkdir -p '$work/text' && head -c $((text_mb << 20)) /dev/urandom > '$work/text/data.bin' &&
  base64 '$work/text/data.bin' > '$work/text/peer.b64' && uuencode '$work/text/data.bin' data.bin > '$work/text/peer.uue' &&
  '$build/bench/bench_text_encode' b64 '$work/text/data.bin' '$work/text' ours.b64 >/dev/null"
mkdir -p "$work/one/src"
printf '0123456789' > "$work/one/src/ten.txt"
[[ -f $work/one/one.zip ]] || (cd "$work/one/src" && zip -q "$work/one/one.zip" ten.txt)
echo "corpora: $small_files small files ($(du -sh "$work/small" | cut -f1)), mixed $(du -sh "$corpus" | cut -f1)" \
  "+ $random_mb MiB random, big files $(du -sh --apparent-size "$work/big" | cut -f1), text $text_mb MiB;" \
  "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

# ---------------------------------------------------------------------------
# The table

rows=()
row() {  # case ours peer [note]
  rows+=("$1|${secs[$2]:-n/a}|${secs[$3]:-n/a}|$(ratio "$2" "$3")|$(spread "$2" "$3")|${mem[$2]:-n/a}|${4:-}")
}

fresh() { rm -rf "$1" && mkdir -p "$1"; }

# Whether the folder below $1 named $2 (at any depth up to 3) holds what $3 does.
same_below() {  # out name source
  local inner
  inner=$(find "$1" -maxdepth 3 -type d -name "$2" | head -1)
  [[ -n $inner ]] && diff -r -q "$3" "$inner" >/dev/null 2>&1 && echo ok || echo DIFFERS
}

# Checks every output left by the last round and empties the outputs.
checked() {  # name out name source
  local c
  c=$(same_below "$2" "$3" "$4")
  check[$1]=$c
  [[ $c == ok ]] || echo "$1: the output differs from $4" >&2
  rm -rf "$2"
}

note() {  # names...: what differs
  local n out=""
  for n in "$@"; do [[ ${check[$n]:-ok} == ok ]] || out+="$n output DIFFERS "; done
  echo "$out"
}

program_copy "$prog" "$work/out/ours" "$work/out/create"

# ZIP extraction: the program and each peer on the same archive.
zip_extract() {  # archive top-folder source label
  local archive=$1 top=$2 source=$3 label=$4
  cp "$archive" "$work/bench.zip"
  x_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$work/bench.zip"; }
  x_unzip() { [[ $1 == prepare ]] && { fresh "$work/out/unzip"; return; }; timed unzip -q "$archive" -d "$work/out/unzip"; }
  x_7zz() { [[ $1 == prepare ]] && { fresh "$work/out/7zz"; return; }; timed 7zz x -y -o"$work/out/7zz" "$archive"; }
  x_bsdtar() { [[ $1 == prepare ]] && { fresh "$work/out/bsdtar"; return; }; timed bsdtar -xf "$archive" -C "$work/out/bsdtar"; }
  alternate x_ours x_unzip x_7zz x_bsdtar
  for n in ours unzip 7zz bsdtar; do checked "x_$n" "$work/out/$n" "$top" "$source"; done
  row "$label vs unzip" x_ours x_unzip "$(note x_ours x_unzip)"
  row "$label vs 7zz x" x_ours x_7zz "$(note x_7zz)"
  row "$label vs bsdtar -x" x_ours x_bsdtar "$(note x_bsdtar)"
  rm -f "$work/bench.zip"
}
# What the machine wrote before (a build, the corpora) goes to the disk now, not
# while the first cases are timed.
sync
echo "ZIP extraction ..."
zip_extract "$archives/small.zip" small "$work/small" "ZIP extract, $small_files small files"
zip_extract "$archives/mixed.zip" mixed "$work/mixed" "ZIP extract, $mb MiB mixed + $random_mb MiB random"

# ZIP creation at level 6: the folder dropped on the program.
zip_create() {  # folder label
  local folder=$1 label=$2 name
  name=$(basename "$1")
  program_copy "$prog" "$work/out/ours" "$work/out/create" $'[CompressOption]\r\nZipLevel=6\r\n'
  c_ours() { [[ $1 == prepare ]] && { fresh "$work/out/create"; return; }; program_run "$prog" "$folder"; }
  c_7zz() { [[ $1 == prepare ]] && { fresh "$work/out/7zz"; return; }; (cd "$folder/.." && timed 7zz a -tzip -mx6 "$work/out/7zz/peer.zip" "$name"); }
  c_zip() { [[ $1 == prepare ]] && { fresh "$work/out/zip"; return; }; (cd "$folder/.." && timed zip -r -6 -q "$work/out/zip/peer.zip" "$name"); }
  alternate c_ours c_7zz c_zip
  local ours_size zip_size sevenzip_size
  ours_size=$(stat -c %s "$work/out/create/$name.zip" 2>/dev/null || echo 0)
  sevenzip_size=$(stat -c %s "$work/out/7zz/peer.zip" 2>/dev/null || echo 0)
  zip_size=$(stat -c %s "$work/out/zip/peer.zip" 2>/dev/null || echo 0)
  fresh "$work/out/check"
  unzip -q "$work/out/create/$name.zip" -d "$work/out/check" >/dev/null 2>&1 || true
  checked c_ours "$work/out/check" "$name" "$folder"
  row "$label vs 7zz a -mx6" c_ours c_7zz "$(note c_ours)sizes: ours $ours_size, 7zz $sevenzip_size"
  row "$label vs zip -6" c_ours c_zip "$(note c_ours)sizes: ours $ours_size, zip $zip_size"
  rm -rf "$work/out/create" "$work/out/7zz" "$work/out/zip"
  program_copy "$prog" "$work/out/ours" "$work/out/create"
}
echo "ZIP creation ..."
zip_create "$work/small" "ZIP create level 6, $small_files small files"
zip_create "$corpus" "ZIP create level 6, $mb MiB mixed"
zip_create "$work/big" "ZIP create level 6, two big files"

# TGZ and TBZ extraction.
echo "TGZ and TBZ extraction ..."
cp "$archives/corpus.tar.gz" "$work/bench.tar.gz"
tgz_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$work/bench.tar.gz"; }
tgz_bsdtar() { [[ $1 == prepare ]] && { fresh "$work/out/bsdtar"; return; }; timed bsdtar -xf "$archives/corpus.tar.gz" -C "$work/out/bsdtar"; }
tgz_tar() { [[ $1 == prepare ]] && { fresh "$work/out/tar"; return; }; timed tar xzf "$archives/corpus.tar.gz" -C "$work/out/tar"; }
tgz_pigz() {
  [[ $1 == prepare ]] && { fresh "$work/out/pigz"; return; }
  timed bash -c "pigz -dc '$archives/corpus.tar.gz' | tar -x -C '$work/out/pigz'"
}
alternate tgz_ours tgz_bsdtar tgz_pigz tgz_tar
for n in ours bsdtar pigz tar; do checked "tgz_$n" "$work/out/$n" corpus "$corpus"; done
row "TGZ extract, $mb MiB mixed vs bsdtar -x" tgz_ours tgz_bsdtar "$(note tgz_ours tgz_bsdtar)"
row "TGZ extract, $mb MiB mixed vs pigz -dc, tar -x" tgz_ours tgz_pigz "$(note tgz_pigz)"
row "TGZ extract, $mb MiB mixed vs tar xzf" tgz_ours tgz_tar "$(note tgz_tar)"
rm -f "$work/bench.tar.gz"

# The first item a big file: the automatic folder is settled only by the second.
bigtgz_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$archives/big.tar.gz"; }
bigtgz_bsdtar() { [[ $1 == prepare ]] && { fresh "$work/out/bsdtar"; return; }; timed bsdtar -xf "$archives/big.tar.gz" -C "$work/out/bsdtar"; }
bigtgz_pigz() {
  [[ $1 == prepare ]] && { fresh "$work/out/pigz"; return; }
  timed bash -c "pigz -dc '$archives/big.tar.gz' | tar -x -C '$work/out/pigz'"
}
alternate bigtgz_ours bigtgz_bsdtar bigtgz_pigz
bigtgz_note=""
cmp -s "$work/big/one.bin" "$work/out/ours/big/one.bin" && cmp -s "$work/big/two.bin" "$work/out/ours/big/two.bin" ||
  bigtgz_note="ours DIFFERS"
big_mb=$(( ($(stat -c %s "$work/big/one.bin") + $(stat -c %s "$work/big/two.bin")) >> 20 ))
row "TGZ extract, two big files ($big_mb MiB) vs bsdtar -x" bigtgz_ours bigtgz_bsdtar "$bigtgz_note"
row "TGZ extract, two big files ($big_mb MiB) vs pigz -dc, tar -x" bigtgz_ours bigtgz_pigz "$bigtgz_note"

# GZ: one file.
echo "GZ extraction ..."
gz_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$archives/one.bin.gz"; }
gz_pigz() { [[ $1 == prepare ]] && { fresh "$work/out/pigz"; return; }; timed bash -c "pigz -dc '$archives/one.bin.gz' > '$work/out/pigz/one.bin'"; }
gz_gzip() { [[ $1 == prepare ]] && { fresh "$work/out/gzip"; return; }; timed bash -c "gzip -dc '$archives/one.bin.gz' > '$work/out/gzip/one.bin'"; }
alternate gz_ours gz_pigz gz_gzip
gz_note=""
cmp -s "$work/big/one.bin" "$work/out/ours/one.bin" || gz_note="ours DIFFERS"
row "GZ extract, $(( $(stat -c %s "$work/big/one.bin") >> 20 )) MiB vs pigz -dc" gz_ours gz_pigz "$gz_note"
row "GZ extract, $(( $(stat -c %s "$work/big/one.bin") >> 20 )) MiB vs gzip -dc" gz_ours gz_gzip "$gz_note"

cp "$archives/small.tar.bz2" "$work/bench.tar.bz2"
tbz_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$work/bench.tar.bz2"; }
tbz_tar() { [[ $1 == prepare ]] && { fresh "$work/out/tar"; return; }; timed tar xjf "$archives/small.tar.bz2" -C "$work/out/tar"; }
alternate tbz_ours tbz_tar
for n in ours tar; do checked "tbz_$n" "$work/out/$n" small "$work/small"; done
row "TBZ extract, $small_files small files vs tar xjf" tbz_ours tbz_tar "$(note tbz_ours tbz_tar)"
rm -f "$work/bench.tar.bz2"

# BZ2: one file; the program writes it into its extraction folder.
echo "BZ2 extraction ..."
cp "$archives/one.bin.bz2" "$work/one.bin.bz2"
bz2_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; program_run "$prog" "$work/one.bin.bz2"; }
bz2_peer() { [[ $1 == prepare ]] && { fresh "$work/out/bzip2"; return; }; timed bash -c "bzip2 -dc '$archives/one.bin.bz2' > '$work/out/bzip2/one.bin'"; }
alternate bz2_ours bz2_peer
bz2_note=""
cmp -s "$work/big/one.bin" "$(find "$work/out/ours" -type f -name 'one.bin*' | head -1)" || bz2_note="ours DIFFERS"
row "BZ2 extract, $(( $(stat -c %s "$work/big/one.bin") >> 20 )) MiB vs bzip2 -dc" bz2_ours bz2_peer "$bz2_note"
rm -rf "$work/out" "$work/one.bin.bz2"

# The text readers alone.
echo "UUE and Base64 decoding ..."
t="$work/text"
uue_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; timed "$build/bench/bench_text_decode" uue "$t/peer.uue" "$work/out/ours"; }
uue_peer() { [[ $1 == prepare ]] && { fresh "$work/out/peer"; return; }; timed uudecode -o "$work/out/peer/data.bin" "$t/peer.uue"; }
b64_ours() { [[ $1 == prepare ]] && { fresh "$work/out/ours"; return; }; timed "$build/bench/bench_text_decode" b64 "$t/ours.b64" "$work/out/ours"; }
b64_peer() { [[ $1 == prepare ]] && { fresh "$work/out/peer"; return; }; timed bash -c "base64 -d '$t/peer.b64' > '$work/out/peer/data.bin'"; }
text_note() { cmp -s "$t/data.bin" "$work/out/ours/data.bin" || echo "ours DIFFERS"; }
alternate uue_ours uue_peer
row "UUE decode, $text_mb MiB vs uudecode" uue_ours uue_peer "$(text_note)"
alternate b64_ours b64_peer
row "Base64 decode, $text_mb MiB vs base64 -d" b64_ours b64_peer "$(text_note)"
rm -rf "$work/out"

# The fixed cost: more runs, as each takes milliseconds.
echo "one-file ZIP ..."
cp "$work/one/one.zip" "$work/one.zip"
one_ours() { [[ $1 == prepare ]] && { rm -rf "$work/out/ours"; return; }; program_run "$prog" "$work/one.zip"; }
one_peer() { [[ $1 == prepare ]] && { rm -rf "$work/out/unzip"; return; }; timed unzip -q "$work/one.zip" -d "$work/out/unzip"; }
runs=$one_runs alternate one_ours one_peer
one_note=""
cmp -s "$work/one/src/ten.txt" "$(find "$work/out/ours" -name ten.txt | head -1)" || one_note="ours extracted nothing"
row "extract a ZIP of one 10-byte file vs unzip" one_ours one_peer "$one_note"
rm -rf "$work/out" "$work/one.zip"

# The split and the join: bench_split times ours and the peer itself, in turns; the
# split engine runs in the benchmark's process, as in the program's, so the
# benchmark is pinned as a whole, and the peers it starts with it.
echo "split and join ..."
split_pin=()
[[ -n ${BF_BENCH_CPUS:-} ]] && split_pin=(taskset -c "$BF_BENCH_CPUS")
json=$(TMPDIR="$work" BF_SPLIT_MB="${BF_SPLIT_MB:-1024}" "${split_pin[@]}" "$build/bench/bench_split" \
  --benchmark_filter='BM_DivideAgainstSplitAndCat|BM_JoinAgainstCat' --benchmark_format=json 2>/dev/null || true)
# One row of the benchmark's results: its medians, its runs' lowest and highest
# ratio, and its peak memory where it has one.
split_row() {  # benchmark-name case
  local ours peer low high kb error
  read -r ours peer low high kb error <<< "$(python3 -c '
import json, sys
try:
    b = [b for b in json.loads(sys.stdin.read())["benchmarks"] if b["name"].startswith(sys.argv[1])][0]
    print("%.3f %.3f %.2f %.2f" % (b["ours_s"], b["peer_s"], b["ratio_low"], b["ratio_high"]),
          int(b.get("ours_peak_kb", 0)) or "-", b.get("error_message", "").replace(" ", "_"))
except Exception:
    print("n/a n/a n/a n/a n/a failed")' "$1" <<< "$json")"
  secs[$1_ours]=$ours mem[$1_ours]=$kb secs[$1_peer]=$peer
  rows+=("$2|$ours|$peer|$(ratio "$1_ours" "$1_peer")|$low-$high|$kb|${error//_/ }")
}
split_row BM_DivideAgainstSplitAndCat "split of ${BF_SPLIT_MB:-1024} MiB into ZIP 100 MB pieces vs split -b"
split_row BM_JoinAgainstCat "Divide join of ${BF_SPLIT_MB:-1024} MiB vs cat && sync"

# The multi-core codecs against the single-core tools.
echo "multi-core codecs ..."
driver="$build/bench/bench_codec_driver"
bz_ours() { [[ $1 == prepare ]] && return; timed "$driver" bunzip2 "$archives/one.bin.bz2" 0; }
bz_peer() { [[ $1 == prepare ]] && return; timed bzip2 -dc "$archives/one.bin.bz2"; }
alternate bz_ours bz_peer
"$driver" bunzip2 "$archives/one.bin.bz2" 0 | cmp -s - "$work/big/one.bin" && bz_note="" || bz_note="ours DIFFERS "
row "bzip2 decode, all cores vs bzip2 -dc" bz_ours bz_peer "${bz_note}output $(stat -c %s "$work/big/one.bin") bytes"
gz_ours() { [[ $1 == prepare ]] && return; timed "$driver" gzip "$work/big/one.bin" 6 0; }
gz_peer() { [[ $1 == prepare ]] && return; timed gzip -6 -c "$work/big/one.bin"; }
alternate gz_ours gz_peer
"$driver" gzip "$work/big/one.bin" 6 0 > "$work/ours.gz"
gzip -6 -c "$work/big/one.bin" > "$work/peer.gz"
gzip -dc "$work/ours.gz" | cmp -s - "$work/big/one.bin" && gz_note="" || gz_note="ours DIFFERS "
row "Deflate level 6, all cores vs gzip -6" gz_ours gz_peer \
  "${gz_note}sizes: ours $(stat -c %s "$work/ours.gz"), gzip $(stat -c %s "$work/peer.gz") ($(awk \
  "BEGIN{printf \"%+.2f\", 100 * ($(stat -c %s "$work/ours.gz") / $(stat -c %s "$work/peer.gz") - 1)}") %)"
rm -f "$work/ours.gz" "$work/peer.gz"
source bench/bzip2_vs_peers.sh && bzip2_rows "$work/big/one.bin" "$archives/one.bin.bz2" "$archives/corpus.tar.bz2" "$corpus"

# ---------------------------------------------------------------------------

echo
echo "times in seconds, median of $runs runs in turns ($one_runs for the one-file ZIP, 5 for the split and the join);" \
  "ratio ours/peer; peak memory ours, KB; load now $(cut -d' ' -f1-3 /proc/loadavg)"
{
  echo "case|ours s|peer s|ratio|runs' ratios|ours peak KB|note"
  printf '%s\n' "${rows[@]}"
} | column -t -s '|'
echo
# bzip2 creation against lbzip2 and bzip2, CAB against cabextract and gcab, and
# RAR against bsdtar and unar: each its own table.
BF_BUILD_DIR="$build" BF_BENCH_RUNS="$runs" BF_BZ_DIR="$work/bzip2" bench/bzip2_create_vs_peers.sh || true
echo
BF_BUILD_DIR="$build" BF_CAB_RUNS="$runs" bench/cab_vs_peers.sh || true
echo
BF_BUILD_DIR="$build" BF_BENCH_RUNS="$runs" bench/rar_fixtures_vs_peers.sh || true
echo "whole run: $(( ($(date +%s) - started) / 60 )) min"
