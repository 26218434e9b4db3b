#!/usr/bin/env bash
# The last step of the web build (run by the wasm preset after every link): the program, its
# data package and its script compressed beside themselves (FILE.gz, FILE.br) for the server to
# send, and files.json listing each file's size and the build's version (a hash of the three),
# which the page reads for its progress bar and the service worker for its cache. A compressed
# copy is made again whenever its file is newer, so it is never stale.
#   web-package.sh WEB_DIR
set -euo pipefail
dir=$1
cd "$dir"
names=(spoton.wasm spoton.data spoton.js)
for f in "${names[@]}"; do
  [ -f "$f" ] || { echo "web-package: $dir/$f is missing" >&2; exit 1; }
  [ "$f.gz" -nt "$f" ] || gzip -9 -n -k -f "$f"
  if command -v brotli >/dev/null; then
    [ "$f.br" -nt "$f" ] || brotli -q 11 -k -f "$f"
  fi
done
version=$(cat "${names[@]}" index.html | sha256sum | cut -c1-16)
{
  printf '{"version": "%s", "files": {' "$version"
  sep=""
  for f in "${names[@]}"; do printf '%s"%s": %s' "$sep" "$f" "$(stat -c %s "$f")"; sep=", "; done
  printf '}}\n'
} > files.json.tmp
mv files.json.tmp files.json
