#!/usr/bin/env bash
# Measures the inflater against zlib and libdeflate, natively and in the 32-bit Windows
# build under Wine, and writes the tables to docs/inflate-benchmark.md.
#
#   scripts/bench-inflate.sh [--runs N] [--native-only] [--no-doc] [--i686-peers]
#
# --i686-peers also builds the benchmark program as a 32-bit x86 Linux program (g++ -m32,
# with Debian's i386 zlib and libdeflate, installed here if missing) and runs it, so that
# libdeflate's decoder, zlib's and the product's 32-bit decoder are measured in the same
# rounds on 32-bit x86: the bound for the Windows build, which has no libdeflate.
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
i686_peers=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --native-only) native_only=1; shift ;;
    --no-doc) write_doc=0; shift ;;
    --i686-peers) i686_peers=1; shift ;;
    *) echo "usage: $0 [--runs N] [--native-only] [--no-doc] [--i686-peers]" >&2; exit 2 ;;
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
# Again with the generic forms of both decoders, as on an x86-64 processor without BMI2.
echo "native (x86-64), generic forms (no BMI2):"
native_generic=$(QVSFX_BENCH_GENERIC_LOOP=1 QVSFX_BENCH_LIBDEFLATE_NO_BMI2=1 \
  "$here/build/native/bench/qvsfx-inflate-bench" "$corpus" "$runs")
echo "$native_generic"

win=""
if [ $native_only -eq 0 ]; then
  cmake --preset win32 -DQVSFX_BENCH=ON >/dev/null
  cmake --build "$here/build/win32" -j4 --target qvsfx-inflate-bench >/dev/null
  echo "win32 (i686, under Wine):"
  win=$("$here/scripts/wine-run.sh" "$here/build/win32/bench/qvsfx-inflate-bench.exe" "Z:${corpus//\//\\}" "$runs" | tr -d '\r')
  echo "$win"
fi

i686=""
if [ $i686_peers -eq 1 ]; then
  i686=$("$here/scripts/bench-inflate-i686.sh" "$corpus" "$runs")
  echo "i686 Linux (32-bit x86, libdeflate and zlib as peers):"
  echo "$i686"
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
    echo "7), \`--native-only\`, \`--no-doc\` (do not rewrite this file), \`--i686-peers\` (below). A run takes"
    echo "a few minutes."
    echo
    echo "Figures are megabytes of output per second, medians of interleaved rounds. The product's"
    echo "decoder (qvsfx) reads through the run's 61,440-byte input buffer and writes its window"
    echo "flushes of 65,536 bytes out, as the extraction run does. \`zlib\` is zlib's \`inflate()\`"
    echo "used the same way (61,440-byte reads, output through a 65,536-byte buffer); \`zlib mem\` and"
    echo "\`libdeflate\` decode whole buffers from memory to memory. libdeflate has no streaming"
    echo "interface: \`libd io\` is libdeflate as an extractor would have to drive it, the member read in"
    echo "61,440-byte blocks into one buffer of its size, decoded whole into another and written out"
    echo "in 65,536-byte pieces, so that it pays the same copies as the qvsfx column (and holds the"
    echo "member twice in memory, where the product's buffers are fixed). The ratio columns are qvsfx"
    echo "over each of them. Method 9 (\`deflate64\`, 7-Zip's members) has no zlib decoder: the row after it"
    echo "is zlib on the same bytes compressed at level 9. The CRC-32 rows compare \`crc32_update\`"
    echo "with zlib's \`crc32()\` (in the zlib column) and \`libdeflate_crc32()\` over the corpus in"
    echo "64 KiB pieces, first as the processor chooses (folding with carry-less multiplication where"
    echo "CPUID reports it), then with the tables only, as on a processor without it. The machine is"
    echo "shared, so figures move by several per cent from run to run; the ratios, measured in the"
    echo "same rounds, move less."
    echo
    cat <<'TEXT'
