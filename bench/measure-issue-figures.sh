#!/usr/bin/env bash
# Whole-application figures of one build over collections written by
# corpus_db: measure-issue-figures.sh BUILD_DIR DB...
#
# For each DB, as a user meets them:
#  - exec of `lumidex` to the home list settled on screen, under Xvfb: the
#    screen is captured over and over, and the time is that of the first
#    capture equal to the final, settled one (captures are sequential, so
#    the figure is late by at most one capture period, also printed);
#  - resident memory (VmRSS) once settled;
#  - in-app search, from the last keystroke, for the query kinds of a real
#    collection (bench_app_search);
#  - command-line whole processes: `search` one word against `sqlite3`
#    running the same LIKE query on the same file, `search` two words,
#    `list --limit 20`, `show ID`.
# The query words are picked from the DB by their hit rates: a common word
# in about 2 % of the cards, a rare one in under 0.1 %, none, 内存, and the
# common word with one in about 10 %. Times are medians of RUNS runs after
# one unmeasured run. Prints `name value unit` lines, `#` lines for notes.
#
# Environment: RUNS (5), SETTLE seconds of an unchanged screen that count as
# settled (3), LIMIT seconds to wait for it (60), SCREEN (1024x900x24),
# DISPLAY_NUMBER (a free one from 90), KEEP=1 keeps the work directory
# (final screenshots, logs). Needs Xvfb, ImageMagick's import, sqlite3,
# python3. The machine may be shared: run it under `nice` and compare
# medians only.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 BUILD_DIR DB..." >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
app=$build/src/app/lumidex
cli=$build/src/cli/lumidex-cli
search_bench=$build/bench/bench_app_search
for program in "$app" "$cli" "$search_bench"; do
    [[ -x $program ]] || { echo "missing $program" >&2; exit 2; }
done
for tool in Xvfb import sqlite3 python3 awk; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
runs=${RUNS:-5}
settle=${SETTLE:-3}
limit=${LIMIT:-60}
screen=${SCREEN:-1024x900x24}

work=$(mktemp -d /tmp/measure-issue-figures.XXXXXX)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    if [[ ${KEEP:-0} == 1 ]]; then
        echo "# kept $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

micros() { echo "${EPOCHREALTIME/./}"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }

# Xvfb of our own on a free display.
display=${DISPLAY_NUMBER:-90}
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
# The screen's memory is a file, so a capture is a read of it: much faster
# than asking the server for an image.
Xvfb ":$display" -screen 0 "$screen" -fbdir "$work" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$display && -e $work/Xvfb_screen0 ]] && break
    sleep 0.1
done
export DISPLAY=:$display

# One start of the application on `home` (with the DB in place): prints
# "settled_us period_us rss_kb" and leaves the last screen in home/screen.png.
# One process watches, so that capturing costs the application little: no
# process per capture, and a short pause between captures.
start_once() {
    python3 - "$work/Xvfb_screen0" "$app" "$1" "$settle" "$limit" <<'EOF'
import hashlib, os, subprocess, sys, time
screen, app, home = sys.argv[1:4]
settle, limit = float(sys.argv[4]), float(sys.argv[5])

def capture():
    with open(screen, "rb") as f:
        return hashlib.md5(f.read()).digest()

blank = capture()
env = dict(os.environ, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
           XDG_CACHE_HOME=f"{home}/cache")
with open(f"{home}/app.log", "ab") as log:
    start = time.monotonic()
    process = subprocess.Popen([app], env=env, stdout=log, stderr=log)
shots = []
rss = 0
try:
    shown, previous, last_change = False, None, start
    while True:
        shot = capture()
        now = time.monotonic()
        shots.append((now - start, shot))
        shown = shown or shot != blank
        if shot != previous:
            previous, last_change = shot, now
        if shown and now - last_change >= settle:
            break
        if now - start >= limit:
            print(f"# not settled within {limit:.0f} s", file=sys.stderr)
            break
        if process.poll() is not None:
            print("# lumidex exited early", file=sys.stderr)
            break
        time.sleep(0.01)
    with open(f"/proc/{process.pid}/status") as status:
        rss = next((int(line.split()[1]) for line in status if line.startswith("VmRSS:")), 0)
    subprocess.run(["import", "-window", "root", f"{home}/screen.png"], check=False)
finally:
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
# The first capture of the final run of equal captures.
first = len(shots) - 1
while first > 0 and shots[first - 1][1] == shots[-1][1]:
    first -= 1
print(int(shots[first][0] * 1e6), int(shots[-1][0] / len(shots) * 1e6), rss)
EOF
}

# Whole-process time of a command, output discarded: median microseconds.
time_command() {
    local start
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        start=$(micros)
        "$@" >/dev/null 2>&1 || true
        echo $(($(micros) - start))
    done | median
}

