#!/usr/bin/env bash
# Peak memory of ZIP extraction over an archive of very many entries, ours against
# unzip and 7zz, with the time of each.
#
# Makes (once, with Python's zipfile) an archive of BF_ZIP_ENTRIES (2^20) entries,
# whose central directory alone is about 70 MB, laid out as BF_ZIP_LAYOUT says:
# "files" (empty stored files in 1,024 folders), "folders" (half the entries folder
# entries with a time, each holding one empty file of the other half) or "own"
# (each empty file in a folder of its own that no entry names); then extracts it with each tool into a fresh folder, BF_BENCH_RUNS (1) times in
# turns, and prints the time, the peak resident memory and whether every file came
# out. BrineFarrow runs as a user runs it with the archive dropped on it
# (headless, from a copy beside a private BrineFarrow.ini). Its bound is 64 MiB
# (65,536 KB) on any input: the line "ours within 64 MiB" says whether it held.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (work folder,
# /tmp/bf_zip_many; the archive is kept between runs), BF_ZIP_ENTRIES (1048576),
# BF_ZIP_LAYOUT (files), BF_ZIP_PEERS (1; 0 runs ours alone), BF_BENCH_RUNS (1).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_zip_many}
entries=${BF_ZIP_ENTRIES:-1048576}
layout=${BF_ZIP_LAYOUT:-files}
[[ $layout =~ ^(files|folders|own)$ ]] || { echo "BF_ZIP_LAYOUT: files, folders or own" >&2; exit 2; }
runs=${BF_BENCH_RUNS:-1}
built="$build/bin/BrineFarrow"
mkdir -p "$work"
source bench/common.sh

archive="$work/many-$entries.zip"
[[ $layout == files ]] || archive="$work/many-$layout-$entries.zip"
if [[ ! -f $archive ]]; then
  echo "making $archive ..."
  python3 - "$archive.part" "$entries" "$layout" <<'EOF'
import sys, zipfile
path, n, layout = sys.argv[1], int(sys.argv[2]), sys.argv[3]
when = (2026, 12, 17, 0, 0, 0)
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED, allowZip64=True) as z:
    if layout == "files":
        for i in range(n):
            z.writestr(zipfile.ZipInfo(f"d{i % 1024:04d}/f{i:07d}", when), b"")
    elif layout == "folders":
        for i in range(n // 2):
            z.writestr(zipfile.ZipInfo(f"d{i:07d}/", (2020, 1, 2, 3, 4, 6)), b"")
            z.writestr(zipfile.ZipInfo(f"d{i:07d}/f", when), b"")
    else:
        for i in range(n):
            z.writestr(zipfile.ZipInfo(f"d{i:07d}/f", when), b"")
EOF
  mv "$archive.part" "$archive"
fi
echo "archive: $(stat -c %s "$archive") bytes, $entries entries ($layout)"

program_copy "$work/program" "$work/out-ours" "$work/create"

# Each case extracts into a fresh folder of its own: "seconds peak-KB".
count_files() { find "$1" -type f | wc -l; }
case_ours() {
  [[ $1 == prepare ]] && { rm -rf "$work/out-ours"; mkdir -p "$work/out-ours"; return; }
  program_run "$work/program" "$archive"
}
case_unzip() {
  [[ $1 == prepare ]] && { rm -rf "$work/out-unzip"; mkdir -p "$work/out-unzip"; return; }
  timed unzip -q "$archive" -d "$work/out-unzip"
}
case_7zz() {
  [[ $1 == prepare ]] && { rm -rf "$work/out-7zz"; mkdir -p "$work/out-7zz"; return; }
  timed 7zz x -y -o"$work/out-7zz" "$archive"
}

cases=(case_ours)
if [[ ${BF_ZIP_PEERS:-1} == 1 ]]; then
  have unzip && cases+=(case_unzip)
  have 7zz && cases+=(case_7zz)
fi
alternate "${cases[@]}"

echo
echo "tool|seconds|peak KB|files out"
for c in "${cases[@]}"; do
  name=${c#case_}
  echo "$name|${secs[$c]}|${mem[$c]}|$(count_files "$work/out-$name")"
done
if [[ ${mem[case_ours]:-} =~ ^[0-9]+$ ]]; then
  (( mem[case_ours] <= 65536 )) && echo "ours within 64 MiB: yes" || echo "ours within 64 MiB: NO"
fi
for c in "${cases[@]}"; do rm -rf "$work/out-${c#case_}"; done
