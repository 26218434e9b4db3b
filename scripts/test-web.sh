#!/usr/bin/env bash
# The web build in a real browser: builds it (scripts/build-web.sh), serves it on localhost and
# runs web/test/browser_test.mjs in Debian's Chromium, headless, through playwright-core (from
# npm; it drives the installed Chromium and downloads no browser).
#   scripts/test-web.sh [SHOTS_DIR]     screenshots and figures go to SHOTS_DIR (build/wasm/shots)
#   SPOTON_WEB_QUALITY=3 plays the level at that graphics level, chosen in the settings (at 5 a
#   software-rendered browser draws about 8 frames a second, too few for the scripted drive to park)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
shots=${1:-$root/build/wasm/shots}

./scripts/install-deps.sh --web
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
fi
./scripts/build-web.sh

tools="$root/build/wasm/browser-test"
if [ ! -d "$tools/node_modules/playwright-core" ]; then
  mkdir -p "$tools"
  (cd "$tools" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --silent playwright-core@1)
fi
cp web/test/browser_test.mjs "$tools/"

# A free port on the loopback interface.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
./scripts/serve-web.sh "$port" > "$root/build/wasm/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

node "$tools/browser_test.mjs" "http://127.0.0.1:$port/" "$shots"
