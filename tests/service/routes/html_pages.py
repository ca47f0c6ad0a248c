"""The section pages' shared script, never cached: each page that is read
to its end asks the service for it again, with the page as its Referer, so
tests see every page load."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "fixtures", "html", "js", "section.js")


def section_script(request, state):
    path = os.path.join(state.root, "html", "js", "section.js")
    if not os.path.isfile(path):
        path = SCRIPT
    with open(path, "rb") as f:
        body = f.read()
    return 200, {"Content-Type": "application/javascript; charset=utf-8",
                 "Cache-Control": "no-store"}, body


ROUTES = {
    ("GET", "/html/js/section.js"): section_script,
}
