#!/usr/bin/python3
"""Local stand-in for the maker's advertisement server.

Listens on 127.0.0.1 (the port is the first line of standard output, then one
line per request once its record is written) and answers by path:

* /page    200 with a small page holding a link to /followed and a script
           that calls window.open("/opened") when clicked;
* /busy    200 with a page whose script loops for ever once the page's body
           gets the attribute data-spin (set by the test when it is ready);
* /missing 404;  /broken 500;
* /close   reads the request, then drops the connection without a reply;
* /hang    reads the request and never answers;
* /trickle 200 with the headers at once, then its page's bytes one every
           two seconds;
* /held    the first request gets the page at once; every later one waits
           until a request for /release has come, then gets the page
           (/hold starts this anew);
* anything else 404.

Every request's record (JSON, one line per request in the log file) holds its
method, path, the Content-Length header and the number of body bytes that
arrived, so a test checks that the page was asked for with a plain GET.
"""

import argparse
import json
import socket
import sys
import threading

import fake_services

PAGE = b"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Advert</title></head>
<body>
<p id="advert">A page of the maker's.</p>
<a id="link" href="/followed">Follow me</a>
<button id="popup" onclick="window.open('/opened')">Open</button>
</body></html>
"""


# Three bytes: trickled, they take six seconds.
TRICKLED = b"<p>"

BUSY_PAGE = b"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Busy advert</title></head>
<body>
<p id="advert">A page that never yields.</p>
<script>
new MutationObserver(function () { for (;;) {} }).observe(document.body, {attributeFilter: ["data-spin"]});
</script>
</body></html>
"""


Server = fake_services.Server


class Handler(fake_services.QuietHandler):
    def do_HEAD(self):
        self.handle_any()

    def handle_any(self):
        length_header = self.headers.get("Content-Length")
        length = int(length_header or "0")
        body = self.rfile.read(length) if length > 0 else b""
        chunked = "chunked" in (self.headers.get("Transfer-Encoding") or "").lower()
        record = {
            "method": self.command,
            "path": self.path,
            "content_length": length_header,
            "chunked": chunked,
            "body_bytes": len(body),
        }
        self.server.log(record)
        path = self.path.split("?")[0]
        if path == "/hang":
            self.server.hang.wait()
            return
        if path == "/release":
            self.server.released.set()
        if path == "/hold":
            with self.server.held_lock:
                self.server.held_seen = False
                self.server.released.clear()
        if path == "/held":
            with self.server.held_lock:
                first = not self.server.held_seen
                self.server.held_seen = True
            if not first:
                self.server.released.wait()
            path = "/page"
        if path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(TRICKLED)))
            self.end_headers()
            self.wfile.flush()
            try:
                for i in range(len(TRICKLED)):
                    if self.server.hang.wait(2):
                        return
                    self.wfile.write(TRICKLED[i:i + 1])
                    self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
            return
        if path == "/close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        status, content = {"/page": (200, PAGE), "/busy": (200, BUSY_PAGE), "/missing": (404, b"no such page"),
                           "/broken": (500, b"server fault"), "/release": (200, b"released"),
                           "/hold": (200, b"holding")}.get(path, (404, b"no such page"))
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(content)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.hang = threading.Event()
    server.released = threading.Event()
    server.held_lock = threading.Lock()
    server.held_seen = False
    lock = threading.Lock()
    log = open(args.log, "a", encoding="utf-8")

    def write(record):
        with lock:
            log.write(json.dumps(record) + "\n")
            log.flush()
            sys.stdout.write("request\n")
            sys.stdout.flush()

    server.log = write
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.hang.set()
    server.released.set()
    server.shutdown()


if __name__ == "__main__":
    main()
