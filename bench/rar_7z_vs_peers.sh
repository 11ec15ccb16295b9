#!/usr/bin/env bash
# RAR extraction, ours against bsdtar, and the 7z reader's listing overhead
# against 7zz alone.
#
# RAR: the RAR reader alone (bench_rar_extract, which times its extractions
# without its own start) and `bsdtar -xf` (timed whole) extract
#   - rar29_ppmd_lzss.rar, the largest fixture (241 MB of PPMd and LZSS data;
#     libarchive ends it with a CRC error in both, after decoding all of it),
#   - rar29_multi_lzss_blocks.rar (20 MB; the same ending),
#   - rar5_arm_filter.rar, RAR 5, extracted $BF_BENCH_REPEAT times in a row;
#   and the times, our peak memory and the ratio ours/bsdtar (below 1 is
#   faster) are printed.
# 7z: an archive of 10,000 small files made by 7zz; `7zz l` alone against the
#   reader's listing (7zz l run by argument vector and parsed, timed inside
#   the driver), median of 5.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (/tmp/bf_rar7z_bench),
# BF_BENCH_REPEAT (200).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_rar7z_bench}
repeat=${BF_BENCH_REPEAT:-200}
fixtures=/work/shared/fixtures/rar
[[ -d $fixtures ]] || fixtures=$(realpath tests/fixtures/rar)
rar_driver="$build/bench/bench_rar_extract"
list_driver="$build/bench/bench_7z_list"
for tool in bsdtar 7zz /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (libarchive-tools, 7zip, time)"; exit 1; }
done
[[ -x $rar_driver && -x $list_driver ]] || { echo "build bench_rar_extract and bench_7z_list first"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# "seconds peak-KB" of a command, its output and its exit code put aside.
timed() {
  /usr/bin/time -f "%e %M" -o "$work/time.log" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time.log"
}
# "seconds peak-KB" of a driver: the seconds it prints, the peak of the process.
driver_timed() {
  local seconds
  seconds=$(/usr/bin/time -f "%M" -o "$work/time.log" "$@" 2>/dev/null | tail -n 1) || true
  echo "$seconds $(tail -n 1 "$work/time.log")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

printf '%-32s %10s %10s %10s %10s %7s\n' "RAR archive" "ours s" "ours KB" "bsdtar s" "bsdtar KB" "ratio"
for name in rar29_ppmd_lzss.rar rar29_multi_lzss_blocks.rar; do
  [[ -f $fixtures/$name ]] || continue
  rm -rf "$work/ours" "$work/peer"; mkdir -p "$work/ours" "$work/peer"
  read -r os om <<< "$(driver_timed "$rar_driver" "$fixtures/$name" "$work/ours")"
  read -r ps pm <<< "$(timed bash -c "cd '$work/peer' && bsdtar -xf '$fixtures/$name'")"
  printf '%-32s %10s %10s %10s %10s %7s\n' "$name" "$os" "$om" "$ps" "$pm" "$(ratio "$os" "$ps")"
done
name=rar5_arm_filter.rar
if [[ -f $fixtures/$name ]]; then
  rm -rf "$work/ours" "$work/peer"; mkdir -p "$work/ours" "$work/peer"
  read -r os om <<< "$(driver_timed "$rar_driver" "$fixtures/$name" "$work/ours" "$repeat")"
  read -r ps pm <<< "$(timed bash -c "cd '$work/peer' && for i in \$(seq $repeat); do bsdtar -xf '$fixtures/$name'; done")"
  printf '%-32s %10s %10s %10s %10s %7s\n' "$name x$repeat" "$os" "$om" "$ps" "$pm" "$(ratio "$os" "$ps")"
fi

# 10,000 entries in 100 folders.
mkdir -p "$work/src"
for d in $(seq -w 0 99); do
  mkdir -p "$work/src/folder $d"
  for f in $(seq -w 0 99); do printf '%s %s\n' "$d" "$f" > "$work/src/folder $d/file $f.txt"; done
done
(cd "$work/src" && 7zz a -bd "$work/many.7z" . >/dev/null)
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Both in milliseconds' resolution (the runs take well under 0.1 s), taken in
# turns so that the machine's load falls on both alike; median of 9.
seconds_of() {  # command...: the wall time of one run
  local s e
  s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N)
  awk -v s="$s" -v e="$e" 'BEGIN{ printf "%.4f\n", (e - s) / 1e9 }'
}
rm -f "$work/alone.txt" "$work/ours.txt"
for i in 1 2 3 4 5 6 7 8 9; do
  seconds_of 7zz l -sccUTF-8 -- "$work/many.7z" >> "$work/alone.txt"
  "$list_driver" "$work/many.7z" | cut -d' ' -f2 >> "$work/ours.txt"
done
alone=$(median < "$work/alone.txt")
ours=$(median < "$work/ours.txt")
rm -f "$work/alone.txt" "$work/ours.txt"
entries=$("$list_driver" "$work/many.7z" | cut -d' ' -f1)
echo
printf '7z listing of %s entries: 7zz l alone %ss, our listing %ss, added %s%%\n' "$entries" "$alone" "$ours" \
  "$(awk -v a="$ours" -v b="$alone" 'BEGIN{ if (b > 0) printf "%.0f", (a - b) * 100 / b; else print "n/a" }')"
