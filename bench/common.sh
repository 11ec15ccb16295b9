# Shared by the archive benchmarks: the corpora they time, the timing helpers and
# the program's private copy. Source it after setting corpus (the corpus folder),
# mb (its size in MB) and work (a scratch folder for the timing log).

# ---------------------------------------------------------------------------
# Corpus

# The mixed corpus of $mb MB in $corpus; with "small N", only N small files (the
# mixed corpus's small part alone) in the folder given.
make_corpus() {  # [small count folder]
  local root=${3:-$corpus}
  rm -rf "$root"
  mkdir -p "$root"
  python3 - "$root" "$mb" "${1:-mixed}" "${2:-0}" <<'EOF'
import os, random, sys
root, mb, kind, count = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
rnd = random.Random(20261214)
total = mb * 1024 * 1024
words = ("archive folder entry deflate header central directory local offset size crc "
         "window progress settings option compress extract name path file data block").split()

def put(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

def text(n):
    out, size = [], 0
    while size < n:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14)))
        line = f"{size:010d} {line}\n"
        out.append(line)
        size += len(line)
    return "".join(out).encode()[:n]

def small(i):
    n = rnd.randint(100, 12_000)
    put(f"small/{i % 7}/{i % 13}/{i % 5}/f{i:05d}.dat", text(n) if i % 3 else rnd.randbytes(n))
    return n

if kind == "small":
    for i in range(count):
        small(i)
    sys.exit(0)

# 40 % text in medium files
done, i = 0, 0
while done < total * 0.40:
    n = rnd.randint(200_000, 4_000_000)
    put(f"text/part{i // 20:02d}/log{i:04d}.txt", text(n)); done += n; i += 1
# 25 % incompressible, named as media the writer stores
done, i = 0, 0
while done < total * 0.25:
    n = rnd.randint(1_000_000, 16_000_000)
    put(f"media/img{i:03d}.jpg", rnd.randbytes(n)); done += n; i += 1
# 25 % program files: copies of what the system has, partly compressible
done, i = 0, 0
sources = []
for d in ("/usr/bin", "/usr/lib/x86_64-linux-gnu"):
    if os.path.isdir(d):
        for name in sorted(os.listdir(d)):
            p = os.path.join(d, name)
            if os.path.isfile(p) and not os.path.islink(p):
                sources.append(p)
for p in sources:
    if done >= total * 0.25:
        break
    try:
        data = open(p, "rb").read()
    except OSError:
        continue
    if not data:
        continue
    put(f"bin/{i // 100:02d}/{os.path.basename(p)}.bin", data); done += len(data); i += 1
# 10 % many small files in a deep tree
done, i = 0, 0
while done < total * 0.10:
    done += small(i); i += 1
# Empty files and folders
for j in range(20):
    put(f"empty/files/e{j:02d}.txt", b"")
    os.makedirs(os.path.join(root, f"empty/folders/d{j:02d}"), exist_ok=True)
EOF
  [[ ${1:-mixed} == small ]] || echo "$mb" > "$corpus.mb"
}

# Builds the corpus unless one of the asked size is already there.
ensure_corpus() {
  if [[ ! -d $corpus || $(cat "$corpus.mb" 2>/dev/null) != "$mb" ]]; then
    echo "building a corpus of about $mb MB in $corpus ..."
    make_corpus
  fi
  echo "corpus: $(du -sh "$corpus" | cut -f1), $(find "$corpus" -type f | wc -l) files"
}

# ---------------------------------------------------------------------------
# Timing: "seconds peak-KB" of a command, its output thrown away. The seconds are
# read from the clock to the millisecond (time's own are to the hundredth), so
# that runs of a few milliseconds compare too.

