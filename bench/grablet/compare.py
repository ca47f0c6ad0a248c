#!/usr/bin/python3
"""Times one download of the same file from a loopback server with Grablet
and with curl, alternately, and prints wall time, CPU seconds of the client
and throughput of each with the ratios (medians over the runs)."""

import argparse
import filecmp
import os
import resource
import statistics
import subprocess
import sys
import time


def start_service(script, root):
    # Grablet always connects to port 80: a loopback address of our own.
    pid = os.getpid()
    host = "127.%d.%d.%d" % (251 + pid % 4, (pid >> 2) & 0xFF, 1 + (pid >> 10) % 254)
    service = subprocess.Popen(
        [sys.executable, script, "--host", host, "--port", "80", "--root", root, "--stdin-exit"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready = service.stdout.readline().strip()
    if not ready.startswith("READY "):
        service.kill()
        sys.exit("the service did not start: %r" % ready)
    return service, host


def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def run_alternately(commands, source, runs, timers=None):
    """Runs each (command, target) of the dict in turn, `runs` times; each
    must leave `source`'s bytes in its target, which is then removed.
    `timers` may give a name its own timing function in place of timed().
    Returns {name: [(wall, cpu), ...]}."""
    size = os.path.getsize(source)
    results = {name: [] for name in commands}
    for run in range(runs):
        for name, (command, target) in commands.items():
            wall, cpu = (timers or {}).get(name, timed)(command)
            if not filecmp.cmp(source, target, shallow=False):
                sys.exit("%s: the downloaded file differs" % name)
            os.remove(target)
            results[name].append((wall, cpu))
            print("run %d %-7s wall %7.3f s  cpu %7.3f s  %8.1f MB/s"
                  % (run + 1, name, wall, cpu, size / wall / 1e6), flush=True)
    return results


def summarise(results, size, runs, measured, reference):
    """Prints the medians of each and the ratios of `measured` to `reference`;
    returns the medians as {name: (wall, cpu)}."""
    print()
    print("%d MiB, median of %d runs" % (size >> 20, runs))
    print("%-12s %10s %10s %12s" % ("", "wall s", "cpu s", "MB/s"))
    medians = {}
    for name, rows in results.items():
        wall = statistics.median(r[0] for r in rows)
        cpu = statistics.median(r[1] for r in rows)
        medians[name] = (wall, cpu)
        print("%-12s %10.3f %10.3f %12.1f" % (name, wall, cpu, size / wall / 1e6))
    m, r = medians[measured], medians[reference]
    print("%-12s %10.2f %10.2f %12.2f" % ("%s/%s" % (measured[:5], reference[:5]),
                                          m[0] / r[0], m[1] / r[1], r[0] / m[0]))
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True, help="scratch folder, removed by the caller")
    parser.add_argument("--size-mb", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--fetch", required=True, help="the grablet_fetch program")
    parser.add_argument("--service", required=True, help="tests/service/mirel_service.py")
    args = parser.parse_args()

    served = os.path.join(args.work, "served")
    downloads = os.path.join(args.work, "downloads") + "/"
    os.makedirs(served)
    os.makedirs(downloads)
    source = os.path.join(served, "big.bin")
    block = os.urandom(1024 * 1024)
    with open(source, "wb") as f:
        for _ in range(args.size_mb):
            f.write(block)
    size = os.path.getsize(source)

    service, host = start_service(args.service, served)
    url = "http://%s/big.bin" % host
    commands = {
        "grablet": ([args.fetch, url, downloads, "big.bin"], os.path.join(downloads, "big.bin")),
        "curl": (["curl", "--silent", "--show-error", "--fail", "-o",
                  os.path.join(downloads, "big.bin"), url], os.path.join(downloads, "big.bin")),
    }
    try:
        results = run_alternately(commands, source, args.runs)
    finally:
        service.kill()
        service.wait()
    summarise(results, size, args.runs, "grablet", "curl")

if __name__ == "__main__":
    main()
