#!/usr/bin/env python3
"""A local update feed for tests, with well-behaved and hostile appcasts.

Usage: feed_server.py CERT_FILE KEY_FILE

Listens on 127.0.0.1 on two free ports, one HTTPS (with the given certificate) and one plain
HTTP, prints "READY <https_port> <http_port>" and serves until its input closes. The first path
segment picks the answer, the rest must be /appcast.xml:

  same           the running version (1.0.0) for linux
  newer          1.2.0 for linux, older ones around it
  otheros        2.0.0 for windows and macos only, 1.0.0 for linux
  prerelease     1.0.1-beta.2 and 1.0.1-beta.11 for linux
  anyos          1.1.0 with no operating system named
  nonhttps       1.5.0 with an http link and 1.4.0 with a file link; 1.0.0 over https
  malformed      a feed cut off in the middle
  notrss         well-formed XML that is not RSS
  status404      404 with a good feed as its body
  redirecthttp   302 to "newer" on the plain-HTTP port
  redirecthttps  302 to "newer" on the HTTPS port
  laughs         a billion-laughs entity bomb around a newer item
  external       an external entity (a local file and a URL on this server) in a newer item
  huge           a newer feed padded to 4 MB, announced by Content-Length
  hugechunked    a newer feed padded to 4 MB, chunked, no Content-Length
  hang           reads the request and never answers
  trickle        200 and headers at once, then one byte every half second

GET /hits on either port answers with how many requests reached "/entity-source" so far.
"""
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FEED_PATH = "/appcast.xml"
NS = 'xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"'


def item(version, os_name="linux", url=None, extra=""):
    url = url or "https://downloads.invalid/quibora-%s.tar.gz" % version
    os_attr = ' sparkle:os="%s"' % os_name if os_name else ""
    return ('<item><title>Quibora %s</title>%s<enclosure url="%s" sparkle:version="%s"%s '
            'length="100" type="application/octet-stream"/></item>'
            % (version, extra, url, version, os_attr))


def feed(*items, prolog=""):
    return ('<?xml version="1.0" encoding="utf-8"?>%s<rss version="2.0" %s><channel>'
            '<title>Quibora</title>%s</channel></rss>' % (prolog, NS, "".join(items)))


FEEDS = {
    "same": feed(item("0.9.0"), item("1.0.0")),
    "newer": feed(item("1.1.0"), item("1.2.0"), item("0.9.0")),
    "otheros": feed(item("2.0.0", "windows"), item("2.0.0", "macos"), item("1.0.0")),
    "prerelease": feed(item("1.0.1-beta.2"), item("1.0.1-beta.11")),
    "anyos": feed(item("1.1.0", None)),
    "nonhttps": feed(item("1.5.0", url="http://downloads.invalid/quibora-1.5.0.tar.gz"),
                     item("1.4.0", url="file:///etc/passwd"), item("1.0.0")),
    "notrss": '<?xml version="1.0"?><feed><entry>1.2.0</entry></feed>',
}
LAUGHS = ('<!DOCTYPE rss [<!ENTITY lol "lol">'
          + "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%s;" % (i - 1 if i > 1 else "")) * 10)
                    for i in range(1, 10))
          + "]>")
FEEDS["laughs"] = feed(item("1.2.0", extra="<description>&lol9;</description>"),
                       prolog=LAUGHS)


def padded(size):
    pad = "<!-- %s -->" % ("x" * size)
    return feed(item("1.2.0")).replace("<channel>", "<channel>" + pad, 1).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/rss+xml", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/hits":
            self.answer(200, str(self.server.shared["hits"]), "text/plain")
            return
        if self.path.startswith("/entity-source"):
            self.server.shared["hits"] += 1
            self.answer(200, "<!ENTITY leak 'remote'>", "text/plain")
            return
        parts = self.path.split("/", 2)
        if len(parts) < 3 or "/" + parts[2] != FEED_PATH:
            self.answer(404, "")
            return
        mode = parts[1]
        https_port, http_port = self.server.ports
        try:
            if mode in FEEDS:
                self.answer(200, FEEDS[mode])
            elif mode == "malformed":
                self.answer(200, FEEDS["newer"][:-40])
            elif mode == "status404":
                self.answer(404, FEEDS["newer"])
            elif mode == "redirecthttp":
                target = "http://127.0.0.1:%d/newer%s" % (http_port, FEED_PATH)
                self.answer(302, "", headers=[("Location", target)])
            elif mode == "redirecthttps":
                target = "https://127.0.0.1:%d/newer%s" % (https_port, FEED_PATH)
                self.answer(302, "", headers=[("Location", target)])
            elif mode == "external":
                prolog = ('<!DOCTYPE rss [<!ENTITY file SYSTEM "file:///etc/hostname">'
                          '<!ENTITY remote SYSTEM "http://127.0.0.1:%d/entity-source">]>' % http_port)
                self.answer(200, feed(item("1.2.0", extra="<description>&file;&remote;"
                                                          "</description>"), prolog=prolog))
            elif mode == "huge":
                data = padded(4 * 1024 * 1024)
                self.send_response(200)
                self.send_header("Content-Type", "application/rss+xml")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                for i in range(0, len(data), 65536):
                    self.wfile.write(data[i:i + 65536])
            elif mode == "hugechunked":
                data = padded(4 * 1024 * 1024)
                self.send_response(200)
                self.send_header("Content-Type", "application/rss+xml")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for i in range(0, len(data), 65536):
                    chunk = data[i:i + 65536]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
            elif mode == "hang":
                time.sleep(120)
            elif mode == "trickle":
                data = FEEDS["newer"].encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/rss+xml")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.flush()
                for byte in data:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.5)
            else:
                self.answer(404, "")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass  # the client gave up, as it should


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, shared, context=None):
        super().__init__(("127.0.0.1", 0), Handler)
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


def main():
    cert, key = sys.argv[1], sys.argv[2]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    shared = {"hits": 0}
    secure = Server(shared, context)
    plain = Server(shared)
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
