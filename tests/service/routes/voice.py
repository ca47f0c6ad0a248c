"""The spoken-answer upload.

    POST /service/ctbj/ctbj/upsounds
        A multipart form whose "sendfile" part carries the recorded answer
        (MirelDesk's own upload), or a form-encoded body whose "test" field
        carries it in Base64 (the upload through the browser). Answers 200
        with a small page; 400 when the answer's file is missing or the
        multipart body does not end with its closing boundary.

    GET /service/ctbj/ctbj/upsounds
        The test service's own read-back (the service takes only POST): every
        upload so far, oldest first, as JSON. Each is
        {"content_type": ..., "parts": [...]} with the parts in the order
        they were sent: {"name", "filename" (null without one),
        "content_type" (null without one), "data" (Base64)}. A form-encoded
        upload lists its fields the same way, without file names. A body
        that is no well-formed form is listed with "parts": null.
"""

import base64
import json
import re
from urllib.parse import parse_qsl

PATH = "/service/ctbj/ctbj/upsounds"


def header(headers, name):
    for key, value in headers:
        if key.lower() == name.lower():
            return value
    return ""


def quoted_param(head, name):
    found = re.search(r';\s*' + name + r'="((?:[^"\\]|\\.)*)"', head)
    return found.group(1) if found else None


def multipart_parts(kind, body):
    """The parts of a multipart body in order, or None when it is not one."""
    found = re.search(r'boundary="?([^";]+)"?', kind)
    if not found:
        return None
    delimiter = b"--" + found.group(1).encode("latin-1")
    if not body.startswith(delimiter):
        return None
    parts = []
    rest = body[len(delimiter):]
    while True:
        if rest.startswith(b"--"):
            return parts
        if not rest.startswith(b"\r\n"):
            return None
        end = rest.find(b"\r\n" + delimiter)
        if end < 0:
            return None
        raw, rest = rest[2:end], rest[end + 2 + len(delimiter):]
        head, separator, data = raw.partition(b"\r\n\r\n")
        if not separator:
            return None
        head_text = head.decode("utf-8", "replace")
        disposition = ""
        content_type = None
        for line in head_text.split("\r\n"):
            key, _, value = line.partition(":")
            if key.strip().lower() == "content-disposition":
                disposition = value.strip()
            elif key.strip().lower() == "content-type":
                content_type = value.strip()
        parts.append({
            "name": quoted_param(disposition, "name"),
            "filename": quoted_param(disposition, "filename"),
            "content_type": content_type,
            "data": base64.b64encode(data).decode("ascii"),
        })


def form_parts(kind, body):
    if kind.lower().startswith("multipart/form-data"):
        return multipart_parts(kind, body)
    if kind.lower().startswith("application/x-www-form-urlencoded"):
        fields = parse_qsl(body.decode("latin-1"), keep_blank_values=True, encoding="latin-1")
        return [{
            "name": name,
            "filename": None,
            "content_type": None,
            "data": base64.b64encode(value.encode("latin-1")).decode("ascii"),
        } for name, value in fields]
    return None


def upload(request, state):
    kind = request.headers.get("Content-Type", "")
    parts = form_parts(kind, request.body) or []
    names = [part["name"] for part in parts]
    if "sendfile" not in names and "test" not in names:
        return 400, {"Content-Type": "text/plain; charset=utf-8"}, b"no answer"
    page = "<!DOCTYPE html><html><head><title>upsounds</title></head><body>ok</body></html>"
    return 200, {"Content-Type": "text/html; charset=utf-8"}, page.encode("utf-8")


def uploads(request, state):
    with state.lock:
        captured = [r for r in state.requests
                    if r["method"] == "POST" and r["path"].split("?", 1)[0] == PATH]
    listed = []
    for captured_request in captured:
        kind = header(captured_request["headers"], "Content-Type")
        body = base64.b64decode(captured_request["body"])
        listed.append({"content_type": kind, "parts": form_parts(kind, body)})
    return 200, {"Content-Type": "application/json"}, json.dumps(listed).encode("utf-8")


ROUTES = {
    ("POST", PATH): upload,
    ("GET", PATH): uploads,
}
