#!/usr/bin/python3
"""The local test service: stands in for the study service in tests and demos.

One program, started by a test (or by hand) on a loopback address:

    tests/service/mirel_service.py [--host 127.0.0.1] [--port 0] [--root DIR]
                                   [--tls-cert CERT.pem --tls-key KEY.pem]

It prints one line "READY http://HOST:PORT" on standard output once it listens,
then serves until killed (or until standard input closes, with --stdin-exit).

What it answers, in this order:
  1. rules a test has set through the control interface (a chosen reply,
     misbehaviour such as a stall or a cut connection);
  2. the service's own paths, from the route modules in routes/;
  3. files under the fixture root, with Range support.

Control interface (never part of the real service):
  POST /__control/rule      JSON rule, see Rule below
  POST /__control/reset     forget rules and captured requests
  GET  /__control/requests  JSON list of every request received so far:
                            method, path, headers, body (base64)
"""

import argparse
import base64
import importlib
import json
import os
import pkgutil
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


class Rule:
    """A reply chosen by a test for one path (exact, or a prefix with "*").

    Keys: path, status (default 200), body (text), body_base64, file (a path
    under the root whose bytes are served), headers (dict), delay (seconds
    before the reply), stall (true: accept, then never answer), hold
    (true: accept, answer nothing until /__control/release or
    stall_seconds, default 3600, and then answer as the rule says),
    close_after (bytes of the body to send before closing the connection),
    ignore_range (true: answer 200 with the whole body), content_length
    (the value to declare instead of the real one; a list: one field for
    each), header_padding (bytes of an extra header line, for over-long
    headers), stall_after (bytes of the body to send before falling silent
    for stall_seconds, default 3600, and then sending the rest), times (how
    many requests the rule serves before it expires; default unlimited).

    Misbehaviour of a hostile server: chunked (true: the body in the chunked
    transfer coding, with Content-Length still declared), range_total (the
    total that Content-Range names instead of the real size),
    no_content_range (true: a range answered 206 without Content-Range and
    with the body from byte 0), drip_header (seconds to wait before each
    byte of the reply header), repeat_to (the body repeated to that many
    bytes, streamed as it goes: a reply of gigabytes that the service never
    holds). Validators: etag and last_modified (the
    texts to send); with either, If-Range is honoured, so a Range whose
    If-Range matches neither gets the whole body (200), as a server does
    once its file has changed.

    Reply shapes: shape (a name or a list of names, applied in order) lets
    the service's own route answer and reshapes its body, as a real service
    may send the same answer: "line" (a CR LF after it), "spaced" (blanks,
    a tab and a line break around it), "bom" (a UTF-8 byte-order mark
    before it), "quoted" (as a JSON string), "envelope" (as the only member
    of {"result": ...}; a body that is JSON goes in as it is, any other as a
    string). A rule with shape and nothing else serves no reply of its own.
    """

    def __init__(self, spec):
        self.spec = spec
        self.path = spec["path"]
        self.remaining = spec.get("times")

    def only_shapes(self):
        return set(self.spec) <= {"path", "shape", "times"} and "shape" in self.spec

    def matches(self, path):
        if self.remaining is not None and self.remaining <= 0:
            return False
        if self.path.endswith("*"):
            return path.startswith(self.path[:-1])
        return path == self.path


class State:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.lock = threading.Lock()
        self.rules = []
        self.requests = []
        # Requests a "hold" rule keeps unanswered; released all at once.
        self.held = 0
        self.release = threading.Condition(self.lock)
        self.release_count = 0
        self.routes = load_routes()

    def take_rule(self, path):
        with self.lock:
            for rule in reversed(self.rules):
                if rule.matches(path):
                    if rule.remaining is not None:
                        rule.remaining -= 1
                    return rule
        return None


def load_routes():
    """Each module in routes/ exposes ROUTES: {(method, path): handler}.

    A handler takes (request, state) and returns (status, headers, body bytes),
    a dict {"file": path, "headers": {...}} to serve that file (with Range
    support) under those headers, or None to fall through to the fixture
    files.
    """
    routes = {}
    folder = os.path.join(HERE, "routes")
    if not os.path.isdir(folder):
        return routes
    for info in pkgutil.iter_modules([folder]):
        module = importlib.import_module("routes." + info.name)
        routes.update(getattr(module, "ROUTES", {}))
    return routes


