#!/usr/bin/env bash
# Screenshots of the browsing screens taken from the real window under Xvfb
# (the real renderer, not the offscreen one): the home frame, search results,
# Surfing in three columns, a children view and the trash, over a generated
# collection of 3,000 cards. Writes docs/screenshots/browse-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Tools to drive and capture the window; only this script needs them.
missing=()
for p in xdotool imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target lumidex lumidex-cli corpus_db

home=$(mktemp -d)
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
db="$home/data/lumidex/lumidex.db"
mkdir -p "$(dirname "$db")" "$home/config/lumidex"
./build/bench/corpus_db 3000 "$db"
# A few cards in the trash (cards that others reference are refused; skip them).
./build/src/cli/lumidex-cli --db "$db" list --limit 12 --json |
  python3 -c 'import json,sys; print("\n".join(c["id"] for c in json.load(sys.stdin)))' |
  tail -n 6 | while read -r id; do ./build/src/cli/lumidex-cli --db "$db" delete "$id" >/dev/null 2>&1 || true; done
printf '[General]\ndetail_card_mode=true\n' > "$home/config/lumidex/lumidex.ini"

display=:97
Xvfb "$display" -screen 0 1400x1000x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
./build/src/app/lumidex >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --class lumidex | head -1)
xdotool windowsize "$window" 1300 900
sleep 3
out=docs/screenshots
shot() { sleep "${2:-1.5}"; import -window "$window" "$out/browse-$1.png"; echo "wrote $out/browse-$1.png"; }
key() { xdotool key --window "$window" "$@"; }
click() { xdotool mousemove "$1" "$2" click 1; }

xdotool mousemove 1350 950
shot home-frame
key ctrl+f
xdotool type --delay 40 "ly ti"
shot search-results
key ctrl+a
xdotool type --delay 40 "Nisstorqui rivorti"
sleep 1.5
key Return
sleep 1.5
click 1163 25        # the card view's children button
xdotool mousemove 1350 950
shot children-view
key Escape
sleep 0.5
key Escape
sleep 1
click 563 872        # the Surfing tab
xdotool mousemove 1350 950
shot surfing-3-columns 2.5
click 476 872        # back to the home tab
sleep 0.5
key ctrl+comma
sleep 1
click 70 261         # the drawer's trash entry
xdotool mousemove 1350 950
shot trash
