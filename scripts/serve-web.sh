#!/usr/bin/env bash
# Serves the web build (build/wasm/web/, made by scripts/build-web.sh).
#   scripts/serve-web.sh [PORT]         on this machine only: open http://localhost:PORT/ (default 8080)
#   scripts/serve-web.sh --lan [PORT]   also to phones on the same network: prints the address to
#                                       open there (and a QR code of it, with Debian's qrencode)
#   scripts/serve-web.sh --dir DIR ...  serves DIR instead (the browser test's broken copies)
# A file's brotli (FILE.br) or gzip (FILE.gz) copy goes out to a browser that takes it, only while
# the copy is at least as new as the file; an older one is never sent (the file goes out plain).
set -euo pipefail
cd "$(dirname "$0")/.."
lan=0 dir=build/wasm/web
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) lan=1; shift ;;
    --dir) dir=$2; shift 2 ;;
    *) break ;;
  esac
done
port=${1:-8080}
if [ ! -f "$dir/spoton.wasm" ]; then
  echo "serve-web: $dir has no build yet; run scripts/build-web.sh first" >&2
  exit 1
fi
bind=127.0.0.1
if [ $lan = 1 ]; then
  bind=0.0.0.0
  # The address other machines reach this one by: the source address of its default route.
  address=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.connect(("192.0.2.1", 9)); print(s.getsockname()[0])' 2>/dev/null || hostname -I | cut -d" " -f1)
  url="http://$address:$port/"
  echo "Spot On Parking for phones on this network: $url (Ctrl-C stops)"
  echo "  (a phone's browser keeps saves and offline play only for https or localhost pages; over plain http on the network it plays, but may not install)"
  if command -v qrencode >/dev/null; then qrencode -t UTF8 "$url"; fi
else
  echo "Spot On Parking on http://localhost:$port/ (Ctrl-C stops)"
fi
exec python3 - "$port" "$dir" "$bind" <<'PY'
import functools, http.server, os, sys
port, root, bind = int(sys.argv[1]), sys.argv[2], sys.argv[3]

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".json": "application/json"}

    def compressed_copy(self, local):
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        if not os.path.isfile(local):
            return None, None
        for suffix, coding in ((".br", "br"), (".gz", "gzip")):
            copy = local + suffix
            if coding in accepted and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(local):
                return copy, coding
        return None, None

    def send_head(self):
        local = self.translate_path(self.path)
        copy, coding = self.compressed_copy(local)
        self.body = None
        # A tag of the file's version and coding: a browser that has this copy already (the
        # service worker's install after the page's own download) is answered 304, not sent it again.
        self.etag = None
        if os.path.isfile(local):
            st = os.stat(copy or local)
            self.etag = '"%x-%x-%s"' % (st.st_mtime_ns, st.st_size, coding or "identity")
            if self.etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304)
                self.end_headers()
                return None
        if copy:
            with open(copy, "rb") as f:
                self.body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(local))
            self.send_header("Content-Encoding", coding)
            self.send_header("Content-Length", str(len(self.body)))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        return super().send_head()

    def do_GET(self):
        f = self.send_head()
        if self.body is not None:
            self.wfile.write(self.body)
        elif f:
            try:
                self.copyfile(f, self.wfile)
            finally:
                f.close()

    def end_headers(self):
        # The page asks again each time and the service worker keeps the copies for offline play.
        self.send_header("Cache-Control", "no-cache")
        if getattr(self, "etag", None):
            self.send_header("ETag", self.etag)
        super().end_headers()

    def log_message(self, fmt, *args):
        pass

http.server.ThreadingHTTPServer((bind, port), functools.partial(Handler, directory=root)).serve_forever()
PY
