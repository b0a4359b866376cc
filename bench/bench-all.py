#!/usr/bin/env python3
"""Everything the project measures, in one run, side by side: extraction by qvsfx-cli
on one thread and on all cores against Info-ZIP unzip, 7-Zip and bsdtar on a deflate, a Deflate64, a stored and a
many-small-files archive, with each tool's peak memory; the builder qvsfx-make (one
thread and all, levels 6, 9 and 12) against zip -6, zip -9, 7-Zip's deflate and 7-Zip
-mx=9, time and payload size; and the decoder and CRC-32 against zlib and libdeflate,
natively and under Wine (scripts/bench-inflate.sh). Writes docs/benchmark.md.

    bench/bench-all.py [--rounds N] [--no-inflate] [--no-doc] [--extraction-only]

Times are medians of interleaved rounds (each tool once per round, in turn), and every
ratio is of two medians of the same run; the machine is shared, so single figures move
by several per cent between runs. Peak memory is the maximum resident set of the
process (GNU time's %M). Nothing here asserts a time: this prints and records.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import date

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(HERE, "build/native/src/apps/qvsfx-cli")
MAKE = os.path.join(HERE, "build/native/src/apps/qvsfx-make")
CORPUS = os.path.join(HERE, "build/bench-corpus")


def run_timed(cmd, cwd=None):
    """Wall seconds and peak resident kilobytes of one command (output discarded)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        start = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name] + cmd, cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        lines = [l for l in open(t.name).read().split("\n") if l.strip().isdigit()]
    if r.returncode != 0:
        raise SystemExit("failed (%d): %s" % (r.returncode, " ".join(cmd)))
    return wall, int(lines[-1]) if lines else 0


def make_tree(root):
    """The bench tree: the decoder corpus's classes (text, source, binaries, compressed,
    repetitive; about 43 MB) copied twice, in folders."""
    if not os.path.isdir(CORPUS):
        raise SystemExit("no corpus: run scripts/bench-inflate.sh once (it makes build/bench-corpus)")
    for copy in range(2):
        for cls in ("text", "source", "binary", "compressed", "repetitive"):
            src = os.path.join(CORPUS, cls)
            dst = os.path.join(root, "copy%d" % copy, cls)
            shutil.copytree(src, dst)


