#!/usr/bin/env bash
# The last step of the web build (run by the wasm preset after every link): the program, its
# data package and its script compressed beside themselves (FILE.gz, FILE.br) for the server to
# send, files.json listing each file's size and the build's version (a hash of everything the
# page is made of), and the service worker (sw.js, from the template) with that version and the
# files it keeps for offline play. A compressed
# copy is made again whenever its file is newer, so it is never stale.
#   web-package.sh WEB_DIR SW_TEMPLATE   (the template: web/sw.js)
set -euo pipefail
dir=$1
template=$(realpath "$2")
cd "$dir"
names=(spoton.wasm spoton.data spoton.js)
for f in "${names[@]}"; do
  [ -f "$f" ] || { echo "web-package: $dir/$f is missing" >&2; exit 1; }
  # gzip and brotli give the copy the file's own time (brotli's cut to the second, which reads
  # as older): the copy is touched, so it counts as made after its file.
  [ "$f.gz" -nt "$f" ] || { gzip -9 -n -k -f "$f" && touch "$f.gz"; }
  if command -v brotli >/dev/null; then
    [ "$f.br" -nt "$f" ] || { brotli -q 11 -k -f "$f" && touch "$f.br"; }
  fi
done
# The page, its manifest and icons and the service worker's own text count towards the version.
extras=(index.html manifest.webmanifest icon-192.png icon-512.png)
for f in "${extras[@]}" "$template"; do
  [ -f "$f" ] || { echo "web-package: $dir/$f is missing" >&2; exit 1; }
done
version=$(cat "${names[@]}" "${extras[@]}" "$template" | sha256sum | cut -c1-16)
{
  printf '{"version": "%s", "files": {' "$version"
  sep=""
  for f in "${names[@]}"; do printf '%s"%s": %s' "$sep" "$f" "$(stat -c %s "$f")"; sep=", "; done
  printf '}}\n'
} > files.json.tmp
mv files.json.tmp files.json
# The service worker of this build: its version and the files it keeps for offline play.
list='["./", "files.json"'
for f in "${names[@]}" "${extras[@]:1}"; do list="$list, \"$f\""; done
list="$list]"
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" "$template" > sw.js.tmp
mv sw.js.tmp sw.js
