#!/usr/bin/env bash
# TGZ and TBZ where the cost per file or the cores count, ours against GNU tar with
# pigz and lbzip2, every command pinned to the same processors (taskset):
#   TAR extraction of BF_SMALL_COUNT (14000) small files on two cores:
#       tar -xf of the archive tar made;
#   TGZ extraction of the same files on two cores:
#       tar -xzf, and pigz -dc | tar -x, of the archive tar made;
#   TGZ creation of the same files on two cores, level 6 and 9:
#       tar -I 'pigz -6' and tar -I 'pigz -9';
#   TBZ creation of a text tree of BF_TEXT_MB (50) MB on six cores and on two:
#       tar -I lbzip2;
# in turns (BF_BENCH_RUNS, 5), the median time and the highest peak kept, each output
# checked; then the system calls per file of one extraction each (strace -c -f), ours
# against tar's. Ratios ours/peer below 1 are faster.
#
# BrineFarrow runs as a user runs it with the folder or the archive dropped on it,
# headless, from a copy beside a private BrineFarrow.ini (bench/common.sh).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (/tmp/bf_tar_small_bench),
# BF_BENCH_RUNS, BF_TWO_CPUS (0,1), BF_SIX_CPUS (0-5), BF_EXTRACT_ONLY (0; 1 ends
# after the extractions).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
built="$build/bin/BrineFarrow"
work=${BF_BENCH_DIR:-/tmp/bf_tar_small_bench}
runs=${BF_BENCH_RUNS:-5}
count=${BF_SMALL_COUNT:-14000}
text_mb=${BF_TEXT_MB:-50}
two=${BF_TWO_CPUS:-0,1}
six=${BF_SIX_CPUS:-0-5}
mb=1 corpus="$work/unused"
[[ -x $built ]] || { echo "no program at $built: build BrineFarrow first"; exit 1; }
mkdir -p "$work"
source bench/common.sh
for tool in tar pigz lbzip2 taskset /usr/bin/time; do
  have "$tool" || { echo "$tool is missing (Debian packages: tar, pigz, lbzip2, util-linux, time)"; exit 1; }
done

small="$work/small"
[[ -d $small && $(find "$small" -type f | wc -l) == "$count" ]] || make_corpus small "$count" "$small"
# Text in files of 0.2 to 4 MB, as the mixed corpus's text part is made.
text="$work/text"
if [[ ! -d $text ]]; then
  python3 - "$text" "$text_mb" <<'EOF'
import os, random, sys
root, mb = sys.argv[1], int(sys.argv[2])
rnd = random.Random(20261217)
words = ("archive folder entry deflate header central directory local offset size crc "
         "window progress settings option compress extract name path file data block").split()
