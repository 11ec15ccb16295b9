#!/usr/bin/env bash
# ZIP extraction and creation, ours against the usual tools, in one run.
#
# Builds a corpus of mixed files (text, program files, incompressible data with
# the extensions of media, many small files, empty files and folders), then times
#   extraction: unzip, 7zz x, bsdtar -x and BrineFarrow on the same archive;
#   creation:   zip -r -6 and BrineFarrow (at level 6, and at the default 9),
# checks that every output holds the corpus, and prints the times, the peak
# memory and the ratios ours/peer (below 1 is faster).
#
# BrineFarrow is run as a user runs it with items dropped on it:
#   BrineFarrow <archive>   and   BrineFarrow <folder>
# headless, from a copy beside a private BrineFarrow.ini that sends the
# extracted and created output to scratch folders (everything else at its
# default); creation is also timed with the ZIP level at 6, for a size
# comparable with zip -6.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_MB (corpus size, 300),
# BF_BENCH_DIR (work folder, /tmp/bf_zip_bench; the corpus is kept between runs).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
mb=${BF_BENCH_MB:-300}
work=${BF_BENCH_DIR:-/tmp/bf_zip_bench}
built="$build/bin/BrineFarrow"
corpus="$work/corpus"

mkdir -p "$work"

# ---------------------------------------------------------------------------
# Corpus and timing

source bench/common.sh
ensure_corpus

# A copy of the program beside its own INI: extraction into $work/xo-out,
# creation into $work/create, no folder opened afterwards; more lines may follow.
setup_program() { program_copy "$work/program" "$work/xo-out" "$work/create" "${1:-}"; }

# Runs the program on one dropped item, headless; "seconds peak-KB", or FAILED
# when it does not end with 0.
run_program() { program_run "$work/program" "$1"; }

program_works() { [[ -x $built ]]; }

# ---------------------------------------------------------------------------
# Creation

echo
echo "== creation =="
rm -rf "$work/create"
mkdir -p "$work/create"
if have zip; then
  record zip "$(cd "$work" && timed zip -r -6 -q "$work/create/peer.zip" corpus)" "-"
  echo "zip -r -6:            ${secs[zip]} s, ${mem[zip]} KB, $(stat -c %s "$work/create/peer.zip") bytes"
fi

# Ours: the folder dropped on the program, at the default level (9) and at 6.
if program_works; then
  for level in default 6; do
    extra=""
    [[ $level == 6 ]] && extra=$'[CompressOption]\r\nZipLevel=6\r\n'
    setup_program "$extra"
    rm -f "$work/create/corpus.zip"
    record "ours_$level" "$(run_program "$corpus")" "-"
    if [[ -f $work/create/corpus.zip ]]; then
      mv "$work/create/corpus.zip" "$work/create/ours_$level.zip"
      echo "BrineFarrow (level $level): ${secs[ours_$level]} s, ${mem[ours_$level]} KB, $(stat -c %s "$work/create/ours_$level.zip") bytes"
    else
      echo "BrineFarrow (level $level): made no archive (${secs[ours_$level]})"
      unset "secs[ours_$level]"
    fi
  done
fi
# Our archives hold the corpus, as unzip sees them.
for f in "$work/create"/ours*.zip; do
  [[ -f $f ]] || continue
  rm -rf "$work/check" && mkdir -p "$work/check"
  unzip -q "$f" -d "$work/check" >/dev/null 2>&1 || true
  inner="$work/check/corpus"
  [[ -d $inner ]] || inner=$(find "$work/check" -mindepth 1 -maxdepth 1 -type d | head -1)
  echo "$(basename "$f") extracted by unzip: $(same_as_corpus "$inner")"
done

# ---------------------------------------------------------------------------
# Extraction, all from the archive zip made

echo
echo "== extraction =="
archive="$work/create/peer.zip"
[[ -f $archive ]] || archive=$(ls "$work/create"/ours*.zip 2>/dev/null | head -1)
for tool in unzip 7zz bsdtar; do
  have "$tool" || continue
  out="$work/x-$tool"
  rm -rf "$out" && mkdir -p "$out"
  case $tool in
    unzip) t=$(timed unzip -q "$archive" -d "$out") ;;
    7zz) t=$(timed 7zz x -y -o"$out" "$archive") ;;
    bsdtar) t=$(timed bsdtar -xf "$archive" -C "$out") ;;
  esac
  record "$tool" "$t" "$(same_as_corpus "$out/corpus")"
  echo "$tool: ${secs[$tool]} s, ${mem[$tool]} KB, ${check[$tool]}"
  rm -rf "$out"
done
if program_works; then
  setup_program
  rm -rf "$work/xo" "$work/xo-out" && mkdir -p "$work/xo"
  cp "$archive" "$work/xo/bench.zip"
  record ours_x "$(run_program "$work/xo/bench.zip")" "-"
  # The archive's one top folder is extracted as it is (no folder named after the archive).
  inner="$work/xo-out/corpus"
  [[ -d $inner ]] || inner="$work/xo-out/bench/corpus"
  check[ours_x]=$(same_as_corpus "$inner")
  echo "BrineFarrow: ${secs[ours_x]} s, ${mem[ours_x]} KB, ${check[ours_x]}"
  rm -rf "$work/xo-out"
fi
[[ ${secs[ours_x]:-} =~ ^[0-9.]+$ ]] || echo "BrineFarrow: extraction failed"

# ---------------------------------------------------------------------------
# Ratios

echo
echo "== ratios, ours / peer (time) =="
for peer in unzip 7zz bsdtar; do
  [[ -n ${secs[$peer]:-} ]] && echo "extraction vs $peer: $(ratio ours_x "$peer")"
done
echo "creation at the default level (9) vs zip -6: $(ratio ours_default zip)"
echo "creation at level 6 vs zip -6: $(ratio ours_6 zip)"
