#!/usr/bin/env bash
# Local pages of 8 MB shown in the web view as the preview pane shows them:
# the seconds the window's thread spends on one and the process's peak
# memory, against the program's bound of 64 MiB (the pages name no pictures).
# Four shapes: a long table, paragraphs of prose, Japanese paragraphs (no
# blanks between words) and the worst case of a word per two bytes.
# Then hostile pages of a few kilobytes, against 128 MiB and 5 s each: cells
# spanning 65534 columns, cells spanning every row below, a long row over
# many short ones, 12,000 nested elements of several kinds, 4,000 nested
# tables, nested floats and inline blocks, and formatting elements the parser
# copies for every paragraph after them.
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

# Hostile pages: name, then the awk program that prints the body.
make_hostile() {
  local page="$work/hostile-$1.html"
  { echo '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
    LC_ALL=C awk "$2"
    echo '</body></html>'; } >"$page"
  echo "$page"
}
hostile=(
  "$(make_hostile colspan200 'BEGIN { printf "<table><tr>"; for (i = 0; i < 200; i++) printf "<td colspan=65534>x</td>"; print "</tr></table>" }')"
  "$(make_hostile colspan2000 'BEGIN { printf "<table><tr>"; for (i = 0; i < 2000; i++) printf "<td colspan=65534>x</td>"; print "</tr></table>" }')"
  "$(make_hostile rowspans 'BEGIN { printf "<table>"; for (i = 0; i < 5000; i++) printf "<tr><td colspan=1000 rowspan=65534>x</td></tr>"; print "</table>" }')"
  "$(make_hostile ragged 'BEGIN { printf "<table><tr>"; for (i = 0; i < 5000; i++) printf "<td>x"; printf "</tr>"; for (i = 0; i < 5000; i++) printf "<tr><td>y</td></tr>"; print "</table>" }')"
  "$(make_hostile inline 'BEGIN { split("span b i font a", t, " "); for (i = 0; i < 12000; i++) printf "<%s>x", t[i % 5 + 1] }')"
  "$(make_hostile span 'BEGIN { for (i = 0; i < 12000; i++) printf "<span>x" }')"
  "$(make_hostile div 'BEGIN { for (i = 0; i < 12000; i++) printf "<div>x" }')"
  "$(make_hostile tables 'BEGIN { for (i = 0; i < 4000; i++) printf "<table><tr><td>x" }')"
  "$(make_hostile floats 'BEGIN { for (i = 0; i < 12000; i++) printf "<div style=\"float:left\">x " }')"
  "$(make_hostile blocks 'BEGIN { for (i = 0; i < 12000; i++) printf "<span style=\"display:inline-block\">x " }')"
  "$(make_hostile copies 'BEGIN { printf "<div>"; for (i = 0; i < 3000; i++) printf "<b id=%d>", i; printf "</div>"; for (i = 0; i < 4000; i++) printf "<div>x</div>" }')"
)
echo
printf '%-12s %8s  %s\n' page bytes "time and peak memory (bound 128 MiB, 5 s)"
for page in "${hostile[@]}"; do
  printf '%-12s %8d  %s\n' "$(basename "$page" .html | sed 's/^hostile-//')" "$(stat -c %s "$page")" "$("$driver" "$page")"
done
