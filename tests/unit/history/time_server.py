#!/usr/bin/env python3
"""A local time service for tests, with well-behaved and hostile answers.

Usage: time_server.py CERT_FILE KEY_FILE

Listens on 127.0.0.1 on two free ports, one HTTPS (with the given certificate) and one plain
HTTP, prints "READY <https_port> <http_port>" and serves until its input closes (see
support/hostile_https.py). The first path segment picks the answer, the rest must be
/api/timezone/Etc/UTC:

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
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
import hostile_https  # noqa: E402

GOOD = "2026-12-15T05:12:37.123456+00:00"
ZONED = "2026-12-15T07:12:37.123456+02:00"


def padded_answer(size):
    head = '{"datetime": "%s", "pad": "' % GOOD
    tail = '"}'
    return (head + "x" * max(0, size - len(head) - len(tail)) + tail).encode()


class TimeHandler(hostile_https.Handler):
    PATH = "/api/timezone/Etc/UTC"
    CONTENT_TYPE = "application/json"
    NOT_FOUND = "{}"
    TRICKLE = padded_answer(1000)

    def answers(self, mode):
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
        elif mode == "biglength":
            self.with_length(padded_answer(1024 * 1024), 4096)
        elif mode == "bigchunked":
            self.chunked(padded_answer(64 * 1024), 4096)
        else:
            return False
        return True


if __name__ == "__main__":
    hostile_https.serve(TimeHandler)
