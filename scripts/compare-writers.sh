#!/usr/bin/env bash
# Makes archives of one fixed tree (fixed times, nested folders, an empty file,
# an empty folder, a large compressible file, a name in code page 932) with two
# builds of the program, by dropping the tree's folder on each as Explorer would,
# and compares the archives byte for byte. A gzip stream's MTIME field (bytes 4-7,
# the time the archive was finished) is left out of the comparison. A case's option
# lines are given joined by ';'.
#
# Given the two builds' compress test programs as well, it also has each write
# its samples (tests/compress/WriterSamples.cpp: every run of every writer, the
# per-file GZ and BZ2 runs among them) and compares those.
#
#   scripts/compare-writers.sh BASELINE_PROGRAM NEW_PROGRAM [BASELINE_TEST_COMPRESS NEW_TEST_COMPRESS]
set -euo pipefail
base=$1 new=$2
base_tests=${3:-} new_tests=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tree() {
  local t=$1/tree
  mkdir -p "$t/sub/deeper" "$t/empty folder" "$t/日本語フォルダ"
  printf 'hello\n' >"$t/a.txt"
  : >"$t/empty.txt"
  printf 'nested\n' >"$t/sub/b.txt"
  printf 'deeper\n' >"$t/sub/deeper/c.dat"
  printf 'kanji\n' >"$t/日本語フォルダ/表ソ能.txt"
  printf 'mixed\n' >"$t/sub/名前.bin"
  # About 3 MB of compressible text, the same every time.
  for i in $(seq 1 60000); do printf 'line %06d of the large compressible file\n' "$i"; done >"$t/sub/big.log"
  head -c 70000 /dev/zero >"$t/zeros.bin"
  find "$t" -depth -exec touch -h -d '2021-03-04 05:06:08' {} +
}

# One program copy in a folder of its own, with its INI beside it.
setup_program() {
  local dir=$1 program=$2
  mkdir -p "$dir"
  cp "$program" "$dir/BrineFarrow"
}

run_case() {
  local dir=$1 type=$2 extra=$3 out=$4
  cat >"$dir/BrineFarrow.ini" <<INI
[DragAndDrop]
Mode=1
AfterOpen=0
AfterOpenCompress=0
SamePathCompress=1
CompressType=$type
[CompressOption]
${extra//;/$'\n'}
INI
  rm -rf "$dir/src" && mkdir -p "$dir/src" && cp -a "$work/proto/tree" "$dir/src/tree"
  (cd "$dir" && BF_HEADLESS=1 timeout 120 ./BrineFarrow "$dir/src/tree" >/dev/null 2>&1) || {
    echo "program failed in $dir for $out" >&2
    return 1
  }
  local made
  made=$(find "$dir/src" -maxdepth 1 -type f | head -1)
  [ -n "$made" ] || { echo "no archive made for $out" >&2; return 1; }
  mv "$made" "$dir/$out"
}

# The file with a gzip MTIME (bytes 4-7) cleared.
without_mtime() { python3 -c 'import sys; b=bytearray(open(sys.argv[1],"rb").read()); b[4:8]=b"\0\0\0\0"; sys.stdout.buffer.write(b)' "$1"; }

mkdir -p "$work/proto"
make_tree "$work/proto"
setup_program "$work/base" "$base"
setup_program "$work/new" "$new"

cases=(
  "1|ZipLevel=9|zip9.zip"
  "1|ZipLevel=6|zip6.zip"
  "1|ZipLevel=1|zip1.zip"
  "1|ZipLevel=0|zip0.zip"
  "2|LzhHeader=2|lzh2.lzh"
  "2|LzhHeader=1|lzh1.lzh"
  "2|LzhHeader=0|lzh0.lzh"
  "2|LzhLevel=1|lzhstore.lzh"
  "6||plain.tar"
  "4|GZipLevel=9|tgz9.tar.gz"
  "4|GZipLevel=1|tgz1.tar.gz"
  "5|BZip2Block=9|tbz9.tar.bz2"
  "5|BZip2Block=1|tbz1.tar.bz2"
  "3|CabKind=1;LzxLevel=21|lzx21.cab"
  "3|CabKind=1;LzxLevel=15|lzx15.cab"
  "3|CabKind=2|mszip.cab"
  "3|CabKind=0|cabstore.cab"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r type extra out <<<"$c"
  run_case "$work/base" "$type" "$extra" "$out"
  run_case "$work/new" "$type" "$extra" "$out"
  a=$work/base/$out b=$work/new/$out
  case $out in
    *.gz) cmp -s <(without_mtime "$a") <(without_mtime "$b") ;;
    *) cmp -s "$a" "$b" ;;
  esac && echo "same      $out ($(stat -c %s "$a") bytes)" || { echo "DIFFERENT $out"; failed=1; }
done

if [ -n "$base_tests" ]; then
  for side in base new; do
    program=$base_tests
    [ $side = new ] && program=$new_tests
    mkdir -p "$work/samples-$side"
    BF_WRITER_SAMPLES="$work/samples-$side" "$program" --gtest_also_run_disabled_tests \
      --gtest_filter='WriterSamples.*' >"$work/samples-$side.log" 2>&1 || {
      echo "samples failed with $program" >&2
      tail -20 "$work/samples-$side.log" >&2
      exit 1
    }
  done
  count=0
  while IFS= read -r -d '' a; do
    rel=${a#"$work/samples-base/"}
    b=$work/samples-new/$rel
    count=$((count + 1))
    if [ ! -f "$b" ]; then echo "MISSING   $rel"; failed=1; continue; fi
    case $rel in
      *.gz) cmp -s <(without_mtime "$a") <(without_mtime "$b") ;;
      *) cmp -s "$a" "$b" ;;
    esac || { echo "DIFFERENT $rel"; failed=1; }
  done < <(find "$work/samples-base" -type f -print0)
  extra=$(comm -13 <(cd "$work/samples-base" && find . -type f | sort) <(cd "$work/samples-new" && find . -type f | sort))
  [ -z "$extra" ] || { echo "EXTRA     $extra"; failed=1; }
  echo "samples: $count files compared"
fi
exit $failed
