#!/usr/bin/python3
"""Upload benchmark: packing and FTP sending against the usual tools.

1. Packs about 200 MB of generated mixed files (text, binary, small files)
   with MirelDesk's zip writer and with `zip -6 -r`; compares time and size.
2. Sends a 1 GiB file to a loopback FTP server (tests/support/ftp_server.py)
   with MirelDesk's uploader and with `curl -T`; compares time and CPU.
Each figure is the median of the runs; CPU is user + system of the program.
"""

import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time

WORDS = ("lesson exercise answer video teacher student chapter course "
         "课程 练习 答案 视频 第一章 方程 函数 几何 概率 统计").split()


def make_mixed(folder, total_mb):
    rnd = random.Random(16)
    os.makedirs(folder)
    made = 0
    target = total_mb << 20
    index = 0
    while made < target:
        kind = index % 4
        path = os.path.join(folder, "f%03d" % index)
        if kind == 0:  # text
            size = 5 << 20
            line = " ".join(rnd.choice(WORDS) for _ in range(4096)).encode() + b"\n"
            data = (line * (size // len(line) + 1))[:size]
        elif kind == 1:  # incompressible
            size = 6 << 20
            data = rnd.randbytes(size)
        elif kind == 2:  # a small alphabet
            size = 3 << 20
            data = bytes(rnd.choice(b"ACGT") for _ in range(1 << 16)) * (size >> 16)
        else:  # a folder of small files
            sub = path + "_small"
            os.makedirs(sub)
            size = 0
            for k in range(64):
                piece = rnd.randbytes(4096) + b"x" * 12288
                with open(os.path.join(sub, "s%02d.txt" % k), "wb") as out:
                    out.write(piece)
                size += len(piece)
            made += size
            index += 1
            continue
        with open(path, "wb") as out:
            out.write(data)
        made += size
        index += 1
    return made


def measure(command, cwd=None, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def median_of(runs, command, cleanup, **kw):
    walls, cpus = [], []
    for _ in range(runs):
        wall, cpu = measure(command, **kw)
        walls.append(wall)
        cpus.append(cpu)
        cleanup()
    return statistics.median(walls), statistics.median(cpus)


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def start_ftp(script, root, user, password):
    os.makedirs(root)
    server = subprocess.Popen(["/usr/bin/python3", script, "--root", root, "--user", user,
                               "--password", password],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if not line.startswith("READY "):
        sys.exit("the FTP server did not start")
    return server, int(line.split()[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--ftp-server", required=True)
    parser.add_argument("--pack-mb", type=int, default=200)
    parser.add_argument("--upload-mb", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    work = args.work

    src = os.path.join(work, "src")
    made = make_mixed(src, args.pack_mb)
    ours_zip = os.path.join(work, "ours.zip")
    zip_zip = os.path.join(work, "zip.zip")
    ours_size = zip_size = 0

    def keep_sizes():
        nonlocal ours_size, zip_size
        if os.path.exists(ours_zip):
            ours_size = os.path.getsize(ours_zip)
        if os.path.exists(zip_zip):
            zip_size = os.path.getsize(zip_zip)
        remove(ours_zip)
        remove(zip_zip)

    pack_ours = median_of(args.runs, [args.bench, "pack", ours_zip, src], keep_sizes)
    pack_zip = median_of(args.runs, ["zip", "-6", "-r", "-q", zip_zip, "src"], keep_sizes,
                         cwd=work)

    big = os.path.join(work, "big.bin")
    block = random.Random(1).randbytes(64 << 20)
    with open(big, "wb") as out:
        for _ in range(args.upload_mb // 64):
            out.write(block)
    user, password = "bench", "bench-throwaway"
    ftp_root = os.path.join(work, "ftp")
    server, port = start_ftp(args.ftp_server, ftp_root, user, password)
    netrc = os.path.join(work, "netrc")
    with open(netrc, "w") as out:
        out.write("machine 127.0.0.1 login %s password %s\n" % (user, password))
    os.chmod(netrc, 0o600)
    env = dict(os.environ, MIREL_BENCH_FTP_PASSWORD=password)
    try:
        sent = lambda: shutil.rmtree(os.path.join(ftp_root, "b"), ignore_errors=True)
        up_ours = median_of(args.runs, [args.bench, "upload", big, "127.0.0.1", str(port), user,
                                        "b/ours.bin"], sent, env=env)
        up_curl = median_of(args.runs, ["curl", "-sS", "--netrc-file", netrc, "--ftp-create-dirs",
                                        "-T", big, "ftp://127.0.0.1:%d/b/curl.bin" % port], sent)
    finally:
        server.stdin.close()
        server.wait()

    print("pack %d MB of mixed files (median of %d)" % (made >> 20, args.runs))
    print("  MirelDesk zip   %6.2f s wall %6.2f s CPU  %6.1f MB" %
          (pack_ours[0], pack_ours[1], ours_size / 1e6))
    print("  zip -6 -r       %6.2f s wall %6.2f s CPU  %6.1f MB" %
          (pack_zip[0], pack_zip[1], zip_size / 1e6))
    print("  speed %.2fx zip's (aim >= 0.9), size %.3fx zip's" %
          (pack_zip[0] / pack_ours[0], ours_size / zip_size))
    print("upload %d MiB to the loopback FTP server (median of %d)" % (args.upload_mb, args.runs))
    print("  MirelDesk       %6.2f s wall %6.2f s CPU" % up_ours)
    print("  curl -T         %6.2f s wall %6.2f s CPU" % up_curl)
    print("  CPU %.2fx curl's (aim <= 2), wall %.2fx curl's" %
          (up_ours[1] / up_curl[1], up_ours[0] / up_curl[0]))


if __name__ == "__main__":
    main()