How the decoder works in the run's buffers: the 13,312-byte work buffer holds every table
(an 11-bit literal/length root, as libdeflate's, and a 9-bit distance root), and the
window buffer of 328,192 bytes holds the 65,536-byte window followed by a lap of four
flushes (262,144 bytes) into which the member decodes, so that every distance reaches
back in a straight line: the fast loop copies matches in whole words that may run past
their end without a test of the distance, the window's end or what lay beyond (nothing
decoded lies there yet). Each full flush is written from where it lies; when the lap is
full its last 65,536 bytes become the window (one copy per 256 KiB, where a lap of one
flush copied every byte once more); at the end of a member the lap's last bytes take
their places in it, so that the window a later member reads is exactly that of a
circular 64 KiB decoder. Both buffers are the
run's own allocation; nothing outside the decoder depends on their sizes.

What bounds it against libdeflate here, measured on this machine (a program that decodes
the corpus the way the bench does, interleaved runs, medians; instruction counts with
Valgrind's callgrind on the text class at zlib -6):

- The fast loop's work per byte: 116.0 million instructions for the product's decoder
  against 86.0 million for libdeflate on the same streams (1.35x; 148.3 million, 1.72x,
  before this round's changes). The decoding loop is 85 to 90 per cent of the product's
  time (perf), table builds 2.4 per cent.
- The run's copies, which memory-to-memory decoding has not: the flushes copied out by
  write_output cost 3.5 per cent (940 against 975 MB/s without the copy), the window's
  copy at each full flush 1.7 per cent (as a ceiling: the copy left out, which decodes
  wrongly), and the compressed bytes copied into the input buffer.
- The 32-bit build: the loop has eight live values (input, bit buffer, bit count,
  output, table entry, table base and the two limits) for seven registers; GCC keeps
  the output pointer, the bit buffer and the table base on the stack in the literal
  path (seen in the object code), which costs loads and stores per literal.

Measured and kept this round (product's decoder, interleaved medians): the window
followed by the bytes since the last flush, in place of keeping aside the bytes the
word copies overwrite (+6 to +12 per cent); the 11-bit root (+0.5 per cent); a short
pattern's turn looked up per distance, no division per match (+1.5 per cent); root
entries filled length by length with doubling copies (+0.5 to +1.6 per cent); one
refill per iteration of the 64-bit loop (+1.8 per cent); in the 32-bit loop, the next
root entry carried between iterations (+4.9 per cent) and a distance with its extra
bits taken in one go when held (+5.8 per cent). Tried and not kept: the loop compiled
for BMI2 (0.99x), -O3 (1.01x, within the noise), 16-byte copies for distances of 16 or
more (+2 per cent on the repetitive class, -2.7 per cent on text and binaries), masks
computed rather than loaded from a table (0.99x); for the 32-bit build GCC's
-fira-region=one (0.96x), -fira-algorithm=priority (0.97x) and -fno-tree-pre (1.00x),
and a literal's code length taken from its total bits (0.98x). Not tried: two 64 KiB
laps used in turn, which would save the window's copy at each full flush (1.7 per cent
at most, above) for a test of the distance per match.

The native build, a further round (interleaved medians of 21 rounds in one program that holds
the previous decoder and the new one side by side with libdeflate; whole corpus, method
8): 912 against 970 MB/s, 1.063x, and 0.830 against 0.883 of libdeflate; text 1.07 to
1.10x, source 1.05 to 1.06x, binaries 1.05 to 1.08x, the repetitive class 1.06 to 1.08x,
Deflate64 1.06x, already-compressed data 0.99 to 1.03x. Kept, in the 64-bit loop only
(the 32-bit build compiles to the same code as before): after a match the next
root entry is looked up before the refill, from the 64 bits the last refill loaded (a
match takes at most 21 + 29 of them), so that its load no longer waits for the refill
(+3.5 per cent); the usual paths of a match laid out straight, with method 9's long
lengths (the only ones past 258, now tested on that symbol alone) and distances under a
word out of line (+2.8 per cent for both). Callgrind on the text class at zlib -6: 109.9
million instructions for the whole member against 114.2 million before, 96.7 against
101.0 million in the loop. Tried and not kept: root entries that carry two literals when
both codes fit the 11 index bits (only 5.7 per cent of literal entries in text can pair,
0.5 per cent in binaries, and the pass over the 2,048 root entries per block cost more:
0.94x over the corpus, 0.73x on source, whose members are small); a fifth word in the
copy head (0.99x); four words a step in long copies (0.97x, repetitive 0.91x); three
literals per refill in place of four (1.00x); BMI2 again (0.99x); the loop aligned to 64
bytes (1.01x, mixed); short patterns turned as two chains (+1.2 then +0.2 per cent,
within the noise); patterns of 1, 2 or 4 bytes stored without turns (repetitive +3.5 to
+5 per cent, already-compressed -1 to -3 per cent, 1.00x overall); in the table builder,
symbols without a code sorted into their own bucket in place of a test (0.99x, source
0.97x). What bounds it now: the loop waits on a chain per match (root entry, shift,
distance entry, shift, next root entry) and on mispredicted branches (literal or match,
how many literals, a copy's length and distance), not on instruction count, which is why
BMI2 and shorter paths gain little; on source, table builds and headers are about a
tenth of the time (perf), many members being small; on already-compressed data, which
decodes at copying speeds, the copies (into the lap, out through write_output, the window at
each full flush; a stored block has at most 65,535 bytes, so none covers a whole lap and
the window copy cannot be skipped within one). The same code placed at other addresses
moves by up to 5 per cent (two copies of the identical decoder in one program measured
0.94x until the functions were aligned alike), so a figure from one build carries that.

The native build, BMI2 (a further round): the x86-64 build compiles the fast loop twice,
generic and for BMI2, and runs the second where CPUID reports BMI2
(`inflate_use_generic_loop` forces the first; the tests run the reference comparisons
through both, and the fuzz target chooses by a bit of each input). In the BMI2 form the
extra bits of a length or a distance are cut from the bit buffer with BZHI (the mask
computed, which GCC compiles to that instruction) where the generic form loads the mask
from a table, and shifts by a count in a register are SHRX and SHLX. Neither half pays
alone (the loop compiled for BMI2 with the table's masks 0.99x, the masks computed
without BMI2 0.99x, above); together +7 per cent over the corpus (a program holding the
old and the new decoder, interleaved, 5 rounds, text, source, binaries and repetitive at
zlib -6: 942 against 873 MB/s); in this bench from 0.84 to 0.87-0.90 of libdeflate (the
last result below, and a run of the bench alone). libdeflate gains 8 per cent from its own BMI2 decoder here (1,018 against 941 MB/s in that
program), so the second native table, with the generic forms of both, shows the
product's generic loop against libdeflate's generic decoder. The 32-bit build keeps its
one loop: compiled for BMI2 it measured 3 to 4 per cent slower as a 32-bit x86 Linux
program (652 against 674 MB/s with the masks computed, 669 against 675 with the table's),
its seven registers being the bound there. Tried and not kept in the same round: a run
of literals going straight on into the match that ends it, without the loop's test and
refill between (0.84x); in the 32-bit loop, the calls of the rare paths (the marker's
flush, a match longer than 258 bytes) moved out of the loop, so that no register a call
clobbers is lost to the loop (1.00x, and GCC spilled as much); and, as a ceiling, the
window's settling at each member's end left out (at most +1 per cent on text and
source, whose members are the smallest).

The run's copies, measured (a further round). libdeflate has no streaming interface, so
the bench also times it as an extractor would have to drive it (`libd io`): the member
read in 61,440-byte blocks into one buffer of its size, decoded whole into another and
written out in 65,536-byte pieces, the copies that the qvsfx column pays (and the member
held twice in memory, where the product's buffers are fixed: 13,312 + 328,192 + 61,440
bytes). In that round's run, over the whole corpus (method 8), the product was at 1.00x of
libdeflate so driven and at 0.90x of libdeflate from memory to memory; by class 0.94x to
1.02x on text, source, binaries, repetitive data and the zlib row of Deflate64's data,
and 1.21x to 1.29x on already-compressed data, where libdeflate's copies of whole members
miss the cache that the product's 64 KiB flushes stay in. So of the 10 points between
the product and memory-to-memory decoding, the copies that an extractor makes take all
but 0 to 6 per class; what is left is the decoding itself (the fast loop, the window's
settling at each member's end, the table builds). Kept in the same round: the last bytes
of each input buffer, which careful steps decoded one at a time (the last 32 of every
buffer, and so of every member), are moved to a 72-byte tail in the work buffer with
zeros after them, where the fast loop may read past them, and the loop decodes them
until 9 bytes or fewer are left (it stops where an iteration could consume past them or
leave fewer than 8 of their bits held, so the careful steps and the fetch rule take over
as before). Callgrind on the source class, whose members average 19 KB: 2.2 per cent
fewer instructions (113.8 against 116.4 million), the careful steps' share from 2.1 to
0.4 million; in time within this machine's noise. A new test decodes matches of the most
bits an iteration takes (60 in method 9, 50 in method 8) through every input size from 9
to 44 bytes against the reference model; a loop bound that lets it consume the zeros fails it.

Instructions, and the order of the loop's tests (a further round). Counted with callgrind
on the text class (its four encoders, each decoded twice), leaving out libc's memcpy,
whose `rep movsb` Valgrind counts a byte at a time: the product's decoder executes 79.3
million instructions per 9.6 MB decoded, libdeflate 85.6 million. So what is left against
libdeflate is not the count of instructions but how long each waits (the chain from a
table entry through the shift to the next entry, and mispredicted branches), and the
run's copies. Kept: the 64-bit loop tests for a root literal first and resolves a
subtable pointer, the end of the block and method 9's long length in one rarely taken
branch, as the 32-bit loop already did: the loop's own instructions 6.6 per cent fewer
(504 against 471 million), and +1.2 per cent in time over the corpus (a program that
links the previous decoder and the new one and times them in alternate passes, 61
rounds, in both link orders: 1.012 and 1.020, against 0.988 and 0.996 with the two
swapped). Within this machine's noise in the bench itself: the run below shows 0.89x
libdeflate from memory to memory and 0.99x libdeflate driven as an extractor, by class
0.95x to 1.02x (1.21x to 1.25x on already-compressed data). Tried and not kept: 16-byte
copies for the rest of a match longer than 32 bytes whose distance is 16 or more
(repetitive data 0.97x to 1.00x, the other classes unchanged). Measured as a ceiling and
so not built: the window's copy at each lap's end left out (binaries and repetitive
data, whose members all pass 256 KiB, 0.98x to 1.01x: within the noise), so two 64 KiB
laps used in turn would gain nothing measurable.

Decoding without the flushes' copy (a further round). `QVSFX_BENCH_NO_COPY` times the
product's decoder with its flushes counted but not copied into the output buffer (the
output is checked with the copy), so that its output stays where the run's write takes
it from, as libdeflate's stays in its output buffer: the decoding alone against the
memory-to-memory column, but for the product's reads into its 61,440-byte input buffer.
Two such runs alternated with two ordinary ones (seven rounds each, all, method 8):
0.92x and 0.93x libdeflate, against 0.89x with the copy; by class (zlib -6 and
libdeflate -12) text 0.93x to 0.94x, source 0.94x to 0.95x, binaries 0.94x,
already-compressed data 0.90x to 0.92x, repetitive data 0.87x to 0.88x. The reads into
the input buffer, timed alone as plain copies of the packed bytes in 61,440-byte blocks,
run at about 40 GB/s here: under 1 per cent of the time on text and source, about 7 per
cent on already-compressed data, whose packed bytes are about as many as the decoded
ones (a profile in an earlier round, which counts the cache misses they cause, put them
at 3 per cent on source). So the copy out of the window is 3 to 4 points of the gap to
libdeflate, the reads 1 to 7, and the decoding itself (the fast loop, the table builds,
the window's settling at each member's end) the rest: 5 to 6 points on text, source and
binaries, about 12 on repetitive data. That is more than the `libd io` column leaves to
the decoding (0 to 6 points by class): libdeflate so driven copies into and out of
whole-member buffers, which miss the cache, where the product's flushes stay in it.
Tried in the same round and not kept (alternated runs, within the noise or worse): the
rest of a match longer than 32 bytes copied four words a step instead of two; the loop
aligned to 32 bytes; and a pattern of 1, 2 or 4 bytes stored without turning the word,
with the other short patterns turned in two chains side by side: the repetitive class's
sparse records alone (runs of zeros) went from 0.62x to 1.05x libdeflate, but text,
whose matches seldom have such distances, lost 3 per cent (the loop's code laid out
anew, it seems) and the corpus as a whole gained nothing in three alternated runs.
Nor did the same copies in a function of their own, called by the 64-bit loop for
every distance under a word, so that the loop's own code stays as it is: the call per
short match cost more than the faster copies gave, the corpus 0.83x to 0.84x libdeflate
against 0.90x to 0.92x for the unchanged decoder, repetitive data 0.68x to 0.86x
against 0.80x to 0.90x (two alternated runs of three rounds, a fuzzer sharing the
machine).

The 32-bit build against libdeflate on 32-bit x86. Debian has no libdeflate for MinGW,
so `--i686-peers` also builds the benchmark program as a 32-bit x86 Linux program
(`scripts/bench-inflate-i686.sh`: g++ -m32, the product's sources at -O2 and not
position-independent, as in the Windows build, with Debian's i386 zlib and libdeflate)
and runs it twice: with libdeflate as it chooses (its decoder compiled for BMI2, which
this processor has), then with libdeflate's generic decoder (`bench/libdeflate_no_bmi2.cpp`),
the fair peer for the product's decoder, which uses no BMI2. Over the whole corpus (all,
method 8; interleaved medians) libdeflate decodes at 2.21x to 2.28x zlib with BMI2 and
at 1.98x to 2.03x with its generic decoder, memory to memory, while the product's
32-bit decoder, through the run's buffers, is at 1.71x to 1.79x (0.86 to 0.89 of the
generic decoder). So 2.0x zlib on 32-bit x86 is libdeflate's own pace without BMI2: the
target lies at that bound, and the product would have to match libdeflate's generic
decoder while paying the run's copies (above). Under Wine the Windows build measures
1.7x to 1.8x zlib. Measured for the 32-bit loop with a program that links the old and
the new loop and times them in alternate rounds under Wine (medians, in both link
orders, which differ by up to 2 per cent): kept, a root literal tested before the
subtable step and a second root literal taken without a test of the bits held (root
codes have at most 11 bits, so two fit in the 24 held; a block whose only code is
symbol 0 with more bits, whose unused patterns are root literals of that length, goes
by careful steps), and the match copied before the refill: +1.2 per cent together.
Tried and not kept: an inner loop of literals (0.995x), the two limits folded into one
bound of the output computed from both (0.95x), the distance's root entry looked up
beside the length (0.975x), the loop compiled for BMI2 (0.97x), and the second literal
with its test of the bits held (1.00x). GCC spills the bit buffer or the output pointer
in each of them; with seven registers its allocation moves with every change.
TEXT
    echo
    echo "## Last result ($(date -u +%Y-%m-%d))"
    echo
    machine
    echo
    echo "### Native build (x86-64, 64-bit bit buffer)"
    echo
    echo "Both decoders as they choose on this processor, which has BMI2: the product's loop"
    echo "compiled for BMI2 and libdeflate's."
    echo
    echo "$native"
    echo
    echo "The generic forms of both, as on an x86-64 processor without BMI2, in a second run:"
    echo "the product's generic loop (\`QVSFX_BENCH_GENERIC_LOOP\`) and libdeflate's generic"
    echo "decoder (\`QVSFX_BENCH_LIBDEFLATE_NO_BMI2\`, \`bench/libdeflate_no_bmi2.cpp\`)."
    echo
    echo "$native_generic"
    if [ -n "$win" ]; then
      echo
      echo "### Windows build (i686, 32-bit bit buffer), under Wine"
      echo
      echo "$win"
    fi
    if [ -n "$i686" ]; then
      echo
      echo "### 32-bit x86 Linux build (i686, 32-bit bit buffer), with libdeflate"
      echo
      echo "The same program built with g++ -m32 (the product's sources at -O2, not position-"
      echo "independent, as in the Windows build) against Debian's i386 zlib"
      echo "$(dpkg-query -W -f='${Version}' zlib1g-dev:i386 2>/dev/null) and libdeflate"
      echo "$(dpkg-query -W -f='${Version}' libdeflate-dev:i386 2>/dev/null) (static, as shipped); libd/zlib is"
      echo "libdeflate over zlib, the bound for the Windows build's ratio."
      echo
      echo "$i686"
    fi
  } > "$doc"
  echo "wrote $doc"
fi
