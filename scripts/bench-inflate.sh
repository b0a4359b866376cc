#!/usr/bin/env bash
# Measures the inflater against zlib and libdeflate, natively and in the 32-bit Windows
# build under Wine, and writes the tables to docs/inflate-benchmark.md.
#
#   scripts/bench-inflate.sh [--runs N] [--native-only] [--no-doc]
#
# The corpus is made from files on this machine, about 8 MB per class: text (Vim's
# manuals, licences), source code (C and C++ headers), binaries (programs and shared
# libraries), already-compressed data (gzip files, PNG images, Java archives) and
# repetitive data (generated logs, tables, sparse records). Each class is also packed
# by 7-Zip with -mm=Deflate64 for method 9. The benchmark program compresses the
# classes itself (zlib 1, 6, 9 and libdeflate 12) and prints one table.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=7
native_only=0
write_doc=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --native-only) native_only=1; shift ;;
    --no-doc) write_doc=0; shift ;;
    *) echo "usage: $0 [--runs N] [--native-only] [--no-doc]" >&2; exit 2 ;;
  esac
done

corpus=$here/build/bench-corpus
cap=$((8 * 1024 * 1024))

# Copies the files named on stdin into $corpus/$1 until the class holds $cap bytes. The
# listing commands before it end on a broken pipe when it stops early; that is fine.
fill_class() {
  local dir=$corpus/$1 total=0 n=0 f size
  mkdir -p "$dir"
  while IFS= read -r f; do
    [ -f "$f" ] && [ -r "$f" ] || continue
    size=$(stat -c %s "$f")
    [ "$size" -gt 0 ] && [ "$size" -le $((cap / 2)) ] || continue
    cp "$f" "$dir/$(printf %04d $n)-$(basename "$f")"
    n=$((n + 1))
    total=$((total + size))
    [ $total -ge $cap ] && break
  done
  return 0
}

