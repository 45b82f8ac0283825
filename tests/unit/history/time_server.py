#!/usr/bin/env python3
"""A local time service for tests, with well-behaved and hostile answers.

Usage: time_server.py CERT_FILE KEY_FILE

Listens on 127.0.0.1 on two free ports, one HTTPS (with the given certificate) and one plain
HTTP, prints "READY <https_port> <http_port>" and serves until it is killed. The first path
segment picks the answer, the rest must be /api/timezone/Etc/UTC:

  good           200, {"datetime": "2026-12-15T05:12:37.123456+00:00", ...}
  zoned          200, the same instant written with a +02:00 zone
  status500      500, with a body that holds a good "datetime"
  notjson        200, an HTML page
  nodatetime     200, a JSON object without "datetime"
  badtime        200, "datetime" without seconds or zone
  numtime        200, "datetime" as a number
  redirecthttp   302 to the plain-HTTP port, which answers like "good"
  redirecthttps  302 to "good" on the HTTPS port
  biglength      200, a valid answer padded to 1 MB, announced by Content-Length
  bigchunked     200, a valid answer padded to 64 KiB, chunked, no Content-Length
  hang           reads the request and never answers
  trickle        200 and headers at once, then one byte of the body every half second
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

API_PATH = "/api/timezone/Etc/UTC"
GOOD = "2026-12-15T05:12:37.123456+00:00"
ZONED = "2026-12-15T07:12:37.123456+02:00"


def padded_answer(size):
    head = '{"datetime": "%s", "pad": "' % GOOD
    tail = '"}'
    return (head + "x" * max(0, size - len(head) - len(tail)) + tail).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        parts = self.path.split("/", 2)
        if len(parts) < 3 or "/" + parts[2] != API_PATH:
            self.answer(404, "{}")
            return
        mode = parts[1]
        https_port, http_port = self.server.ports
        try:
            if mode == "good":
                self.answer(200, json.dumps({"datetime": GOOD, "utc_offset": "+00:00"}))
            elif mode == "zoned":
                self.answer(200, json.dumps({"datetime": ZONED}))
            elif mode == "status500":
                self.answer(500, json.dumps({"datetime": GOOD}))
            elif mode == "notjson":
                self.answer(200, "<html><body>maintenance</body></html>", "text/html")
            elif mode == "nodatetime":
                self.answer(200, json.dumps({"utc_datetime": GOOD}))
            elif mode == "badtime":
                self.answer(200, json.dumps({"datetime": "2026-12-15T05:12"}))
            elif mode == "numtime":
                self.answer(200, json.dumps({"datetime": 1797311557123}))
            elif mode == "redirecthttp":
                target = "http://127.0.0.1:%d/good%s" % (http_port, API_PATH)
                self.answer(302, "", headers=[("Location", target)])
            elif mode == "redirecthttps":
                target = "https://127.0.0.1:%d/good%s" % (https_port, API_PATH)
                self.answer(302, "", headers=[("Location", target)])
            elif mode == "biglength":
                self.big_with_length(padded_answer(1024 * 1024))
            elif mode == "bigchunked":
                self.big_chunked(padded_answer(64 * 1024))
            elif mode == "hang":
                time.sleep(120)
            elif mode == "trickle":
                self.trickle()
            else:
                self.answer(404, "{}")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client gave up, as it should

    def big_with_length(self, data):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        for i in range(0, len(data), 4096):
            self.wfile.write(data[i:i + 4096])

    def big_chunked(self, data):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for i in range(0, len(data), 4096):
            chunk = data[i:i + 4096]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        self.wfile.write(b"0\r\n\r\n")

    def trickle(self):
        data = padded_answer(1000)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.flush()
        for byte in data:
            self.wfile.write(bytes([byte]))
            self.wfile.flush()
            time.sleep(0.5)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.ports = (0, 0)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the request's own thread, so a stalled client blocks nobody.
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


def main():
    cert, key = sys.argv[1], sys.argv[2]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure = Server(context)
    plain = Server()
    ports = (secure.server_address[1], plain.server_address[1])
    secure.ports = plain.ports = ports
    for server in (secure, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d %d" % ports, flush=True)
    try:
        sys.stdin.read()  # ends when the test closes our input or kills us
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