done, i = 0, 0
while done < mb * 1024 * 1024:
    n = rnd.randint(200_000, 4_000_000)
    out, size = [], 0
    while size < n:
        line = f"{size:010d} " + " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14))) + "\n"
        out.append(line)
        size += len(line)
    path = os.path.join(root, f"part{i // 10:02d}", f"log{i:04d}.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(out).encode()[:n])
    done += n
    i += 1
EOF
fi
echo "small: $(find "$small" -type f | wc -l) files, $(du -sh --apparent-size "$small" | cut -f1)"
echo "text: $(find "$text" -type f | wc -l) files, $(du -sh --apparent-size "$text" | cut -f1)"

same() { diff -r -q "$1" "$2" >/dev/null 2>&1 && echo ok || echo DIFFERS; }
# The folder below $1 named $2, wherever the run put it (with or without its own folder).
inner() { find "$1" -maxdepth 2 -type d -name "$2" | head -1; }

report() {  # title ours peer
  echo "  $1: ours ${secs[$2]} s ${mem[$2]} KB, peer ${secs[$3]} s ${mem[$3]} KB, ratio $(ratio "$2" "$3") (runs $(spread "$2" "$3"))"
}

# The system calls per file of one extraction of the archive by tar and by ours (strace
# -c -f over every process), all of them and the looks (stat and its kin) alone.
calls_per_file() {  # archive tar-option
  have strace || return 0
  calls() {  # output command...: the system calls of every process
    strace -f -c -o "$1" "${@:2}" >/dev/null 2>&1 || true
    awk '$NF == "total" {print $4}' "$1"
  }
  stats() { awk '$NF ~ /^(newfstatat|statx|lstat|stat|fstat|access|faccessat|faccessat2)$/ {n += $4} END {print n + 0}' "$1"; }
  rm -rf "$work/xpeer" && mkdir -p "$work/xpeer"
  local peer_calls our_calls
  peer_calls=$(calls "$work/tar.strace" tar "$2" "$1" -C "$work/xpeer")
  rm -rf "$work/xours" && mkdir -p "$work/xours"
  our_calls=$(HOME="$work/xprog.home" XDG_CONFIG_HOME="$work/xprog.home/.config" BF_HEADLESS=1 \
    calls "$work/ours.strace" "$work/xprog/BrineFarrow" "$1")
  awk -v p="$peer_calls" -v o="$our_calls" -v ps="$(stats "$work/tar.strace")" -v os="$(stats "$work/ours.strace")" \
    -v n="$count" -v t="tar $2" 'BEGIN{ printf "  system calls per file: %s %.1f (looks %.2f), ours %.1f (looks %.2f)\n", t, p / n, ps / n, o / n, os / n }'
}

# ---------------------------------------------------------------------------
# TAR extraction on two cores

echo
echo "== TAR extraction of $count small files, on processors $two =="
(cd "$work" && tar -cf small.tar small)
program_copy "$work/xprog" "$work/xours" "$work/xours"
export BF_BENCH_CPUS=$two
tarxplain() {
  if [[ $1 == prepare ]]; then rm -rf "$work/xpeer" && mkdir -p "$work/xpeer"; return; fi
  timed tar -xf "$work/small.tar" -C "$work/xpeer"
}
oursxplain() {
  if [[ $1 == prepare ]]; then rm -rf "$work/xours" && mkdir -p "$work/xours"; return; fi
  program_run "$work/xprog" "$work/small.tar"
}
alternate tarxplain oursxplain
echo "  output: tar $(same "$small" "$work/xpeer/small"), ours $(same "$small" "$(inner "$work/xours" small)")"
report "vs tar -xf" oursxplain tarxplain
calls_per_file "$work/small.tar" -xf
rm -rf "$work/xpeer" "$work/xours"

# ---------------------------------------------------------------------------
# TGZ extraction on two cores

echo
echo "== TGZ extraction of $count small files, on processors $two =="
(cd "$work" && tar -czf small.tar.gz small)
tarx() {
  if [[ $1 == prepare ]]; then rm -rf "$work/xpeer" && mkdir -p "$work/xpeer"; return; fi
  timed tar -xzf "$work/small.tar.gz" -C "$work/xpeer"
}
pigzx() {
  if [[ $1 == prepare ]]; then rm -rf "$work/xpeer" && mkdir -p "$work/xpeer"; return; fi
  timed bash -c "pigz -dc '$work/small.tar.gz' | tar -x -C '$work/xpeer'"
}
oursx() {
  if [[ $1 == prepare ]]; then rm -rf "$work/xours" && mkdir -p "$work/xours"; return; fi
  program_run "$work/xprog" "$work/small.tar.gz"
}
alternate tarx pigzx oursx
echo "  output: tar $(same "$small" "$work/xpeer/small"), ours $(same "$small" "$(inner "$work/xours" small)")"
report "vs tar -xzf" oursx tarx
report "vs pigz -dc | tar -x" oursx pigzx
calls_per_file "$work/small.tar.gz" -xzf
rm -rf "$work/xpeer" "$work/xours"

[[ ${BF_EXTRACT_ONLY:-0} == 1 ]] && exit 0

# ---------------------------------------------------------------------------
# TGZ creation on two cores

# One creation case: the program's copy (made by the caller in $work/cprog, writing
# into $work/cours) and `tar -I <compressor>` on the folder, in turns; both archives
# are checked against the folder.
creation() {  # title folder extension compressor
  local title=$1 folder=$2 ext=$3 compressor=$4 made
  peerc() {
    if [[ $1 == prepare ]]; then rm -f "$work/peer.$ext"; return; fi
    (cd "$(dirname "$folder")" && timed tar -I "$compressor" -cf "$work/peer.$ext" "$(basename "$folder")")
  }
  oursc() {
    if [[ $1 == prepare ]]; then rm -rf "$work/cours" && mkdir -p "$work/cours"; return; fi
    program_run "$work/cprog" "$folder"
  }
  alternate peerc oursc
  made=$(find "$work/cours" -name "*.$ext" | head -1)
  rm -rf "$work/check" && mkdir -p "$work/check"
  [[ -n $made ]] && tar -xf "$made" -C "$work/check" 2>/dev/null || true
  echo "  $title: ours $(stat -c %s "${made:-/dev/null}") bytes ($(same "$folder" "$work/check/$(basename "$folder")")), peer $(stat -c %s "$work/peer.$ext") bytes"
  report "$title vs tar -I '$compressor'" oursc peerc
  rm -rf "$work/check" "$work/cours" "$work/peer.$ext"
}

echo
echo "== TGZ creation of $count small files, on processors $two =="
for level in 6 9; do
  program_copy "$work/cprog" "$work/cours" "$work/cours" $'CompressType=4\r\n[CompressOption]\r\nGZipLevel='"$level"$'\r\n'
  creation "level $level" "$small" tar.gz "pigz -$level"
done

# ---------------------------------------------------------------------------
# TBZ creation on six cores and two

echo
echo "== TBZ creation of $text_mb MB of text =="
program_copy "$work/cprog" "$work/cours" "$work/cours" $'CompressType=5\r\n[CompressOption]\r\nBZip2Block=9\r\n'
for cpus in "$six" "$two"; do
  export BF_BENCH_CPUS=$cpus
  creation "processors $cpus" "$text" tar.bz2 lbzip2
done
