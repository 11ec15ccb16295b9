#!/usr/bin/env bash
# The peak memory of the runs whose workers grow with the cores, on six cores
# (taskset), against the bound of 64 MiB:
#   LZX cabinet creation (LZX 21) of the mixed corpus;
#   TBZ extraction of the corpus packed by tar and lbzip2 -9;
# BF_BENCH_RUNS (3) runs each, the highest peak kept, the outputs checked. LZX creation
# on the inputs that fill the encoder and the cabinet's tables most, each window, is
# bench/lzx_cab_peak_memory.sh.
#
# The program runs as a user runs it with the item dropped on it, headless, from a copy
# beside a private BrineFarrow.ini (bench/common.sh).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300), BF_BENCH_DIR (the
# ZIP benchmark's work folder, /tmp/bf_zip_bench, whose corpus is shared),
# BF_MEM_BENCH_DIR (/tmp/bf_mem_bench), BF_BENCH_RUNS, BF_SIX_CPUS (0-5).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
built="$build/bin/BrineFarrow"
mb=${BF_BENCH_MB:-300}
corpus="${BF_BENCH_DIR:-/tmp/bf_zip_bench}/corpus"
work=${BF_MEM_BENCH_DIR:-/tmp/bf_mem_bench}
runs=${BF_BENCH_RUNS:-3}
bound_kb=$((64 * 1024))
[[ -x $built ]] || { echo "no program at $built: build BrineFarrow first"; exit 1; }
mkdir -p "$work" "$(dirname "$corpus")"
source bench/common.sh
for tool in lbzip2 taskset cabextract /usr/bin/time; do
  have "$tool" || { echo "$tool is missing (Debian packages: lbzip2, util-linux, cabextract, time)"; exit 1; }
done
ensure_corpus
export BF_BENCH_CPUS=${BF_SIX_CPUS:-0-5}

verdict() {  # peak-KB
  awk -v k="$1" -v b="$bound_kb" 'BEGIN{ printf "%.1f MiB (%s the bound of 64 MiB)", k / 1024, k < b ? "under" : "OVER" }'
}

# LZX creation of the corpus into $work/cab.
program_copy "$work/cprog" "$work/cab" "$work/cab" $'CompressType=3\r\n[CompressOption]\r\nCabKind=1\r\nLzxLevel=21\r\n'
cab() {
  if [[ $1 == prepare ]]; then rm -rf "$work/cab" && mkdir -p "$work/cab"; return; fi
  program_run "$work/cprog" "$corpus"
}
alternate cab
rm -rf "$work/check" && mkdir -p "$work/check"
cabextract -q -d "$work/check" "$work/cab/corpus.cab" >/dev/null 2>&1 || true
# A cabinet keeps no folders: the corpus's empty ones are not looked for.
inner=$(find "$work/check" -maxdepth 2 -type d -name corpus | head -1)
differs=$(diff -r -q "$corpus" "${inner:-$work/check/none}" 2>&1 |
  grep -v -c -e "^Only in $corpus/empty/folders: " -e "^Only in $corpus/empty: folders$" || true)
echo "LZX cabinet creation, processors $BF_BENCH_CPUS: ${secs[cab]} s, peak $(verdict "${mem[cab]}"), $([[ $differs == 0 ]] && echo ok || echo DIFFERS)"

# TBZ extraction into $work/tbz.
(cd "$(dirname "$corpus")" && tar -cf - corpus | lbzip2 -9 > "$work/corpus.tar.bz2")
program_copy "$work/xprog" "$work/tbz" "$work/tbz"
tbz() {
  if [[ $1 == prepare ]]; then rm -rf "$work/tbz" && mkdir -p "$work/tbz"; return; fi
  program_run "$work/xprog" "$work/corpus.tar.bz2"
}
alternate tbz
inner=$(find "$work/tbz" -maxdepth 2 -type d -name corpus | head -1)
echo "TBZ extraction, processors $BF_BENCH_CPUS: ${secs[tbz]} s, peak $(verdict "${mem[tbz]}"), $([[ -n $inner ]] && same_as_corpus "$inner" || echo "nothing extracted")"
rm -rf "$work/check" "$work/tbz" "$work/cab"
