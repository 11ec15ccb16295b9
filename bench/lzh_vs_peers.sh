#!/usr/bin/env bash
# LZH (-lh5-) creation and extraction, ours against the tools Debian has, in one run.
#
# Uses the corpus of the ZIP benchmark (bench/common.sh builds it when it is
# missing; one the ZIP benchmark left is used as it is), then
#   creation:   jlha (jLHA, the one Debian tool that writes -lh5-; lhasa and 7zz
#               only read LZH) and BrineFarrow, both at header level 2;
#   extraction: lhasa x, 7zz x and BrineFarrow, each on the archive jlha
#               made and on the one we made;
# checks that every output holds the corpus, and prints the times, the peak
# memory, the archive sizes and the ratios ours/peer (below 1 is faster or
# smaller).
#
# BrineFarrow is run as a user runs it with items dropped on it:
#   BrineFarrow <folder>   and   BrineFarrow <archive>
# headless, from a copy beside a private BrineFarrow.ini that makes LZH archives
# (lh5, header level 2) into one scratch folder and extracts into another
# (everything else at its default, so the media files are stored as the
# non-compress list says).
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300),
# BF_BENCH_DIR (the ZIP benchmark's work folder, /tmp/bf_zip_bench, where the
# corpus lives), BF_LZH_BENCH_DIR (this benchmark's work folder, /tmp/bf_lzh_bench).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
zipwork=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
work=${BF_LZH_BENCH_DIR:-/tmp/bf_lzh_bench}
built="$build/bin/BrineFarrow"
corpus="$zipwork/corpus"

mkdir -p "$work" "$zipwork"

# ---------------------------------------------------------------------------
# Corpus (the ZIP benchmark's) and timing

source bench/common.sh
ensure_corpus

# A copy of the program beside its own INI: LZH archives (lh5, level 2 headers)
# into $work/create, extraction into $work/xo-out, no folder opened afterwards.
setup_program() {
  program_copy "$work/program" "$work/xo-out" "$work/create" \
    $'CompressType=2\r\n[CompressOption]\r\nLzhLevel=2\r\nLzhHeader=2\r\n'
}

# Runs the program on one dropped item, headless; "seconds peak-KB", or FAILED
# when it does not end with 0.
run_program() { program_run "$work/program" "$1"; }

program_works() { [[ -x $built ]]; }

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# ---------------------------------------------------------------------------
# Creation

echo
echo "== creation (lh5, header level 2) =="
rm -rf "$work/create"
mkdir -p "$work/create"
if have jlha; then
  record jlha "$(cd "$zipwork" && timed jlha c2q "$work/create/peer.lzh" corpus)" "-"
  echo "jlha c2:         ${secs[jlha]} s, ${mem[jlha]} KB, $(size_of "$work/create/peer.lzh") bytes"
else
  echo "jlha: not installed (jlha-utils); no peer-made lh5 archive to compare sizes with"
fi
if program_works; then
  setup_program
  record ours_c "$(run_program "$corpus")" "-"
  if [[ -f $work/create/corpus.lzh ]]; then
    mv "$work/create/corpus.lzh" "$work/create/ours.lzh"
    echo "BrineFarrow:     ${secs[ours_c]} s, ${mem[ours_c]} KB, $(size_of "$work/create/ours.lzh") bytes"
  else
    echo "BrineFarrow: made no archive (${secs[ours_c]})"
    unset "secs[ours_c]"
  fi
fi

# ---------------------------------------------------------------------------
# Extraction: each archive by each tool

echo
echo "== extraction =="
# The folder the archive's one top folder "corpus" landed in, below $1.
inner_of() { [[ -d $1/corpus ]] && echo "$1/corpus" || find "$1" -mindepth 2 -maxdepth 2 -type d -name corpus | head -1; }

for which in peer ours; do
  archive="$work/create/$which.lzh"
  [[ -f $archive ]] || continue
  for tool in lhasa 7zz; do
    have "$tool" || continue
    out="$work/x-$tool"
    rm -rf "$out" && mkdir -p "$out"
    case $tool in
      lhasa) t=$(cd "$out" && timed lhasa xq "$archive") ;;
      7zz) t=$(timed 7zz x -y -o"$out" "$archive") ;;
    esac
    record "${tool}_$which" "$t" "$(same_as_corpus "$(inner_of "$out")")"
    echo "$tool x on $which.lzh: ${secs[${tool}_$which]} s, ${mem[${tool}_$which]} KB, ${check[${tool}_$which]}"
    rm -rf "$out"
  done
  if program_works; then
    setup_program
    rm -rf "$work/xo" "$work/xo-out" && mkdir -p "$work/xo"
    cp "$archive" "$work/xo/bench.lzh"
    record "ours_$which" "$(run_program "$work/xo/bench.lzh")" "-"
    check[ours_$which]=$(same_as_corpus "$(inner_of "$work/xo-out")")
    echo "BrineFarrow on $which.lzh: ${secs[ours_$which]} s, ${mem[ours_$which]} KB, ${check[ours_$which]}"
    rm -rf "$work/xo-out"
  fi
done

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer =="
for which in peer ours; do
  for tool in lhasa 7zz; do
    [[ -n ${secs[${tool}_$which]:-} ]] && echo "extraction of $which.lzh vs $tool x: $(ratio "ours_$which" "${tool}_$which")"
  done
done
[[ -n ${secs[jlha]:-} ]] && echo "creation time vs jlha: $(ratio ours_c jlha)"
if [[ -f $work/create/peer.lzh && -f $work/create/ours.lzh ]]; then
  awk -v o="$(size_of "$work/create/ours.lzh")" -v p="$(size_of "$work/create/peer.lzh")" \
    'BEGIN{printf "archive size vs jlha: %.4f (%+.2f %%)\n", o / p, (o / p - 1) * 100}'
fi
