#!/usr/bin/env python3
"""A local update feed for tests, with well-behaved and hostile appcasts.

Usage: feed_server.py CERT_FILE KEY_FILE

Listens on 127.0.0.1 on two free ports, one HTTPS (with the given certificate) and one plain
HTTP, prints "READY <https_port> <http_port>" and serves until its input closes (see
support/hostile_https.py). The first path segment picks the answer, the rest must be
/appcast.xml:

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
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
import hostile_https  # noqa: E402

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


class FeedHandler(hostile_https.Handler):
    PATH = "/appcast.xml"
    CONTENT_TYPE = "application/rss+xml"
    GOOD = "newer"
    TRICKLE = FEEDS["newer"].encode()

    def do_GET(self):
        if self.path == "/hits":
            self.answer(200, str(self.server.shared["hits"]), "text/plain")
            return
        if self.path.startswith("/entity-source"):
            self.server.shared["hits"] += 1
            self.answer(200, "<!ENTITY leak 'remote'>", "text/plain")
            return
        super().do_GET()

    def answers(self, mode):
        if mode in FEEDS:
            self.answer(200, FEEDS[mode])
        elif mode == "malformed":
            self.answer(200, FEEDS["newer"][:-40])
        elif mode == "status404":
            self.answer(404, FEEDS["newer"])
        elif mode == "external":
            prolog = ('<!DOCTYPE rss [<!ENTITY file SYSTEM "file:///etc/hostname">'
                      '<!ENTITY remote SYSTEM "http://127.0.0.1:%d/entity-source">]>'
                      % self.server.ports[1])
            self.answer(200, feed(item("1.2.0", extra="<description>&file;&remote;"
                                                      "</description>"), prolog=prolog))
        elif mode == "huge":
            self.with_length(padded(4 * 1024 * 1024), 65536)
        elif mode == "hugechunked":
            self.chunked(padded(4 * 1024 * 1024), 65536)
        else:
            return False
        return True


if __name__ == "__main__":
    hostile_https.serve(FeedHandler, shared={"hits": 0})
