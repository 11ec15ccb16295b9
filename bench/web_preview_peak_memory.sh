#!/usr/bin/env bash
# Local pages of 8 MB shown in the web view as the preview pane shows them:
# the seconds the window's thread spends on one and the process's peak
# memory, against the program's bound of 64 MiB (the pages name no pictures).
# Four shapes: a long table, paragraphs of prose, Japanese paragraphs (no
# blanks between words) and the worst case of a word per two bytes.
#
# Environment: BF_BUILD_DIR (build), BF_BENCH_DIR (work folder,
# /tmp/bf_web_preview_bench; the pages are kept between runs).
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath "${BF_BUILD_DIR:-build}")
work=${BF_BENCH_DIR:-/tmp/bf_web_preview_bench}
driver="$build/bench/bench_web_preview"
[ -x "$driver" ] || { echo "missing: $driver (cmake --build $build --target bench_web_preview)" >&2; exit 1; }
mkdir -p "$work"

size=$((8 * 1024 * 1024))
make_page() {  # name, then the awk program that prints the body's lines
  local page="$work/$1.html"
  if [ ! -f "$page" ]; then
    { echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>long</title></head><body>'
      LC_ALL=C awk -v size="$size" "$2"
      echo '</body></html>'; } >"$page"
  fi
  echo "$page"
}
table=$(make_page table 'BEGIN { print "<table border=1>"; n = 0; for (i = 0; n < size; i++) { s = "<tr><td>" i "</td><td>row " i " of the table</td><td class=\"x\">" i * 7 "</td></tr>"; print s; n += length(s) + 1 } print "</table>" }')
prose=$(make_page prose 'BEGIN { n = 0; for (i = 0; n < size; i++) { s = "<p>Paragraph " i ": the quick brown fox jumps over the lazy dog, and then runs on through the field until evening comes.</p>"; print s; n += length(s) + 1 } }')
japanese=$(make_page japanese 'BEGIN { s = ""; for (i = 0; i < 60; i++) s = s "日本語の文章は語の間に空白を置かずに書かれる。"; n = 0; while (n < size) { print "<p>" s "</p>"; n += length(s) + 8 } }')
words=$(make_page words 'BEGIN { s = ""; for (i = 0; i < 512; i++) s = s "a "; for (n = 0; n < size; n += 1025) print s }')

printf '%-8s %10s  %s\n' page bytes "time and peak memory (bound 64 MiB)"
for page in "$table" "$prose" "$japanese" "$words"; do
  printf '%-8s %10d  %s\n' "$(basename "$page" .html)" "$(stat -c %s "$page")" "$("$driver" "$page")"
done
