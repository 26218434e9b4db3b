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
cat "$root"/assets/*.json "$root"/assets/*.xml "$root"/assets/pages/*.txt > "$all"
find "$root/src" \( -name '*.cpp' -o -name '*.h' -o -name '*.txt' \) -print0 | xargs -0 cat >> "$all"
"$host" --extract-chinese "$all" > "$out/chinese.txt"
# Every other character a text can show: whatever the content files, the page texts and the
# sources hold beyond ASCII, written out or as \uXXXX escapes ("\u2212", the assists page's
# minus) or XML character references.
python3 - "$root" > "$out/symbols.txt" <<'PY'
import html, pathlib, re, sys
root = pathlib.Path(sys.argv[1])
files = [p for p in (root / "assets").rglob("*") if p.is_file()]
files += [p for p in (root / "src").rglob("*") if p.suffix in (".cpp", ".h", ".txt", ".json", ".xml")]
chars = set()
for p in files:
    text = p.read_text("utf-8", errors="ignore")
    if p.suffix == ".xml":
        text = html.unescape(text)
    text = re.sub(r"\\U([0-9a-fA-F]{8})", lambda m: chr(int(m.group(1), 16)), text)
    text = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)
    chars.update(c for c in text if ord(c) >= 0xA0 and not 0xD800 <= ord(c) < 0xE000 and c != "\ufeff")
print("".join(sorted(chars)), end="")
PY
# Full-width punctuation and the symbols the HUD draws, beside the extracted characters.
extra='，。、：；！？“”‘’（）《》【】…—·￥¥×÷±°→←↑↓★☆●○■□▲△▼▽♪✓✔✕✖−'
printf '%s%s%s' "$(cat "$out/chinese.txt")" "$(cat "$out/symbols.txt")" "$extra" > "$out/chars.txt"
noto=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
common=(--layout-features='*' --no-hinting --desubroutinize --unicodes=U+0020-007E,U+00A0-00FF,U+2000-206F,U+3000-303F,U+FF00-FFEF)
# Face 2 of the collection is Simplified Chinese.
pyftsubset "$noto" --font-number=2 --text-file="$out/chars.txt" "${common[@]}" --output-file="$out/NotoSansSC-subset.otf"
pyftsubset "$dejavu" --text-file="$out/chars.txt" "${common[@]}" --output-file="$out/DejaVuSans-subset.ttf"
rm -f "$all"
# Every character asked for is in one of the two fonts, or the build stops naming the missing
# (with the Python that has Debian's fonttools, the one pyftsubset runs on).
fontpython=$(sed -n '1s/^#! *//p' "$(command -v pyftsubset)")
"${fontpython:-python3}" - "$out/chars.txt" "$out/NotoSansSC-subset.otf" "$out/DejaVuSans-subset.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
wanted = set(open(sys.argv[1], encoding="utf-8").read())
have = set()
for f in sys.argv[2:]:
    have.update(chr(c) for c in TTFont(f).getBestCmap())
# Control and space-like characters have no picture to draw.
missing = sorted(c for c in wanted - have if c.isprintable() and not c.isspace())
if missing:
    print("web-fonts: no glyph in either font for " + " ".join(f"U+{ord(c):04X}" for c in missing), file=sys.stderr)
    sys.exit(1)
PY
echo "web-fonts: $(wc -m < "$out/chinese.txt") Chinese characters; $(du -k "$out/NotoSansSC-subset.otf" | cut -f1) kB + $(du -k "$out/DejaVuSans-subset.ttf" | cut -f1) kB"
