#!/usr/bin/python3
"""The far side of the HTTP reply benchmark: answers every request with the
same body, built once, so that the client's own cost is what is measured.

Usage: http_body_peer.py SIZE [CHUNK]
Prints "PORT <n>" once it listens on 127.0.0.1 and ends when its standard
input closes. Paths:
  /length                  the body with a Content-Length
  /chunked                 the body in chunks of CHUNK bytes (default 16384)
  /system/downloadFile     the body with a Content-Length, as a file download
  /md5                     the body's MD5 digest as text
Every answer closes its connection.
"""
import hashlib
import random
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    size = int(sys.argv[1])
    chunk = int(sys.argv[2]) if len(sys.argv) > 2 else 16384
    body = random.Random(7).randbytes(size)
    digest = hashlib.md5(body).hexdigest().encode("ascii")
    chunked = b"".join(b"%x\r\n" % len(body[at:at + chunk]) + body[at:at + chunk] + b"\r\n"
                       for at in range(0, len(body), chunk)) + b"0\r\n\r\n"

    def head(extra):
        return (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                + extra + b"\r\n")

    answers = {
        "/length": head(b"Content-Length: %d\r\n" % size) + body,
        "/system/downloadFile": head(b"Content-Length: %d\r\n" % size) + body,
        "/chunked": head(b"Transfer-Encoding: chunked\r\n") + chunked,
        "/md5": head(b"Content-Length: %d\r\n" % len(digest)) + digest,
    }

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            wire = answers.get(self.path.split("?")[0])
            self.close_connection = True
            if wire is None:
                self.send_error(404)
                return
            try:
                self.wfile.write(wire)
            except (BrokenPipeError, ConnectionResetError):
                pass

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
