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

import os

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    # The build's files gzipped beside them (FILE.gz) go out compressed to a browser that takes it.
    def send_head(self):
        local = self.translate_path(self.path)
        if os.path.isfile(local + ".gz") and "gzip" in self.headers.get("Accept-Encoding", ""):
            with open(local + ".gz", "rb") as f:
                self.gzipped = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(local))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(self.gzipped)))
            self.end_headers()
            return None
        self.gzipped = None
        return super().send_head()

    def do_GET(self):
        f = self.send_head()
        if self.gzipped is not None:
            self.wfile.write(self.gzipped)
        elif f:
            try:
                self.copyfile(f, self.wfile)
            finally:
                f.close()

    def end_headers(self):
        # Every reload gets the build as it is now.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()
    def log_message(self, fmt, *args):
        pass

http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root)).serve_forever()
PY
