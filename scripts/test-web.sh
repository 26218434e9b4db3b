#!/usr/bin/env bash
# The web build in a real browser: builds it (scripts/build-web.sh), serves it on localhost and
# runs web/test/browser_test.mjs in Debian's Chromium, headless, through playwright-core (from
# npm, at the version pinned below; it drives the installed Chromium and downloads no browser).
#   scripts/test-web.sh [--quality N] [--browser PATH] [SHOTS_DIR]
#     SHOTS_DIR       screenshots and figures (default build/wasm/shots)
#     --quality N     plays the level at graphics level N (2, 3 or 5), chosen in the settings (at 5
#                     a software-rendered browser draws about 8 frames a second, too few for the
#                     scripted drive to park)
#     --browser PATH  the Chromium to drive (default: chromium on PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
playwright_version=1.64.1

quality="" browser="" shots="$root/build/wasm/shots"
while [ $# -gt 0 ]; do
  case "$1" in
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
cp web/test/browser_test.mjs "$tools/"
rm -rf "$tools/fixtures" && cp -r web/test/fixtures "$tools/" 2>/dev/null || true

# A free port on the loopback interface.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
./scripts/serve-web.sh "$port" > "$root/build/wasm/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

args=(--browser "$browser")
[ -n "$quality" ] && args+=(--quality "$quality")
node "$tools/browser_test.mjs" "http://127.0.0.1:$port/" "$shots" "${args[@]}"
