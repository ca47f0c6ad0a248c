"""What the download addresses serve when no test has set a rule for them,
so that the demo's download page (html/download/routes.html) fetches a file:
the paper fixtures/demo/paper.mr (written by tools/mrdoc from paper.json)
for the prepared paper and the problem set, and a one-page PDF for the
resource. Each goes as an attachment under the name the page expects. A
served root without the demo folder (a benchmark's, a test's) answers as
before: its own file at the address, or 404."""

import os

# address: (file under the root, name suggested to the browser, type)
DEMO_FILES = {
    "/service/mxhj/mxhj/resource": ("demo/paper.mr", "paper.mr", "application/octet-stream"),
    "/service/msct/problem/addDownload": ("demo/paper.mr", "set.mr", "application/octet-stream"),
    "/source/paper/a.pdf": ("demo/resource.pdf", "a.pdf", "application/pdf"),
}


def serving(relative, name, kind):
    def demo_file(request, state):
        full = os.path.join(state.root, relative)
        if not os.path.isfile(full):
            return None
        return {"file": full, "headers": {
            "Content-Type": kind,
            "Content-Disposition": 'attachment; filename="%s"' % name,
        }}
    return demo_file


ROUTES = {}
for _address, _served in DEMO_FILES.items():
    ROUTES[("GET", _address)] = ROUTES[("HEAD", _address)] = serving(*_served)
