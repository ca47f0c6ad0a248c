#!/usr/bin/python3
"""A throwaway FTP server for the upload tests (pyftpdlib).

    tests/support/ftp_server.py --root DIR --user U --password P
                                [--host 127.0.0.1] [--port 0] [--cut-after BYTES]

Serves DIR, read-write, to the one account U/P on a loopback address. Prints
"READY <port>" once it listens and ends when its standard input closes (the
test that started it is gone). With --cut-after, the first upload's data
connection is cut once that many bytes of it are on disk: the file keeps
exactly those bytes, as after a network failure part-way.
"""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


class CuttingDTPHandler(DTPHandler):
    cut_after = None  # bytes of the first upload before the cut; None: no cut

    def handle_read(self):
        limit = CuttingDTPHandler.cut_after
        if limit is None or not self.receive:
            return super().handle_read()
        chunk = self.recv(self.ac_in_buffer_size)
        if not chunk:
            self.transfer_finished = True
            return
        written = self.tot_bytes_received
        keep = max(0, min(len(chunk), limit - written))
        self.tot_bytes_received += len(chunk)
        self.file_obj.write(chunk[:keep])
        if written + len(chunk) >= limit:
            CuttingDTPHandler.cut_after = None
            self.transfer_finished = False
            self._resp = ("426 Connection cut by the test server.", logging.info)
            self.close()

    handle_read_event = handle_read  # the base class reads through this name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cut-after", type=int)
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.dtp_handler = CuttingDTPHandler
    handler.passive_ports = None
    handler.permit_foreign_addresses = False
    CuttingDTPHandler.cut_after = args.cut_after
    server = FTPServer((args.host, args.port), handler)
    print("READY %d" % server.address[1], flush=True)

    def watch():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    main()