def parse_range(header, size):
    """Returns (start, end) inclusive for a single "bytes=" range, or None."""
    if not header or not header.startswith("bytes="):
        return None
    first = header[len("bytes="):].split(",")[0].strip()
    start_text, _, end_text = first.partition("-")
    try:
        if start_text == "":
            length = int(end_text)
            return (max(0, size - length), size - 1)
        start = int(start_text)
        end = int(end_text) if end_text else size - 1
    except ValueError:
        return None
    return (start, min(end, size - 1))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "MirelTestService/1.0"

    def log_message(self, fmt, *args):  # quiet unless asked
        if os.environ.get("MIREL_SERVICE_VERBOSE"):
            sys.stderr.write("service: " + fmt % args + "\n")

    def setup(self):
        # The TLS handshake runs here, on the request's own thread, so a
        # client that never finishes it cannot hold up the accept loop.
        context = getattr(self.server, "tls_context", None)
        if context is not None:
            self.request.settimeout(30)
            self.request = context.wrap_socket(self.request, server_side=True)
            self.request.settimeout(None)
        super().setup()

    @property
    def state(self):
        return self.server.state

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            return self.rfile.read(length)
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            chunks = []
            while True:
                size = int(self.rfile.readline().strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    break
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
            return b"".join(chunks)
        return b""

    def do_GET(self):
        self.dispatch("GET")

    def do_POST(self):
        self.dispatch("POST")

    def do_HEAD(self):
        self.dispatch("HEAD")

    def do_PUT(self):
        self.dispatch("PUT")

    def dispatch(self, method):
        body = self.read_body()
        path = target_path(self.path)
        if path.startswith("/__control/"):
            return self.control(method, path, body)
        self.body = body
        with self.state.lock:
            self.state.requests.append({
                "method": method,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            })
        rule = self.state.take_rule(path)
        if rule and not rule.only_shapes():
            return self.reply_rule(rule, method)
        handler = self.state.routes.get((method, path)) or self.state.routes.get(("*", path))
        if handler:
            result = handler(self, self.state)
            if isinstance(result, dict):
                return self.serve_file(path, method, result["file"], result.get("headers", {}))
            if result is not None:
                status, headers, payload = result
                if not isinstance(payload, (bytes, bytearray)):
                    return self.send_stream(status, headers, payload, method)
                if rule:
                    payload = reshape(payload, rule.spec["shape"])
                return self.send_bytes(status, headers, payload, method)
        return self.serve_file(path, method)

    # -- control -----------------------------------------------------------

    def control(self, method, path, body):
        if path == "/__control/rule" and method == "POST":
            rule = Rule(json.loads(body.decode("utf-8")))
            with self.state.lock:
                self.state.rules.append(rule)
            return self.send_bytes(200, {"Content-Type": "application/json"}, b'{"ok":true}', method)
        if path == "/__control/reset" and method == "POST":
            with self.state.lock:
                self.state.rules.clear()
                self.state.requests.clear()
            return self.send_bytes(200, {"Content-Type": "application/json"}, b'{"ok":true}', method)
        if path == "/__control/held":
            with self.state.lock:
                payload = json.dumps({"held": self.state.held}).encode("utf-8")
            return self.send_bytes(200, {"Content-Type": "application/json"}, payload, method)
        if path == "/__control/release" and method == "POST":
            with self.state.lock:
                self.state.release_count += 1
                self.state.release.notify_all()
            return self.send_bytes(200, {"Content-Type": "application/json"}, b'{"ok":true}', method)
        if path == "/__control/requests":
            with self.state.lock:
                payload = json.dumps(self.state.requests).encode("utf-8")
            return self.send_bytes(200, {"Content-Type": "application/json"}, payload, method)
        return self.send_bytes(404, {}, b"no such control", method)

    # -- replies -----------------------------------------------------------

    def send_head(self, status, headers, lengths, drip=None):
        """The status line and header; one Content-Length field for each of
        lengths unless headers has its own. drip: seconds before each byte."""
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        if "Content-Length" not in headers:
            for length in lengths:
                self.send_header("Content-Length", str(length))
        if not drip:
            self.end_headers()
            return
        self._headers_buffer.append(b"\r\n")
        head = b"".join(self._headers_buffer)
        self._headers_buffer = []
        for i in range(len(head)):
            time.sleep(float(drip))
            self.wfile.write(head[i:i + 1])

    def send_bytes(self, status, headers, payload, method, declared_length=None):
        self.send_head(status, headers, [len(payload) if declared_length is None else declared_length])
        if method != "HEAD":
            self.wfile.write(payload)

    def send_stream(self, status, headers, pieces, method):
        """A route's body given as an iterator of byte strings (an endless
        one too): sent with no length, the connection closed at its end or
        once the client leaves."""
        self.close_connection = True
        self.send_head(status, dict(headers, Connection="close"), [])
        if method == "HEAD":
            return
        try:
            for piece in pieces:
                self.wfile.write(piece)
        except OSError:
            pass  # the client had enough

    def rule_payload(self, spec):
        if "file" in spec:
            full = os.path.join(self.state.root, spec["file"].lstrip("/"))
            with open(full, "rb") as f:
                return f.read()
        if "body_base64" in spec:
            return base64.b64decode(spec["body_base64"])
        return spec.get("body", "").encode("utf-8")

    def rule_validators(self, spec):
        found = {}
        if spec.get("etag"):
            found["ETag"] = spec["etag"]
        if spec.get("last_modified"):
            found["Last-Modified"] = spec["last_modified"]
        return found

    def hold(self, seconds):
        """Waits until the next release (or the seconds pass), counted among
        the held requests meanwhile."""
        state = self.state
        deadline = time.monotonic() + seconds
        with state.lock:
            state.held += 1
            released = state.release_count
            while state.release_count == released:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                state.release.wait(left)
            state.held -= 1

    def rule_range(self, spec, status, validators, size):
        """The range a rule's reply answers, or None for the whole body."""
        if status != 200 or spec.get("ignore_range"):
            return None
        if_range = self.headers.get("If-Range")
        if validators and if_range is not None and if_range not in validators.values():
            return None  # the client's bytes are of another version
        return parse_range(self.headers.get("Range"), size)

    def reply_rule(self, rule, method):
        spec = rule.spec
        if spec.get("stall"):
            time.sleep(spec.get("stall_seconds", 3600))
            self.close_connection = True
            return
        if spec.get("hold"):
            self.hold(float(spec.get("stall_seconds", 3600)))
        if spec.get("delay"):
            time.sleep(float(spec["delay"]))
        payload = self.rule_payload(spec)
        status = int(spec.get("status", 200))
        headers = dict(spec.get("headers", {}))
        if spec.get("repeat_to") is not None:
            return self.reply_repeated(spec, status, headers, payload, method)
        validators = self.rule_validators(spec)
        headers.update(validators)
        ranged = self.rule_range(spec, status, validators, len(payload))
        if ranged:
            start, end = ranged
            if start >= len(payload):
                return self.send_bytes(416, {"Content-Range": "bytes */%d" % len(payload)}, b"", method)
            if spec.get("no_content_range"):
                payload = payload[:end + 1 - start]  # the range's length, from byte 0
            else:
                total = spec.get("range_total", len(payload))
                headers["Content-Range"] = "bytes %d-%d/%s" % (start, end, total)
                payload = payload[start:end + 1]
            status = 206
        if spec.get("header_padding"):
            headers["X-Padding"] = "p" * int(spec["header_padding"])
        declared = spec.get("content_length")
        if declared is not None:
            headers.pop("Content-Length", None)
        lengths = declared if isinstance(declared, list) else [len(payload) if declared is None else declared]
        body = payload
        if spec.get("chunked"):
            headers["Transfer-Encoding"] = "chunked"
            body = chunked(payload)
        self.send_head(status, headers, lengths, spec.get("drip_header"))
        if method == "HEAD":
            return
        stall_after = spec.get("stall_after")
        if stall_after is not None:
            try:
                self.wfile.write(body[:int(stall_after)])
                self.wfile.flush()
                time.sleep(float(spec.get("stall_seconds", 3600)))
                self.wfile.write(body[int(stall_after):])
            except OSError:
                self.close_connection = True  # the client gave up meanwhile
            return
        close_after = spec.get("close_after")
        if close_after is not None:
            self.wfile.write(body[:int(close_after)])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.wfile.write(body)

    def reply_repeated(self, spec, status, headers, payload, method):
        total = int(spec["repeat_to"])
        declared = spec.get("content_length", total)
        self.send_head(status, headers, declared if isinstance(declared, list) else [declared])
        if method == "HEAD" or not payload:
            return
        block = payload * max(1, 65536 // len(payload))
        sent = 0
        try:
            while sent < total:
                piece = block[:total - sent]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            self.close_connection = True  # the client had enough

    def serve_file(self, path, method, full=None, extra_headers=None):
        """The file under the root at path, or the file full (a route's)."""
        if full is None:
            relative = os.path.normpath(path.lstrip("/"))
            full = os.path.join(self.state.root, relative)
            if relative.startswith(".."):
                full = None
        if full is None or not os.path.isfile(full):
            return self.send_bytes(404, {"Content-Type": "text/plain"}, b"not found", method)
        # Files are streamed from disk, so large downloads cost no memory.
        size = os.path.getsize(full)
        headers = {"Content-Type": guess_type(full), "Accept-Ranges": "bytes"}
        headers.update(extra_headers or {})
        start, end = 0, size - 1
        status = 200
        ranged = parse_range(self.headers.get("Range"), size)
        if ranged:
            start, end = ranged
            if start >= size:
                return self.send_bytes(416, {"Content-Range": "bytes */%d" % size}, b"", method)
            headers["Content-Range"] = "bytes %d-%d/%d" % (start, end, size)
            status = 206
        self.send_head(status, headers, [end + 1 - start])
        if method == "HEAD" or end < start:
            return
        with open(full, "rb") as f:
            try:
                self.connection.sendfile(f, start, end + 1 - start)
            except OSError:
                self.close_connection = True  # the client went away


def reshape(payload, shapes):
    """The route's reply body in the shapes a rule names (see Rule)."""
    for shape in [shapes] if isinstance(shapes, str) else shapes:
        if shape == "line":
            payload = payload + b"\r\n"
        elif shape == "spaced":
            payload = b" \t" + payload + b" \n"
        elif shape == "bom":
            payload = b"\xef\xbb\xbf" + payload
        elif shape == "quoted":
            payload = json.dumps(payload.decode("utf-8")).encode("utf-8")
        elif shape == "envelope":
            try:
                value = json.loads(payload.decode("utf-8"))
            except ValueError:
                value = payload.decode("utf-8")
            payload = json.dumps({"result": value}).encode("utf-8")
        else:
            raise ValueError("no such shape: " + shape)
    return payload


def chunked(payload, size=256):
    """payload in the chunked transfer coding."""
    pieces = [payload[i:i + size] for i in range(0, len(payload), size)]
    return b"".join(b"%x\r\n%s\r\n" % (len(piece), piece) for piece in pieces) + b"0\r\n\r\n"


def target_path(target):
    """The path of a request target, also of the absolute form ("http://host/p",
    the scheme in any case)."""
    path = target.split("?", 1)[0]
    for scheme in ("http://", "https://"):
        if path[:len(scheme)].lower() == scheme:
            slash = path.find("/", len(scheme))
            return path[slash:] if slash >= 0 else "/"
    return path


def guess_type(path):
    types = {".html": "text/html; charset=utf-8", ".js": "application/javascript",
             ".json": "application/json", ".ini": "text/plain", ".txt": "text/plain",
             ".png": "image/png", ".css": "text/css"}
    return types.get(os.path.splitext(path)[1].lower(), "application/octet-stream")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that hangs up early (a probe, a stopped download) or
        # refuses the test certificate is no fault of the service.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", default=os.path.join(HERE, "fixtures"))
    parser.add_argument("--tls-cert", help="serve HTTPS with this PEM certificate")
    parser.add_argument("--tls-key", help="the certificate's PEM private key")
    parser.add_argument("--stdin-exit", action="store_true",
                        help="stop when standard input closes (the starting test died)")
    args = parser.parse_args()

    server = Server((args.host, args.port), Handler)
    server.state = State(args.root)
    server.tls_context = None
    scheme = "http"
    if args.tls_cert:
        server.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls_context.load_cert_chain(args.tls_cert, args.tls_key)
        scheme = "https"
    host, port = server.server_address[:2]
    print("READY %s://%s:%d" % (scheme, host, port), flush=True)
    if args.stdin_exit:
        def watch():
            sys.stdin.read()
            os._exit(0)
        threading.Thread(target=watch, daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
