#!/usr/bin/env bash
# Makes the fonts of the web build: subsets of Debian's Noto Sans CJK SC and DejaVu Sans holding
# the characters the game's texts use (the game's own --extract-chinese lists the Chinese ones, from
# the content files and the sources), plus printable ASCII and Latin-1.
#   web-fonts.sh HOST_SPOTON OUT_DIR
set -euo pipefail
host=$1 out=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$out"
if [ ! -x "$host" ]; then
  echo "web-fonts: $host is missing (a desktop build lists the characters: cmake --build --preset default)" >&2
  exit 1
fi
all="$out/texts.txt"
cat "$root"/assets/*.json "$root"/assets/*.xml > "$all"
find "$root/src" \( -name '*.cpp' -o -name '*.h' -o -name '*.txt' \) -print0 | xargs -0 cat >> "$all"
"$host" --extract-chinese "$all" > "$out/chinese.txt"
# Full-width punctuation and the symbols the HUD draws, beside the extracted characters.
extra='，。、：；！？“”‘’（）《》【】…—·￥¥×÷±°→←↑↓★☆●○■□▲△▼▽♪✓✔✕✖'
printf '%s%s' "$(cat "$out/chinese.txt")" "$extra" > "$out/chars.txt"
noto=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
common=(--layout-features='*' --no-hinting --desubroutinize --unicodes=U+0020-007E,U+00A0-00FF,U+2000-206F,U+3000-303F,U+FF00-FFEF)
# Face 2 of the collection is Simplified Chinese.
pyftsubset "$noto" --font-number=2 --text-file="$out/chars.txt" "${common[@]}" --output-file="$out/NotoSansSC-subset.otf"
pyftsubset "$dejavu" --text-file="$out/chars.txt" "${common[@]}" --output-file="$out/DejaVuSans-subset.ttf"
rm -f "$all"
echo "web-fonts: $(wc -m < "$out/chinese.txt") Chinese characters; $(du -k "$out/NotoSansSC-subset.otf" | cut -f1) kB + $(du -k "$out/DejaVuSans-subset.ttf" | cut -f1) kB"
