#!/usr/bin/env bash
# Peak memory of TAR and TGZ extraction over archives of very many entries, ours
# against GNU tar and bsdtar, with the time of each, every command pinned to the same
# processors (taskset).
#
# Makes (once, with Python's tarfile) a TAR of BF_TAR_ENTRIES (2^20) empty files in
# 1,024 folders (each folder an entry of its own, as tar writes a tree) and its
# gzip-compressed copy, for each name length of BF_TAR_NAME_LENGTHS ("14 62": the
# files' whole names, folder and all; the longer ones are still ustar names, no long-
# name records); then extracts each with each tool into a fresh folder,
# BF_BENCH_RUNS (1) times in turns, and prints the time, the peak resident memory and
# whether every file came out. BrineFarrow runs as a user runs it with the archive
# dropped on it (headless, from a copy beside a private BrineFarrow.ini). Its bound is
# 64 MiB (65,536 KB) on any input: the lines "ours within 64 MiB" say whether it held.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (work folder, /tmp/bf_tar_many; the
# archives are kept between runs), BF_TAR_ENTRIES (1048576), BF_TAR_NAME_LENGTHS
# ("14 62"), BF_TAR_PEERS (1; 0 runs ours alone), BF_TAR_KINDS ("tar tgz"),
# BF_BENCH_RUNS (1), BF_BENCH_CPUS (0,1).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_tar_many}
entries=${BF_TAR_ENTRIES:-1048576}
runs=${BF_BENCH_RUNS:-1}
export BF_BENCH_CPUS=${BF_BENCH_CPUS:-0,1}
built="$build/bin/BrineFarrow"
[[ -x $built ]] || { echo "no program at $built: build BrineFarrow first"; exit 1; }
mkdir -p "$work"
source bench/common.sh
for tool in python3 gzip taskset /usr/bin/time; do
  have "$tool" || { echo "$tool is missing"; exit 1; }
done

program_copy "$work/program" "$work/out-ours" "$work/create"

count_files() { find "$1" -type f | wc -l; }
declare -A results=()
for length in ${BF_TAR_NAME_LENGTHS:-14 62}; do
  archive="$work/many-$entries-$length.tar"
  if [[ ! -f $archive ]]; then
    echo "making $archive ..."
    python3 - "$archive.part" "$entries" "$length" <<'PY'
import sys, tarfile
path, n, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pad = "n" * (length - len("d0000/f0000000"))
with tarfile.open(path, "w", format=tarfile.GNU_FORMAT) as t:
    for d in range(1024):
        info = tarfile.TarInfo(f"d{d:04d}")
        info.type, info.mode, info.mtime = tarfile.DIRTYPE, 0o755, 1600000000
        t.addfile(info)
    for i in range(n):
        info = tarfile.TarInfo(f"d{i % 1024:04d}/{pad}f{i:07d}")
        info.mode, info.mtime = 0o644, 1700000000
        t.addfile(info)
PY
    mv "$archive.part" "$archive"
  fi
  [[ -f $archive.gz && ! $archive.gz -ot $archive ]] || gzip -kf "$archive"
  echo "archives ($length-byte names): $(stat -c %s "$archive") bytes TAR, $(stat -c %s "$archive.gz") bytes TGZ, $entries files"

  for kind in ${BF_TAR_KINDS:-tar tgz}; do
    input=$archive
    [[ $kind == tgz ]] && input=$archive.gz
    # Each case extracts into a fresh folder of its own: "seconds peak-KB".
    case_ours() {
      [[ $1 == prepare ]] && { rm -rf "$work/out-ours"; mkdir -p "$work/out-ours"; return; }
      program_run "$work/program" "$input"
    }
    case_tar() {
      [[ $1 == prepare ]] && { rm -rf "$work/out-tar"; mkdir -p "$work/out-tar"; return; }
      timed tar -xf "$input" -C "$work/out-tar"
    }
    case_bsdtar() {
      [[ $1 == prepare ]] && { rm -rf "$work/out-bsdtar"; mkdir -p "$work/out-bsdtar"; return; }
      timed bsdtar -xf "$input" -C "$work/out-bsdtar"
    }
    cases=(case_ours)
    if [[ ${BF_TAR_PEERS:-1} == 1 ]]; then
      have tar && cases+=(case_tar)
      have bsdtar && cases+=(case_bsdtar)
    fi
    alternate "${cases[@]}"
    echo
    echo "$kind, $length-byte names: tool|seconds|peak KB|files out"
    for c in "${cases[@]}"; do
      name=${c#case_}
      echo "$kind/$length: $name|${secs[$c]}|${mem[$c]}|$(count_files "$work/out-$name")"
    done
    if [[ ${mem[case_ours]:-} =~ ^[0-9]+$ ]]; then
      (( mem[case_ours] <= 65536 )) && results[$kind/$length]=yes || results[$kind/$length]=NO
      echo "$kind, $length-byte names: ours within 64 MiB: ${results[$kind/$length]}"
    fi
    for c in "${cases[@]}"; do rm -rf "$work/out-${c#case_}"; done
  done
done