# The query words of a collection, by their hit rates over title and content
# (LIKE ignores ASCII case, as search does for these words).
pick_words() {
    python3 - "$1" <<'EOF'
import collections, math, re, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
texts = [f"{title}\0{content}".lower()
         for title, content in db.execute("select title, content from meta_card_rows")]
cards = len(texts)
frequency = collections.Counter()
for text in texts:
    frequency.update(set(re.findall(r"[a-z]{4,}", text)))

def hits(word):
    # As LIKE counts an ASCII word: anywhere in the title or the content.
    return sum(1 for text in texts if word in text)

def pick(share, low, high, strict=True):
    # A word is also found inside longer ones, short words most: try the
    # long words whose own count is nearest the aim first, then any, until
    # the whole count fits; or else the nearest tried, where that will do.
    aim = share * cards
    words = sorted((w for w in frequency if frequency[w] <= aim * 1.2),
                   key=lambda w: (abs(math.log(frequency[w] / aim)), w))
    tried = []
    for word in [w for w in words if len(w) >= 6][:40] + words[:100]:
        found = hits(word)
        if max(1, low * cards) <= found <= high * cards:
            return word
        tried.append((abs(math.log(max(found, 1) / aim)), word))
    if strict or not tried:
        sys.exit(f"no word hits {share:.2%} of the cards")
    return min(tried)[1]

print(pick(0.02, 0.015, 0.025), pick(0.0005, 0.0, 0.00099), pick(0.10, 0.07, 0.13, False))
EOF
}

like_query() {
    echo "select * from meta_card_rows where title like '%$1%' or content like '%$1%' order by updated_at desc"
}

# Cards in the text output of `lumidex-cli search`: lines that open with an id.
cli_cards() { "$cli" --db "$1" search "$2" | grep -cE '^[A-Za-z0-9_-]{21}  ' || true; }

for db in "$@"; do
    [[ -f $db ]] || { echo "missing $db" >&2; exit 2; }
    cards=$(sqlite3 "$db" "select count(*) from meta_card_rows")
    home=$work/$cards
    mkdir -p "$home/data/lumidex" "$home/config" "$home/cache"
    copy=$home/data/lumidex/lumidex.db
    cp "$db" "$copy"
    echo "# $db: $cards cards, $(du -m "$db" | cut -f1) MB file"

    read -r common rare frequent <<<"$(pick_words "$copy")"
    [[ -n $frequent ]] || exit 1
    none=qqxzv
    chinese=内存
    for pair in "common_word:$common" "rare_word:$rare" "no_hit:$none" "chinese:$chinese" \
        "frequent_word:$frequent"; do
        word=${pair#*:}
        like_hits=$(sqlite3 "$copy" "select count(*) from meta_card_rows where title like \
'%$word%' or content like '%$word%'")
        echo "# ${pair%%:*} \"$word\": $like_hits cards by LIKE ($(awk -v h="$like_hits" \
            -v n="$cards" 'BEGIN { printf "%.3f", 100 * h / n }') %)"
    done

    # Start-up: one unmeasured run, then the measured ones.
    start_once "$home" >/dev/null
    settled=()
    periods=()
    rss=()
    for _ in $(seq "$runs"); do
        read -r s p r <<<"$(start_once "$home")"
        settled+=("$s")
        periods+=("$p")
        rss+=("$r")
    done
    echo "# settled runs (ms): $(for s in "${settled[@]}"; do printf '%d ' $((s / 1000)); done)"
    echo "startup_settled_$cards $(seconds "$(printf '%s\n' "${settled[@]}" | median)") s"
    echo "startup_capture_period_$cards $(seconds "$(printf '%s\n' "${periods[@]}" | median)") s"
    echo "settled_rss_$cards $(printf '%s\n' "${rss[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }') MiB"
    cp "$home/screen.png" "$work/settled-$cards.png"

    # In-app search, from the last keystroke.
    "$search_bench" "$copy" "common_word=$common" "rare_word=$rare" "no_hit=$none" \
        "chinese=$chinese" "two_words=$common $frequent" 2>"$home/search.log" |
        sed -E "s/^(search_[a-z_]+) /\1_$cards /"

    # The command line, whole processes.
    export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
    echo "# cli search \"$common\": $(cli_cards "$copy" "$common") cards; \"$common $frequent\": \
$(cli_cards "$copy" "$common $frequent") cards"
    show_id=$(sqlite3 "$copy" "select reference_meta_card_id from reference_rows group by 1 \
order by count(*) desc, 1 limit 1")
    echo "# show $show_id (the most referenced card)"
    echo "cli_search_one_word_$cards $(seconds "$(time_command "$cli" --db "$copy" search "$common")") s"
    echo "sqlite3_like_one_word_$cards $(seconds "$(time_command sqlite3 "$copy" "$(like_query "$common")")") s"
    echo "cli_search_two_words_$cards $(seconds "$(time_command "$cli" --db "$copy" search "$common $frequent")") s"
    echo "cli_list_limit_20_$cards $(seconds "$(time_command "$cli" --db "$copy" list --limit 20)") s"
    echo "cli_show_$cards $(seconds "$(time_command "$cli" --db "$copy" show "$show_id")") s"
    unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
done
