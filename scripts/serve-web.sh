#!/usr/bin/env bash
# Serves the web build (build/wasm/web/, made by scripts/build-web.sh) on this machine only.
#   scripts/serve-web.sh [PORT]      then open http://localhost:PORT/ (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
dir=build/wasm/web
if [ ! -f "$dir/spoton.wasm" ]; then
  echo "serve-web: $dir has no build yet; run scripts/build-web.sh first" >&2
  exit 1
fi
echo "Spot On Parking on http://localhost:$port/ (Ctrl-C stops)"
exec python3 - "$port" "$dir" <<'PY'
import functools, http.server, sys
port, root = int(sys.argv[1]), sys.argv[2]

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}
    def end_headers(self):
        # Every reload gets the build as it is now.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()
    def log_message(self, fmt, *args):
        pass

http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root)).serve_forever()
PY
