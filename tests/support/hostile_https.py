"""What the local test servers of outside services share (support/local_https_server.h starts
them): a well-behaved HTTPS port and a plain-HTTP port on 127.0.0.1, and the hostile ways of
answering that a client must survive.

A server script subclasses Handler with its service's path and answers, and calls serve(). The
first path segment picks the answer; the rest must be the service's PATH. Every server knows
these modes besides its own:

  redirecthttp   302 to the GOOD mode on the plain-HTTP port
  redirecthttps  302 to the GOOD mode on the HTTPS port
  hang           reads the request and never answers
  trickle        200 and headers at once, then one byte of TRICKLE every half second
"""
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    PATH = "/"  # what follows the mode in every path
    CONTENT_TYPE = "application/octet-stream"
    NOT_FOUND = ""  # the body of a 404
    GOOD = "good"  # the mode the redirects lead to
    TRICKLE = b""

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type=None, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type or self.CONTENT_TYPE)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def answers(self, mode):
        """Answers a mode of the service's own; False when the mode is not one."""
        return False

    def do_GET(self):
        parts = self.path.split("/", 2)
        if len(parts) < 3 or "/" + parts[2] != self.PATH:
            self.answer(404, self.NOT_FOUND)
            return
        mode = parts[1]
        https_port, http_port = self.server.ports
        try:
            if self.answers(mode):
                pass
            elif mode == "redirecthttp":
                self.redirect("http", http_port)
            elif mode == "redirecthttps":
                self.redirect("https", https_port)
            elif mode == "hang":
                time.sleep(120)
            elif mode == "trickle":
                self.trickle(self.TRICKLE)
            else:
                self.answer(404, self.NOT_FOUND)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client gave up, as it should

    def redirect(self, scheme, port):
        target = "%s://127.0.0.1:%d/%s%s" % (scheme, port, self.GOOD, self.PATH)
        self.answer(302, "", headers=[("Location", target)])

    def with_length(self, data, piece):
        """A large body announced by Content-Length, written a piece at a time."""
        self.send_response(200)
        self.send_header("Content-Type", self.CONTENT_TYPE)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        for i in range(0, len(data), piece):
            self.wfile.write(data[i:i + piece])

    def chunked(self, data, piece):
        """A large body in chunks of `piece` bytes, its length never announced."""
        self.send_response(200)
        self.send_header("Content-Type", self.CONTENT_TYPE)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for i in range(0, len(data), piece):
            chunk = data[i:i + piece]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        self.wfile.write(b"0\r\n\r\n")

    def trickle(self, data):
        self.send_response(200)
        self.send_header("Content-Type", self.CONTENT_TYPE)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.flush()
        for byte in data:
            self.wfile.write(bytes([byte]))
            self.wfile.flush()
            time.sleep(0.5)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, handler, shared, context=None):
        super().__init__(("127.0.0.1", 0), handler)
        self.context = context
        self.shared = shared
        self.ports = (0, 0)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the request's own thread, so a stalled client blocks nobody.
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


def serve(handler, shared=None):
    """Serves with the certificate and key files named on the command line: prints
    "READY <https_port> <http_port>" and serves until its input closes. `shared` is state both
    ports see (as server.shared)."""
    cert, key = sys.argv[1], sys.argv[2]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    shared = {} if shared is None else shared
    secure = Server(handler, shared, context)
    plain = Server(handler, shared)
    ports = (secure.server_address[1], plain.server_address[1])
    secure.ports = plain.ports = ports
    for server in (secure, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d %d" % ports, flush=True)
    try:
        sys.stdin.read()  # ends when the test closes our input or kills us
    except KeyboardInterrupt:
        pass