# With BF_BENCH_CPUS set (taskset's list, such as 0,1), every command, ours and the
# peers' alike, runs on those processors only.
timed() {
  local log="$work/time.log" start end
  local -a pin=()
  [[ -n ${BF_BENCH_CPUS:-} ]] && pin=(taskset -c "$BF_BENCH_CPUS")
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$log" "${pin[@]}" "$@" >/dev/null 2>&1 || { echo "FAILED"; return 0; }
  end=$(date +%s%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN{printf "%.3f", (e - s) / 1e9}') $(tail -n 1 "$log")"
}

# Runs the cases given (shell functions) in turn, $runs times, so that a shared
# machine's load falls on all alike, and records for each the median time and the
# highest peak. A case is called with "prepare" (untimed: empties its output) and
# then with "run", which prints what timed prints.
alternate() {  # case...
  # Names of its own, since the cases see this function's locals.
  local _i _case _result
  local -A _times=() _peaks=()
  for ((_i = 0; _i < ${runs:-3}; _i++)); do
    for _case in "$@"; do
      "$_case" prepare
      _result=$("$_case" run)
      if [[ $_result == FAILED ]]; then
        _times[$_case]+="FAILED "
        continue
      fi
      _times[$_case]+="${_result%% *} "
      (( ${_peaks[$_case]:-0} >= ${_result##* } )) || _peaks[$_case]=${_result##* }
    done
  done
  for _case in "$@"; do
    times_of[$_case]=${_times[$_case]}
    if [[ ${_times[$_case]} == *FAILED* ]]; then
      record "$_case" "FAILED FAILED" "-"
    else
      record "$_case" "$(tr ' ' '\n' <<< "${_times[$_case]}" | grep . | sort -g |
        awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}') ${_peaks[$_case]}" "-"
    fi
  done
}

have() { command -v "$1" >/dev/null 2>&1; }

# Whether a folder holds exactly the corpus.
same_as_corpus() { diff -r -q "$corpus" "$1" >/dev/null 2>&1 && echo ok || echo DIFFERS; }

declare -A secs mem check times_of

record() {  # name "seconds kb" check
  secs[$1]=${2%% *}
  mem[$1]=${2##* }
  check[$1]=$3
}

ratio() {  # ours peer
  if [[ ${secs[$1]:-} =~ ^[0-9.]+$ && ${secs[$2]:-} =~ ^[0-9.]+$ ]] && awk "BEGIN{exit !(${secs[$2]} > 0)}"; then
    awk "BEGIN{printf \"%.2f\", ${secs[$1]} / ${secs[$2]}}"
  else
    echo "n/a"
  fi
}

# The lowest and highest of the runs' own ratios ours/peer (each run of ours over
# the peer's run of the same turn): how far the ratio moved between the turns.
spread() {  # ours peer
  local a=${times_of[$1]:-} b=${times_of[$2]:-}
  if [[ -n $a && -n $b && $a != *FAILED* && $b != *FAILED* ]]; then
    awk -v a="$a" -v b="$b" 'BEGIN{n = split(a, x, " "); split(b, y, " "); lo = 1e9; hi = 0
      for (i = 1; i <= n; i++) if (y[i] > 0) { r = x[i] / y[i]; if (r < lo) lo = r; if (r > hi) hi = r }
      if (hi > 0) printf "%.2f-%.2f", lo, hi; else print "n/a"}'
  else
    echo "n/a"
  fi
}

# The Windows path the program sees for a POSIX path (drive C: is the root).
win() { local p=$1; printf 'C:%s' "${p//\//\\}"; }

# ---------------------------------------------------------------------------
# The program as a user runs it with an item dropped on it: a copy beside a
# private BrineFarrow.ini (extraction into $2, creation into $3, no folder opened
# afterwards, and any further lines), run headless with a home of its own.

program_copy() {  # folder extract-to create-into [extra INI lines]
  rm -rf "$1" "$1.home"
  mkdir -p "$1" "$1.home"
  cp "$built" "$1/BrineFarrow"
  printf '[DragAndDrop]\r\nMakeFolder=%s\\\r\nMakeFolderCompress=%s\\\r\nAfterOpen=0\r\n%s' \
    "$(win "$2")" "$(win "$3")" "${4:-}" > "$1/BrineFarrow.ini"
}

# "seconds peak-KB" of the copy in a folder on one dropped item, or FAILED when it
# does not end with 0.
program_run() {  # folder item
  HOME="$1.home" XDG_CONFIG_HOME="$1.home/.config" BF_HEADLESS=1 timed "$1/BrineFarrow" "$2"
}
