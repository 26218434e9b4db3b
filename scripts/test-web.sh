#!/usr/bin/env bash
# The web build in a real browser: builds it (scripts/build-web.sh), serves it on localhost and
# runs web/test/browser_test.mjs in Debian's Chromium, headless, through playwright-core (from
# npm, at the version pinned below; it drives the installed Chromium and downloads no browser).
#   scripts/test-web.sh [--smoke] [--quality N] [--browser PATH] [SHOTS_DIR]
#   scripts/test-web.sh --broken [--browser PATH]
#   scripts/test-web.sh --figures [--browser PATH]
#     SHOTS_DIR       screenshots and figures (default build/wasm/shots)
#     --smoke         the short run CI makes (under 3 minutes on two cores): every part but free
#                     driving, the phone window, the web-request limits and the killed browser,
#                     with rewarded videos of 3 s; without it, the whole play-through at the game's
#                     own video length
#     --broken        plays the smoke run against each broken copy of the page kept in
#                     web/test/fixtures/ (a patch each) and fails unless the test fails on every one
#     --figures       no test: the first menu frame at loopback, 9 and 1.6 Mbit/s (brotli and
#                     gzip) and the files' sizes, from web/test/load_figures.mjs
#     --quality N     plays the level at graphics level N (2, 3 or 5), chosen in the settings (at 5
#                     a software-rendered browser draws about 8 frames a second, too few for the
#                     scripted drive to park)
#     --browser PATH  the Chromium to drive (default: chromium on PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
playwright_version=1.64.1

quality="" browser="" shots="$root/build/wasm/shots" smoke=0 broken=0 figures=0
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; shift ;;
    --broken) broken=1; shift ;;
    --figures) figures=1; shift ;;
    --quality) quality=$2; shift 2 ;;
    --browser) browser=$2; shift 2 ;;
    -*) echo "test-web: unknown option $1" >&2; exit 2 ;;
    *) shots=$1; shift ;;
  esac
done

./scripts/install-deps.sh --web
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
fi
browser=${browser:-$(command -v chromium || true)}
if [ ! -x "$browser" ]; then
  echo "test-web: no Chromium found (install Debian's chromium, or give --browser PATH)" >&2
  exit 1
fi
./scripts/build-web.sh

tools="$root/build/wasm/browser-test"
installed=$(node -p "require('$tools/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$playwright_version" ]; then
  mkdir -p "$tools"
  (cd "$tools" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --silent --save-exact \
     "playwright-core@$playwright_version")
fi
cp web/test/browser_test.mjs web/test/load_figures.mjs "$tools/"
if [ $figures = 1 ]; then
  exec node "$tools/load_figures.mjs" "$root/build/wasm/web" --browser "$browser" --runs 2
fi

# Serves DIR on a free loopback port and plays the test against it; its exit status.
play() {
  local dir=$1 out=$2; shift 2
  local port server status=0
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  ./scripts/serve-web.sh --dir "$dir" "$port" > "$root/build/wasm/serve.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
    sleep 0.1
  done
  node "$tools/browser_test.mjs" "http://127.0.0.1:$port/" "$out" "$@" || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  return $status
}

# The installed app's part needs a newer build to find: a copy of the build with a mark in its
# page, packaged again (a new version, so a new service worker).
make_next() {  # BUILD NEXT
  rm -rf "$2" && cp -a "$1" "$2"
  sed -i 's|</body>|<script>window.spotonNextBuild = true;</script>\n</body>|' "$2/index.html"
  ./scripts/web-package.sh "$2" web/sw.js >/dev/null
}

args=(--browser "$browser")
[ -n "$quality" ] && args+=(--quality "$quality")
[ $smoke = 1 ] || [ $broken = 1 ] && args+=(--smoke --rewarded 3)
if [ $broken = 0 ]; then
  make_next "$root/build/wasm/web" "$root/build/wasm/web-next"
  play "$root/build/wasm/web" "$shots" "${args[@]}" --app-build "$root/build/wasm/web" --app-next "$root/build/wasm/web-next"
  exit
fi

# Each broken copy: the built page with one fixture's patch applied.
missed=0
for patch in web/test/fixtures/*.patch; do
  name=$(basename "$patch" .patch)
  copy="$root/build/wasm/broken/$name"
  rm -rf "$copy" && mkdir -p "$copy" && cp -a "$root/build/wasm/web/." "$copy/"
  rm -f "$copy"/index.html.gz "$copy"/index.html.br
  patch -s -p2 -d "$copy" < "$patch"
  make_next "$copy" "$copy-next"
  echo "== broken copy: $name"
  if play "$copy" "$root/build/wasm/broken/$name-shots" "${args[@]}" --app-build "$copy" --app-next "$copy-next" \
       > "$root/build/wasm/broken/$name.log" 2>&1; then
    echo "MISSED: the test passes on $name"; missed=1
  else
    echo "caught: $(grep -E '^FAIL' "$root/build/wasm/broken/$name.log" | head -5 | tr '\n' ';')"
  fi
done
exit $missed
