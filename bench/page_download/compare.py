#!/usr/bin/python3
"""Times one page download through MirelDesk's manager path (page -> engine
-> WebClient's route -> Grablet -> file) and curl on the same file from the
same loopback server, alternately, and prints wall time and CPU seconds of
each with the ratios (medians over the runs). The CPU time of the page run
includes the engine's own processes."""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grablet"))
from compare import run_alternately, start_service, summarise, timed  # noqa: E402

RESOURCE = "service/mxhj/mxhj/resource"
MATCH = "resource"  # the name the engine suggests for it


def lay_out_site(served, fixtures, size_mb):
    """The download page, its script and the file, under the served root."""
    for page in ("html/download/routes.html", "html/js/section.js"):
        os.makedirs(os.path.dirname(os.path.join(served, page)), exist_ok=True)
        shutil.copy(os.path.join(fixtures, page), os.path.join(served, page))
    source = os.path.join(served, RESOURCE)
    os.makedirs(os.path.dirname(source))
    block = os.urandom(1024 * 1024)
    with open(source, "wb") as f:
        for _ in range(size_mb):
            f.write(block)
    return source


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True, help="scratch folder, removed by the caller")
    parser.add_argument("--size-mb", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--fetch", required=True, help="the page_fetch program")
    parser.add_argument("--service", required=True, help="tests/service/mirel_service.py")
    parser.add_argument("--fixtures", required=True, help="tests/service/fixtures")
    args = parser.parse_args()

    served = os.path.join(args.work, "served")
    downloads = os.path.join(args.work, "downloads") + "/"
    os.makedirs(downloads)
    source = lay_out_site(served, args.fixtures, args.size_mb)
    size = os.path.getsize(source)

    service, host = start_service(args.service, served)
    root = "http://%s" % host
    phase_file = os.path.join(args.work, "phase.txt")
    phases = []

    def page_run(command):
        figures = timed(command)
        with open(phase_file) as f:
            phases.append(tuple(float(x) for x in f.read().split()))
        return figures

    commands = {
        "page": ([args.fetch, root, downloads, MATCH, str(size), phase_file],
                 os.path.join(downloads, "page.mr")),
        "curl": (["curl", "--silent", "--show-error", "--fail", "-o",
                  os.path.join(downloads, "curl.mr"), "%s/%s?id=7" % (root, RESOURCE)],
                 os.path.join(downloads, "curl.mr")),
    }
    try:
        results = run_alternately(commands, source, args.runs, {"page": page_run})
    finally:
        service.kill()
        service.wait()
    print("\nWhole run (page: program start, engine start, page load, download, exit):")
    summarise(results, size, args.runs, "page", "curl")
    print("\nThe download itself (page: click to complete file, the program's CPU):")
    medians = summarise({"download": phases, "curl": results["curl"]}, size, args.runs,
                        "download", "curl")
    met = medians["download"][1] <= 2 * medians["curl"][1]
    print("aim: the download's CPU within 2x of curl's: %s" % ("met" if met else "NOT met"))

if __name__ == "__main__":
    main()
