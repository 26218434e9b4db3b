#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window where there is a display,
# otherwise the headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target spoton
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = "offscreen" ]; then
  exec ./build/default/spoton "$@"
else
  exec ./build/default/spoton --headless "$@"
fi
