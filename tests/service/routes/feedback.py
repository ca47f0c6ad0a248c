"""The feedback form's endpoint. The service takes a multipart form whose
"content" part holds the suggestion and answers in JSON: status 0 when it
took the report, 1 when the form had no suggestion. Tests read what was
sent through the capture (GET /__control/requests)."""

import json
import re

PATH = "/service/grzx/feedback/addFeedbackForPc"


def form_parts(request):
    """The text parts of a multipart body, by name (the first of a name)."""
    kind = request.headers.get("Content-Type", "")
    found = re.search(r"boundary=(.+)$", kind)
    if not found:
        return {}
    boundary = b"--" + found.group(1).strip().encode("latin-1")
    parts = {}
    for part in request.body.split(boundary):
        head, _, value = part.partition(b"\r\n\r\n")
        name = re.search(rb'name="([^"]*)"', head)
        if name and name.group(1) not in parts:
            parts[name.group(1)] = value[:-2] if value.endswith(b"\r\n") else value
    return parts


def add_feedback(request, state):
    content = form_parts(request).get(b"content", b"")
    status = 0 if content.strip() else 1
    body = json.dumps({"status": status, "msg": "ok" if status == 0 else "no content"})
    return 200, {"Content-Type": "application/json; charset=utf-8"}, body.encode("utf-8")


ROUTES = {
    ("POST", PATH): add_feedback,
}
