#!/usr/bin/python3
"""HTTP peer for the network tests and benchmarks.

Serves the file service ("/system/getFileExists", "/system/downloadFile",
"/system/uploadFile") from a store folder laid out as <store>/<dir>/<md5>,
echoes requests under "/echo", answers a chosen status with a JSON:API error
body under "/status/<code>", dribbles a body slowly under "/slow", streams a large body under "/big", and takes
test controls under "/control/...". Binds 127.0.0.1 on a free port and prints
"PORT <n>" as its first line. Standard library only.
"""

import argparse
import base64
import hashlib
import json
import os
import select
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit


class State:
    lock = threading.Lock()
    store = "."
    log = []
    dribble = None          # (chunk bytes, delay seconds) for downloads
    failures = {}           # endpoint -> [status, remaining count]
    garbage = set()         # endpoints answering text that is not JSON
    corrupt = {}            # endpoint -> remaining answers whose first byte is flipped
    hostile = {}            # endpoint -> [mode, remaining count]: a wrong answer in place of the right one
    session = False         # the existence query's answer sets a session cookie
    bombs = {}              # (encoding, size) -> compressed body of size zero bytes


def bomb(encoding, size):
    """size zero bytes (whole MiB) compressed as gzip or as HTTP's deflate (the
    zlib format). After a full flush every MiB of zeros packs to the same
    bytes, so only two are packed and the rest repeated; the trailer's check
    value and length are then written for the whole."""
    key = (encoding, size)
    with State.lock:
        if key in State.bombs:
            return State.bombs[key]
    block = bytes(1 << 20)
    count = max(1, size // len(block))
    gzip = encoding == "gzip"
    packer = zlib.compressobj(9, zlib.DEFLATED, 31 if gzip else 15)
    first = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    again = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    tail = packer.flush()
    check = zlib.crc32(b"") if gzip else zlib.adler32(b"")
    for _ in range(count):
        check = zlib.crc32(block, check) if gzip else zlib.adler32(block, check)
    if gzip:
        tail = tail[:-8] + struct.pack("<II", check, (count * len(block)) & 0xFFFFFFFF)
    else:
        tail = tail[:-4] + struct.pack(">I", check)
    body = first + again * (count - 1) + tail
    with State.lock:
        State.bombs[key] = body
    return body


def endpoint_of(path):
    return path.rsplit("/", 1)[-1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "httppeer/1"

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    # ----------------------------------------------------------------- helpers
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        chunks, left = [], length
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            chunks.append(chunk)
            left -= len(chunk)
        return b"".join(chunks)

    def send_bytes(self, status, body, ctype="application/json", cookie=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        if cookie:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value, cookie=None):
        self.send_bytes(status, json.dumps(value, sort_keys=True).encode("utf-8"), cookie=cookie)

    def send_api_error(self, status, title):
        self.send_json(status, {"errors": [{"status": str(status), "code": "E%d" % status, "title": title}]})

    def store_path(self, folder, name):
        base = os.path.realpath(State.store)
        path = os.path.realpath(os.path.join(base, folder.lstrip("/"), name))
        if not name or os.path.commonpath([base, path]) != base:
            return None
        return path

    def injected_failure(self, endpoint):
        with State.lock:
            entry = State.failures.get(endpoint)
            if not entry:
                return None
            entry[1] -= 1
            if entry[1] <= 0:
                del State.failures[endpoint]
            return entry[0]

    # ---------------------------------------------------------------- dispatch
    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    def dispatch(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query, keep_blank_values=True)
        one = {k: v[0] for k, v in query.items()}
        body = self.read_body()
        if url.path.startswith("/control/"):
            return self.control(url.path[len("/control/"):], one)
        with State.lock:
            State.log.append({"method": self.command, "path": url.path, "rawQuery": url.query,
                              "query": query, "body": body.decode("utf-8", "replace"),
                              "cookie": self.headers.get("Cookie", "")})
        endpoint = endpoint_of(url.path)
        status = self.injected_failure(endpoint)
        if status:
            return self.send_api_error(status, "injected failure")
        mode = self.hostile_mode(endpoint)
        if mode:
            return self.send_hostile(mode, endpoint)
        if url.path.startswith("/echo"):
            return self.send_json(200, {
                "method": self.command, "path": url.path, "rawQuery": url.query, "query": query,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
                "bodyBase64": base64.b64encode(body).decode("ascii")})
        if url.path.startswith("/status/"):
            code = int(url.path[len("/status/"):])
            return self.send_api_error(code, "chosen status %d" % code)
        if url.path == "/big":
            return self.send_big(int(one.get("size", "0")), one.get("length", "1") == "1")
        if url.path == "/slow":
            return self.send_slow(int(one.get("size", "65536")), int(one.get("chunk", "1024")),
                                  float(one.get("delay", "10")) / 1000.0)
        if url.path == "/system/getFileExists":
            return self.file_exists(body)
        if url.path == "/system/downloadFile":
            return self.download(one)
        if url.path == "/system/uploadFile":
            return self.upload(one, body)
        self.send_api_error(404, "no such endpoint")

    def control(self, what, one):
        with State.lock:
            if what == "reset":
                State.dribble = None
                State.failures.clear()
                State.garbage.clear()
                State.corrupt.clear()
                State.hostile.clear()
                State.log.clear()
                State.session = False
            elif what == "session":
                State.session = True
            elif what == "dribble":
                State.dribble = (int(one.get("chunk", "1024")), float(one.get("delay", "10")) / 1000.0)
            elif what == "fail":
                State.failures[one["endpoint"]] = [int(one.get("status", "500")), int(one.get("count", "1"))]
            elif what == "garbage":
                State.garbage.add(one["endpoint"])
            elif what == "corrupt":
                State.corrupt[one["endpoint"]] = int(one.get("count", "1"))
            elif what == "hostile":
                State.hostile[one["endpoint"]] = [one["mode"], int(one.get("count", "1"))]
            elif what == "log":
                return self.send_json(200, {"log": State.log})
            else:
                return self.send_api_error(400, "unknown control")
        self.send_json(200, {"ok": True})

    # ------------------------------------------------------------ file service
    def file_exists(self, body):
        if "getFileExists" in State.garbage:
            return self.send_bytes(200, b"this is not json", "text/plain")
        try:
            req = json.loads(body.decode("utf-8"))
            folder, digests = req["dir"], req["md5"]
        except (ValueError, KeyError, TypeError):
            return self.send_api_error(400, "bad existence query")
        data = {}
        for digest in digests:
            path = self.store_path(folder, digest) if digest else None
            data[digest] = bool(path and os.path.isfile(path))
        self.send_json(200, {"data": data}, "session=s1; Path=/" if State.session else None)

    def download(self, one):
        path = self.store_path(one.get("dir", ""), one.get("md5", ""))
        if not path or not os.path.isfile(path):
            return self.send_api_error(404, "file not found")
        size = os.path.getsize(path)
        # "chunk=<n>" sends the file in chunks of n bytes instead.
        chunk = int(one.get("chunk", "0"))
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunk > 0:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        if chunk > 0:
            with open(path, "rb") as f:
                data = f.read()
            wire = b"".join(b"%x\r\n" % len(data[at:at + chunk]) + data[at:at + chunk] + b"\r\n"
                            for at in range(0, len(data), chunk))
            self.wfile.write(wire + b"0\r\n\r\n")
            return
        with State.lock:
            corrupt = State.corrupt.get("downloadFile", 0) > 0
            if corrupt:
                State.corrupt["downloadFile"] -= 1
        with open(path, "rb") as f:
            if State.dribble:
                chunk, delay = State.dribble
                while True:
                    block = f.read(chunk)
                    if not block:
                        break
                    self.wfile.write(block)
                    time.sleep(delay)
            elif corrupt:
                data = bytearray(f.read())
                if data:
                    data[0] ^= 0xFF
                self.wfile.write(bytes(data))
            else:
                self.connection.sendfile(f)

    def upload(self, one, body):
        digest = hashlib.md5(body).hexdigest()
        if one.get("md5", "") != digest:
            return self.send_api_error(400, "md5 does not match the content")
        path = self.store_path(one.get("dir", ""), digest)
        if not path:
            return self.send_api_error(400, "bad directory")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        self.send_json(200, {"md5": digest})

    def hostile_mode(self, endpoint):
        with State.lock:
            entry = State.hostile.get(endpoint)
            if not entry:
                return None
            entry[1] -= 1
            if entry[1] <= 0:
                del State.hostile[endpoint]
            return entry[0]

    def send_hostile(self, mode, endpoint):
        """Answers a peer on the path could give: a redirect page (302 or the
        status after "redirect:"), an empty success, a body cut short by a
        close, an answer without end, a compressed body that unpacks to
        "gzip:<n>", "deflate:<n>" or "gzip-chunked:<n>" zero bytes (with the
        status after a further ":", 200 without), the same sent with the
        transfer coding "gzip, chunked" and no content coding
        ("gzip-transfer:<n>"), a body in the encoding after "encoding:", no
        body under the content coding gzip ("encoded-empty:<status>"), a
        body that stalls half-way, no answer at all ("silent"), a chunked body
        whose framing breaks ("chunked:zz" a size line that is no number,
        "chunked:huge" a size past 64 bits, "chunked:overlong" a chunk longer
        than its size, "chunked:cut-size" and "chunked:cut-line-end" a close
        inside a size line or a chunk's line end; "chunked:good" is whole, and
        so is "chunked:with-length", which also announces a Content-Length
        that the chunked coding overrides), fewer bytes than the Content-Length announces
        before the close ("short-length"), or a close inside the headers ("cut-head")."""
        if mode == "redirect" or mode.startswith("redirect:"):
            status = int(mode[9:] or 302)
            body = b"<html>%d moved</html>" % status
            self.send_response(status)
            self.send_header("Location", "http://127.0.0.1:1/elsewhere")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif mode == "empty":
            self.send_bytes(200, b"", "application/octet-stream")
        elif mode == "truncated":
            # No length announced: the close is the only end the client sees.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"t" * 300)
            self.close_connection = True
        elif mode.startswith("big:"):
            self.send_big(int(mode[4:]), False)
        elif mode.split(":")[0] in ("gzip", "deflate", "gzip-chunked"):
            # A small body that unpacks to a huge one.
            kind, size, *status = mode.split(":")
            self.send_encoded(kind.split("-")[0], bomb(kind.split("-")[0], int(size)), kind.endswith("chunked"),
                              int(status[0]) if status else 200)
        elif mode.startswith("gzip-transfer:"):
            self.send_encoded(None, bomb("gzip", int(mode.split(":")[1])), True, 200, "gzip, chunked")
        elif mode.startswith("encoding:"):
            self.send_encoded(mode[9:], b"x" * 1000, False)
        elif mode.startswith("encoded-empty:"):
            self.send_encoded("gzip", b"", False, int(mode.split(":")[1]))
        elif mode == "stall":
            # Part of an announced body, then nothing until the client gives up.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"s" * 1000)
            self.wfile.flush()
            self.wait_for_close()
        elif mode == "silent":
            self.wait_for_close()
        elif mode.startswith("chunked:"):
            wire = {
                "zz": b"10\r\n" + b"c" * 16 + b"\r\nzz\r\n" + b"c" * 16 + b"\r\n0\r\n\r\n",
                "huge": b"10\r\n" + b"c" * 16 + b"\r\nffffffffffffffff\r\n" + b"c" * 64 + b"\r\n0\r\n\r\n",
                "overlong": b"5\r\nhello, and more than five bytes\r\n0\r\n\r\n",
                # Whole, with a chunk extension and a trailer.
                "good": b"5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n",
                "with-length": b"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                "cut-size": b"5\r\nhello\r\n6",
                "cut-line-end": b"5\r\nhello\r",
            }[mode[8:]]
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            if mode == "chunked:with-length":
                self.send_header("Content-Length", "3")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(wire)
            self.close_connection = True
        elif mode == "short-length":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"s" * 40)
            self.close_connection = True
        elif mode == "cut-head":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/js")
            self.close_connection = True
        else:
            self.send_api_error(400, "unknown hostile mode")

    def send_encoded(self, encoding, body, chunked, status=200, transfer="chunked"):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if chunked:
            self.send_header("Transfer-Encoding", transfer)
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if not chunked:
                self.wfile.write(body)
                return
            for at in range(0, len(body), 16384):
                part = body[at:at + 16384]
                self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def wait_for_close(self):
        """Says nothing more until the client closes, a minute at most."""
        self.close_connection = True
        deadline = time.monotonic() + 60
        try:
            while time.monotonic() < deadline:
                ready, _, _ = select.select([self.connection], [], [], 1)
                if ready and not self.connection.recv(65536):
                    return
        except OSError:
            pass

    def send_big(self, size, announce):
        """size bytes of JSON-looking text, with or without a Content-Length."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announce:
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        block = b" " * 65536
        sent = 0
        try:
            while sent < size:
                part = block[:min(len(block), size - sent)]
                self.wfile.write(part)
                sent += len(part)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_slow(self, size, chunk, delay):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        try:
            while sent < size:
                block = b"x" * min(chunk, size - sent)
                self.wfile.write(block)
                sent += len(block)
                time.sleep(delay)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that aborts a transfer is expected here; keep stderr quiet for it.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--store", required=True)
    args = parser.parse_args()
    State.store = args.store
    os.makedirs(State.store, exist_ok=True)
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    # Ends with the test: stdin closes when the parent goes away.
    threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