def make_small_tree(root, count=16000):
    """16,000 small files (100 to 4,000 bytes of text and binary) in 80 folders."""
    r = random.Random(16)
    words = open(os.path.join(HERE, "README.md"), encoding="utf-8").read().split()
    for i in range(count):
        d = os.path.join(root, "d%02d" % (i % 80))
        os.makedirs(d, exist_ok=True)
        n = r.randint(100, 4000)
        if i % 4 == 0:
            data = bytes(r.getrandbits(8) for _ in range(n))
        else:
            data = " ".join(r.choice(words) for _ in range(n // 6)).encode()[:n]
        with open(os.path.join(d, "f%05d.%s" % (i, "bin" if i % 4 == 0 else "txt")), "wb") as f:
            f.write(data)


def tree_bytes(root):
    total = 0
    for dirpath, _, files in os.walk(root):
        for f in files:
            total += os.path.getsize(os.path.join(dirpath, f))
    return total


def write_limit(work, src, out, rounds):
    """The median time to create, write, date and close the tree's files from memory, one
    open (O_CREAT | O_EXCL), write, futimens and close per file, the folders made
    beforehand and untimed (bench/write_limit.cpp, compiled here): what an extractor
    cannot beat on this file system."""
    program = os.path.join(work, "qvsfx-write-limit")
    if not os.access(program, os.X_OK):
        subprocess.run(["g++", "-O2", "-std=c++20", os.path.join(HERE, "bench/write_limit.cpp"), "-o", program],
                       check=True)
    r = subprocess.run([program, src, out, str(rounds)], check=True, stdout=subprocess.PIPE, text=True)
    return float(r.stdout)


def median_rounds(tools, rounds, prepare=None):
    """tools: name -> command (list) or None; returns name -> (median s, max peak KB)."""
    times = {name: [] for name in tools}
    peaks = {name: 0 for name in tools}
    names = [n for n in tools if tools[n]]
    for r in range(rounds):
        for k in range(len(names)):
            name = names[(k + r) % len(names)]
            if prepare:
                prepare(name)
            wall, peak = run_timed(tools[name])
            times[name].append(wall)
            peaks[name] = max(peaks[name], peak)
    return {n: (statistics.median(times[n]), peaks[n]) for n in names}


def extraction(work, rounds, lines):
    tree = os.path.join(work, "tree")
    small = os.path.join(work, "small")
    make_tree(tree)
    make_small_tree(small)
    archives = {}

    def zip_of(name, folder, args):
        path = os.path.join(work, name)
        subprocess.run(["zip", "-q", "-r"] + args + [path, "."], cwd=folder, check=True)
        archives[name] = path

    zip_of("deflate.zip", tree, ["-6"])
    zip_of("stored.zip", tree, ["-0"])
    zip_of("small.zip", small, ["-6"])
    d64 = os.path.join(work, "deflate64.zip")
    subprocess.run(["7z", "a", "-bd", "-tzip", "-mm=Deflate64", "-mx=5", d64, "."], cwd=tree, check=True,
                   stdout=subprocess.DEVNULL)
    archives["deflate64.zip"] = d64

    out = os.path.join(work, "out")

    def fresh(_):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)

    threads = min(len(os.sched_getaffinity(0)), 16)
    lines.append("## Extraction (one thread and all cores)\n")
    lines.append("Each tool extracts the whole archive into an empty folder (made afresh before every "
                 "extraction, outside the timing). `qvsfx-cli -overwrite -DIRECTORIES --dest=DIR` (the folders "
                 "recreated, as the other tools do) on one thread "
                 "(`--threads=1`) and on all cores (its default: one thread per processor, here %d), "
                 "`unzip -o -q -d DIR`, "
                 "`7z x -y -oDIR` (7-Zip 16.02; it decodes on one thread here), `bsdtar -xf ARCHIVE -C DIR` "
                 "(libarchive has no Deflate64 decoder). Ratios: the peer's median time over qvsfx-cli's on one "
                 "thread (above 1: qvsfx-cli is faster); *all/1*: the one-thread time over the all-cores time. "
                 "*Limit*: the write limit (see write_limit in the script), and *share*: the limit's time over "
                 "qvsfx-cli's, how close extraction comes to it (one thread, all cores).\n" % threads)
    lines.append("| archive | MB | files | qvsfx-cli 1 s | qvsfx-cli all s | unzip s | 7z s | bsdtar s | /unzip "
                 "| all: /unzip | /7z | /bsdtar | all/1 | limit s | share 1 | share all | peak KB 1 | peak KB all "
                 "| unzip KB | 7z KB | bsdtar KB |")
    lines.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    summary = {}
    limits = {}
    for name in ("deflate.zip", "deflate64.zip", "stored.zip", "small.zip"):
        a = archives[name]
        tools = {
            "qvsfx1": [CLI, "-overwrite", "-DIRECTORIES", "--threads=1", "--dest=" + out, a],
            "qvsfx": [CLI, "-overwrite", "-DIRECTORIES", "--dest=" + out, a],
            # Decoding and checking alone, no files: with the write limit, what one thread's time is made of.
            "qvsfx1test": [CLI, "-test", "--threads=1", a],
            "unzip": ["unzip", "-o", "-q", a, "-d", out],
            "7z": ["7z", "x", "-y", "-bd", "-o" + out, a],
            "bsdtar": None if name == "deflate64.zip" else ["bsdtar", "-xf", a, "-C", out],
        }
        res = median_rounds(tools, rounds, fresh)
        src = small if name == "small.zip" else tree
        mb = tree_bytes(src) / 1e6
        files = sum(len(f) for _, _, f in os.walk(src))
        q = res["qvsfx1"][0]
        qa = res["qvsfx"][0]
        limit = limits.setdefault(src, write_limit(work, src, out, rounds))

        def ratio(peer):
            return "%.2f" % (res[peer][0] / q) if peer in res else "-"

        def secs(peer):
            return "%.3f" % res[peer][0] if peer in res else "-"

        def peak(peer):
            return "{:,}".format(res[peer][1]) if peer in res else "-"

        lines.append("| %s | %.0f | %s | %s | %s | %s | %s | %s | %s | %.2f | %s | %s | %.2f | %.3f | %.0f%% | %.0f%% "
                     "| %s | %s | %s | %s | %s |" % (
            name, mb, "{:,}".format(files), secs("qvsfx1"), secs("qvsfx"), secs("unzip"), secs("7z"), secs("bsdtar"),
            ratio("unzip"), res["unzip"][0] / qa, ratio("7z"), ratio("bsdtar"), q / qa, limit, limit / q * 100,
            limit / qa * 100, peak("qvsfx1"), peak("qvsfx"), peak("unzip"), peak("7z"), peak("bsdtar")))
        summary[name] = {"unzip_1": res["unzip"][0] / q, "unzip_all": res["unzip"][0] / qa, "peak_1": res["qvsfx1"][1],
                         "peak_all": res["qvsfx"][1], "limit_vs_unzip": res["unzip"][0] / limit,
                         "all_over_limit": qa / limit, "all_vs_1": q / qa, "threads": threads,
                         "one": q, "test_1": res["qvsfx1test"][0], "limit": limit, "unzip": res["unzip"][0]}
        print(lines[-1], flush=True)
    lines.append("")
    return tree, summary


def extraction_summary(ex):
    """The summary's extraction lines from extraction()'s figures."""
    names = ("deflate.zip", "deflate64.zip", "stored.zip", "small.zip")
    return [
        "- extraction against unzip, one thread: deflate %.2fx, Deflate64 %.2fx, stored %.2fx, 16,000 small files "
        "%.2fx; peak memory of qvsfx-cli %s KB at most" % (
            tuple(ex[n]["unzip_1"] for n in names) + ("{:,}".format(max(v["peak_1"] for v in ex.values())),)),
        "- all cores (%d threads): deflate %.2fx, Deflate64 %.2fx, stored %.2fx, small files %.2fx unzip; %.2fx to "
        "%.2fx the one-thread speed; the deflate archive at %.2fx the write limit's time; peak memory %s KB at most" % (
            (ex["deflate.zip"]["threads"],) + tuple(ex[n]["unzip_all"] for n in names) +
            (min(ex[n]["all_vs_1"] for n in names), max(ex[n]["all_vs_1"] for n in names),
             ex["deflate.zip"]["all_over_limit"], "{:,}".format(max(v["peak_all"] for v in ex.values())))),
        "- the write limit itself against unzip (what no extractor can pass here): deflate tree %.2fx, "
        "small files %.2fx" % (ex["deflate.zip"]["limit_vs_unzip"], ex["small.zip"]["limit_vs_unzip"]),
        small_files_bound(ex["small.zip"]),
    ]


def small_files_bound(s):
    """What one thread's time on the small files is made of: the write limit (the files'
    own system calls) plus decoding and checking the members (qvsfx-cli -test, which
    makes no file), against the time that twice unzip's speed would need."""
    parts = s["limit"] + s["test_1"]
    return ("- small files on one thread: %.3f s = write limit %.3f s + decoding and checking %.3f s "
            "(-test, no files) within %+.1f%%; twice unzip's speed needs %.3f s, %.0f%% of the write limit and "
            "decoding together, %.0f%% of the write limit alone" % (
                s["one"], s["limit"], s["test_1"], (s["one"] / parts - 1) * 100, s["unzip"] / 2,
                s["unzip"] / 2 / parts * 100, s["unzip"] / 2 / s["limit"] * 100))


def payload_size(path, stub_size):
    return os.path.getsize(path) - stub_size


def builder(work, tree, rounds, lines):
    stub = os.path.join(work, "stub.bin")
    with open(stub, "wb") as f:
        f.write(b"MZ" + b"\0" * 10)
    mb = tree_bytes(tree) / 1e6
    outs = {}
    threads = min(os.cpu_count() or 1, 16)

    def qv(level, j):
        o = os.path.join(work, "qv-l%d-j%d.exe" % (level, j))
        outs["qvsfx-make -l %d -j %d" % (level, j)] = o
        return [MAKE, "-q", "-l", str(level), "-j", str(j), "--stub", stub, "-o", o, tree]

    def zp(level):
        o = os.path.join(work, "zip%d.zip" % level)
        outs["zip -%d" % level] = o
        return ["sh", "-c", "rm -f '%s' && cd '%s' && zip -q -r -%d '%s' ." % (o, tree, level, o)]

    def sz(level, mt):
        o = os.path.join(work, "7z-mx%d.zip" % level)
        outs["7z -tzip -mx=%d" % level] = o
        return ["sh", "-c", "rm -f '%s' && cd '%s' && 7z a -bd -tzip -mx=%d -mmt=%s '%s' . >/dev/null" % (
            o, tree, level, mt, o)]

    tools = {
        "qvsfx-make -l 6 -j 1": qv(6, 1),
        "qvsfx-make -l 6 -j %d" % threads: qv(6, threads),
        "qvsfx-make -l 9 -j %d" % threads: qv(9, threads),
        "qvsfx-make -l 12 -j %d" % threads: qv(12, threads),
        "zip -6": zp(6),
        "zip -9": zp(9),
        "7z -tzip -mx=5": sz(5, "on"),
        "7z -tzip -mx=9": sz(9, "on"),
    }
    # 7-Zip's -mx=9 takes a minute a round: at most three rounds here.
    res = median_rounds(tools, min(rounds, 3))
    base = res["zip -6"][0]
    lines.append("## Builder\n")
    lines.append("The bench tree (%.0f MB) packed; qvsfx-make with a 12-byte stub, so its size is the "
                 "payload (archive and configuration block). `-j %d`: every processor of this machine. "
                 "Speed: zip -6's median time over the tool's; size: against zip -9's.\n" % (mb, threads))
    lines.append("| tool | median s | speed vs zip -6 | bytes | size vs zip -9 | peak KB |")
    lines.append("|---|---:|---:|---:|---:|---:|")
    z9 = os.path.getsize(outs["zip -9"])
    for name in tools:
        s = os.path.getsize(outs[name]) - (12 if name.startswith("qvsfx") else 0)
        lines.append("| %s | %.2f | %.2fx | %s | %+.2f%% | %s |" % (
            name, res[name][0], base / res[name][0], "{:,}".format(s), (s / z9 - 1) * 100,
            "{:,}".format(res[name][1])))
        print(lines[-1], flush=True)
    same = open(outs["qvsfx-make -l 6 -j 1"], "rb").read() == open(outs["qvsfx-make -l 6 -j %d" % threads], "rb").read()
    lines.append("\nqvsfx-make -l 6: the output of -j %d is %s the output of -j 1.\n" % (
        threads, "byte for byte" if same else "NOT"))
    return {
        "speed_j": base / res["qvsfx-make -l 6 -j %d" % threads][0],
        "speed_1": base / res["qvsfx-make -l 6 -j 1"][0],
        "l12_vs_zip9": (os.path.getsize(outs["qvsfx-make -l 12 -j %d" % threads]) - 12) / z9 - 1,
        "l6_vs_zip6": (os.path.getsize(outs["qvsfx-make -l 6 -j 1"]) - 12) / os.path.getsize(outs["zip -6"]) - 1,
        "threads": threads,
    }


def builder_classes(work, tree, lines):
    """Level 12 against zip -9 and 7-Zip -mx=9 class by class (sizes only): what bounds the
    whole tree's figure is the share of data no deflate encoder can shrink."""
    stub = os.path.join(work, "stub.bin")
    lines.append("Sizes class by class (one copy of each class; payload bytes, against zip -9):\n")
    lines.append("| class | MB | zip -9 | 7z -mx=9 | qvsfx-make -l 12 | 7z vs zip -9 | -l 12 vs zip -9 |")
    lines.append("|---|---:|---:|---:|---:|---:|---:|")
    result = {}
    for cls in ("text", "source", "binary", "compressed", "repetitive"):
        src = os.path.join(tree, "copy0", cls)
        z, s, q = (os.path.join(work, "class-%s.%s" % (cls, ext)) for ext in ("zip", "7z.zip", "exe"))
        for o in (z, s, q):
            if os.path.exists(o):
                os.remove(o)
        subprocess.run(["zip", "-q", "-r", "-9", z, "."], cwd=src, check=True)
        subprocess.run(["7z", "a", "-bd", "-tzip", "-mx=9", s, "."], cwd=src, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([MAKE, "-q", "-l", "12", "--stub", stub, "-o", q, src], check=True)
        zs, ss, qs = os.path.getsize(z), os.path.getsize(s), payload_size(q, 12)
        result[cls] = qs / zs - 1
        lines.append("| %s | %.1f | %s | %s | %s | %+.2f%% | %+.2f%% |" % (
            cls, tree_bytes(src) / 1e6, "{:,}".format(zs), "{:,}".format(ss), "{:,}".format(qs),
            (ss / zs - 1) * 100, (qs / zs - 1) * 100))
        print(lines[-1], flush=True)
    lines.append("\nThe compressed class (gzip files, PNG images, Java archives) is half of the compressed "
                 "payload and no deflate encoder shrinks it further, so it bounds the whole tree's gain.\n")
    return result


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--no-inflate", action="store_true")
    p.add_argument("--no-doc", action="store_true")
    p.add_argument("--extraction-only", action="store_true",
                   help="only the extraction table and its summary, printed (docs/benchmark.md left alone)")
    args = p.parse_args()
    for tool in ("zip", "unzip", "7z", "bsdtar"):
        if not shutil.which(tool):
            raise SystemExit("missing %s (scripts/install-deps.sh installs it)" % tool)
    if not (os.access(CLI, os.X_OK) and os.access(MAKE, os.X_OK)):
        subprocess.run([os.path.join(HERE, "scripts/build.sh"), "native"], check=True, stdout=subprocess.DEVNULL)
    if args.extraction_only:
        work = tempfile.mkdtemp(prefix="qvsfx-bench-extract.")
        try:
            lines = []
            _, ex = extraction(work, args.rounds, lines)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print("\n".join(lines + extraction_summary(ex)))
        return
    inflate_text = ""
    if not args.no_inflate:
        cmd = [os.path.join(HERE, "scripts/bench-inflate.sh"), "--runs", str(args.rounds), "--i686-peers"]
        if args.no_doc:
            cmd.append("--no-doc")
        inflate_text = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True).stdout
        print(inflate_text, flush=True)
    cpu = subprocess.run(["sh", "-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"], stdout=subprocess.PIPE,
                         text=True).stdout.strip()
    lines = ["# Benchmark: everything side by side", "",
             "`bench/bench-all.py` made this file (%s; %s, %d logical processors; "
             "one run: medians of %d interleaved rounds)." % (date.today().isoformat(), cpu, os.cpu_count(), args.rounds),
             ""]
    work = tempfile.mkdtemp(prefix="qvsfx-bench-all.")
    try:
        tree, ex = extraction(work, args.rounds, lines)
        b = builder(work, tree, args.rounds, lines)
        b["classes"] = builder_classes(work, tree, lines)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    lines.append("## Decoder and CRC-32\n")
    lines.append("From scripts/bench-inflate.sh in the same run; the tables and what bounds the decoder are "
                 "in [inflate-benchmark.md](inflate-benchmark.md).\n")
    for l in inflate_text.split("\n"):
        if l.startswith("| all") or l.startswith("| crc32") or l.startswith("native") or l.startswith("win32") \
                or l.startswith("i686") or l.startswith("libdeflate") or l.startswith("| class") or l.startswith("|---"):
            lines.append(l)
    lines.append("")
    lines.append("## Summary\n")
    lines.extend(extraction_summary(ex))
    lines.append("- builder, level 6: %.2fx zip -6 on one thread, %.2fx on %d; %+.2f%% size against zip -6; "
                 "level 12 %+.2f%% against zip -9 (%s)" % (
                     b["speed_1"], b["speed_j"], b["threads"], b["l6_vs_zip6"] * 100, b["l12_vs_zip9"] * 100,
                     ", ".join("%s %+.2f%%" % (k, v * 100) for k, v in b["classes"].items())))
    text = "\n".join(lines) + "\n"
    print(text)
    if not args.no_doc:
        with open(os.path.join(HERE, "docs/benchmark.md"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