if [ ! -f "$corpus/.complete" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  { ls /usr/share/vim/vim*/doc/*.txt /usr/share/common-licenses/* 2>/dev/null
    find /usr/share/perl /usr/share/doc -name '*.pod' -o -name '*.txt' 2>/dev/null | sort; } | fill_class text || true
  find /usr/include -name '*.h' 2>/dev/null | sort | fill_class source || true
  { find /usr/bin -maxdepth 1 -type f -size +200k 2>/dev/null | sort
    find /usr/lib/x86_64-linux-gnu -maxdepth 1 -name '*.so*' -type f -size +200k 2>/dev/null | sort; } | fill_class binary || true
  { find /usr/share/doc -name '*.gz' -size +20k 2>/dev/null | sort
    find /usr/share -name '*.png' -size +20k 2>/dev/null | sort
    find /usr/share/java -name '*.jar' 2>/dev/null | sort; } | fill_class compressed || true
  mkdir -p "$corpus/repetitive"
  python3 - "$corpus/repetitive" <<'PY'
import random, struct, sys
out = sys.argv[1]
r = random.Random(1)
with open(out + "/server.log", "w") as f:
    hosts = ["10.0.0.%d" % i for i in range(1, 40)]
    paths = ["/index.html", "/api/v1/items", "/static/app.js", "/login", "/images/logo.png"]
    t = 1700000000
    while f.tell() < 3_000_000:
        t += r.randint(0, 3)
        f.write("%s - - [%d] \"GET %s HTTP/1.1\" %d %d\n" % (r.choice(hosts), t, r.choice(paths),
                r.choice([200, 200, 200, 304, 404]), r.randint(100, 9000)))
with open(out + "/table.csv", "w") as f:
    i = 0
    while f.tell() < 2_000_000:
        f.write("%d,%d,%.2f,%s\n" % (i, i * 7 % 1000, (i % 97) / 3.0, "ok" if i % 5 else "retry"))
        i += 1
with open(out + "/sparse.bin", "wb") as f:
    while f.tell() < 2_500_000:
        f.write(b"\0" * r.randint(0, 4000))
        f.write(struct.pack("<IIHH", r.randint(0, 2**32 - 1), f.tell(), 7, 0xFFFF) * r.randint(1, 8))
with open(out + "/blocks.bin", "wb") as f:
    block = bytes(r.randrange(256) for _ in range(20000))
    for k in range(40):
        f.write(block[k % 7:] + bytes([k]) * (k * 10))
PY
  mkdir -p "$corpus/deflate64"
  for c in text source binary compressed repetitive; do
    (cd "$corpus/$c" && 7z a -tzip -mm=Deflate64 "$corpus/deflate64/$c.zip" . >/dev/null)
  done
  touch "$corpus/.complete"
fi

machine() {
  echo "- processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) logical processors"
  echo "- system: $(uname -sr); $(g++ --version | head -1); $(i686-w64-mingw32-g++-posix --version | head -1); $(wine --version 2>/dev/null || echo no wine)"
  echo "- zlib $(dpkg-query -W -f='${Version}' zlib1g-dev 2>/dev/null), libdeflate $(dpkg-query -W -f='${Version}' libdeflate-dev 2>/dev/null), zlib for MinGW $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null)"
}

cmake --preset native -DQVSFX_BENCH=ON >/dev/null
cmake --build "$here/build/native" -j4 --target qvsfx-inflate-bench >/dev/null
echo "native (x86-64):"
native=$("$here/build/native/bench/qvsfx-inflate-bench" "$corpus" "$runs")
echo "$native"

win=""
if [ $native_only -eq 0 ]; then
  cmake --preset win32 -DQVSFX_BENCH=ON >/dev/null
  cmake --build "$here/build/win32" -j4 --target qvsfx-inflate-bench >/dev/null
  echo "win32 (i686, under Wine):"
  win=$("$here/scripts/wine-run.sh" "$here/build/win32/bench/qvsfx-inflate-bench.exe" "Z:${corpus//\//\\}" "$runs" | tr -d '\r')
  echo "$win"
fi

if [ $write_doc -eq 1 ]; then
  doc=$here/docs/inflate-benchmark.md
  mkdir -p "$here/docs"
  {
    echo "# Inflate benchmark"
    echo
    echo "\`scripts/bench-inflate.sh\` builds \`bench/qvsfx-inflate-bench\` in the native and the win32"
    echo "presets (with \`-DQVSFX_BENCH=ON\`), makes the corpus from files on the machine (see the"
    echo "script), and runs the program natively and under Wine. Options: \`--runs N\` (rounds, default"
    echo "7), \`--native-only\`, \`--no-doc\` (do not rewrite this file). A run takes a few minutes."
    echo
    echo "Figures are megabytes of output per second, medians of interleaved rounds. The product's"
    echo "decoder (qvsfx) reads through the run's 61,440-byte input buffer and writes its window"
    echo "flushes of 65,536 bytes out, as the extraction run does. \`zlib\` is zlib's \`inflate()\`"
    echo "used the same way (61,440-byte reads, output through a 65,536-byte buffer); \`zlib mem\` and"
    echo "\`libdeflate\` decode whole buffers from memory to memory. The ratio columns are qvsfx over"
    echo "each of them. Method 9 (\`deflate64\`, 7-Zip's members) has no zlib decoder: the row after it"
    echo "is zlib on the same bytes compressed at level 9. The CRC-32 rows compare \`crc32_update\`"
    echo "with zlib's \`crc32()\` (in the zlib column) and \`libdeflate_crc32()\` over the corpus in"
    echo "64 KiB pieces, first as the processor chooses (folding with carry-less multiplication where"
    echo "CPUID reports it), then with the tables only, as on a processor without it. The machine is"
    echo "shared, so figures move by several per cent from run to run; the ratios, measured in the"
    echo "same rounds, move less."
    echo
    echo "What bounds the decoder against libdeflate here: the qvsfx column includes the run's two"
    echo "copies (compressed bytes into the input buffer, each window flush out of the window), which"
    echo "memory-to-memory decoding has not: a stored block's bytes are copied two or three times"
    echo "against once. The literal/length root table has 10 index bits, not 11, so that"
    echo "every table fits the run's 10,240-byte work buffer. And the window beyond the decoded"
    echo "bytes must stay as it was (later matches and the next member may read it), so the fast"
    echo "loop's word copies that run past a match keep those bytes aside and put them back."
    echo
    echo "The 10,240-byte work buffer is one of the run's three fixed buffers (with the 61,440-byte"
    echo "input and the 65,536-byte window), so the 11-bit root table libdeflate uses does not fit."
    echo "Tried and not kept: the fast loop compiled a second time for BMI2 (shrx, bzhi) and chosen"
    echo "by CPUID measured 0.66x libdeflate against 0.70x without it on this machine (two runs)."
    echo "Kept: a short pattern's copy (distance below a word) stores two words a step, which took"
    echo "the repetitive class from 0.57x to 0.60x libdeflate."
    echo
    echo "## Last result ($(date -u +%Y-%m-%d))"
    echo
    machine
    echo
    echo "### Native build (x86-64, 64-bit bit buffer)"
    echo
    echo "$native"
    if [ -n "$win" ]; then
      echo
      echo "### Windows build (i686, 32-bit bit buffer), under Wine"
      echo
      echo "$win"
    fi
  } > "$doc"
  echo "wrote $doc"
fi
