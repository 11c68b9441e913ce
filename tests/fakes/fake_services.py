#!/usr/bin/python3
"""Local stand-in for the services the upload server talks to.

It listens on 127.0.0.1 (port chosen by the system, printed as the first line
of standard output, followed by one line per request once its record is
written), answers every request after reading it whole, and writes
one JSON record per request to the log file, before replying, with what
arrived and the checks made here, independently of the client's code:

* OAuth 1.0 HMAC-SHA1 signatures recomputed with oauthlib (Dropbox),
* multipart bodies parsed with Python's email parser (every part's headers and
  exact content bytes, and whether the body ends as the client should end it),
* Flickr's api_sig recomputed with hashlib,
* Content-Length compared with the bytes that arrived,
* the Dropbox path's segments percent-decoded, JSON parts parsed with
  Python's json module, form-data file names decoded as RFC 7578 encodes
  them (%22, %0D, %0A) with each part's header names.

Paths of the form /echo... answer with the record itself as JSON; the replies
of other requests follow --script, one entry per request in order (the last
entry holds for the rest): a status number, "hang" (read the request, never
answer), "close" (read part of the body, then drop the connection), or one of
the hostile replies:

* "endless": a chunked 200 reply that never ends (the fake stops after 256 MiB,
  so a client without a limit cannot eat the machine),
* "large:N": a 200 reply of N bytes with its Content-Length,
* "trickle:MS:N": a 200 reply of N bytes, one byte every MS milliseconds,
* "watch": read the request, never answer, and write a second record
  {"event": "client_closed"} once the client has dropped the connection.
"""

import argparse
import base64
import email.parser
import email.policy
import hashlib
import http.server
import json
import re
import socket
import sys
import threading
import time
import urllib.parse

from oauthlib.oauth1.rfc5849 import signature as oauth_signature


class Routes(list):
    """The routes a service module declares before a server takes them:
    @routes.route(service, method, path) keeps (method, path, fn)."""

    def route(self, service, method, path):
        def register(fn):
            self.append((method, path, fn))
            return fn
        return register


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # The upload server opens many connections at once; a short backlog
    # would make some wait for a retried connect.
    request_queue_size = 128

    def get_request(self):
        conn, addr = super().get_request()
        # Without it every small reply waits for the delayed acknowledgement.
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return conn, addr


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """HTTP/1.1 with keep-alive, no log lines, and GET, POST, PUT and DELETE
    all handled by handle_any. The fakes' handlers derive from it."""
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def do_PUT(self):
        self.handle_any()

    def do_DELETE(self):
        self.handle_any()

    def handle_any(self):
        raise NotImplementedError


class Handler(QuietHandler):
    def handle_any(self):
        action = "200" if self.path.startswith("/echo") else self.server.next_action()
        length = int(self.headers.get("Content-Length", "0") or "0")
        if action == "close":
            self.rfile.read(min(length, max(1, length // 2)))
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        body = self.rfile.read(length) if length else b""
        record = self.describe(body, length)
        self.server.log(record)
        if action == "hang":
            self.server.hang.wait()
            self.close_connection = True
            return
        if action == "watch":
            self.connection.settimeout(120)
            try:
                while self.connection.recv(65536):
                    pass
                self.server.log({"event": "client_closed", "path": self.path})
            except OSError:
                pass
            self.close_connection = True
            return
        if action.split(":")[0] in ("endless", "large", "trickle"):
            self.hostile_reply(action)
            return
        if self.path.startswith("/echo"):
            status, reply = 200, json.dumps(record).encode()
            if self.path.startswith("/echo/status/"):
                status = int(self.path.split("/")[3].split("?")[0])
        else:
            status, reply = int(action), b'{"ok":true}'
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def hostile_reply(self, action):
        words = action.split(":")
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        try:
            if words[0] == "endless":
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b"x" * 65536
                frame = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
                for _ in range(4096):
                    self.wfile.write(frame)
            elif words[0] == "large":
                total = int(words[1])
                self.send_header("Content-Length", str(total))
                self.end_headers()
                chunk = b"y" * 65536
                while total > 0:
                    self.wfile.write(chunk[:total])
                    total -= min(total, len(chunk))
            else:
                delay, count = int(words[1]) / 1000.0, int(words[2])
                self.send_header("Content-Length", str(count))
                self.end_headers()
                self.wfile.flush()
                for _ in range(count):
                    time.sleep(delay)
                    self.wfile.write(b"z")
                    self.wfile.flush()
        except OSError:
            pass

    def describe(self, body, length):
        record = {
            "method": self.command,
            "client_port": self.client_address[1],
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "length": len(body),
            "content_length_matches": length == len(body),
            "body_b64": base64.b64encode(body).decode() if len(body) <= self.server.cfg.keep_body else None,
            "body_md5": hashlib.md5(body).hexdigest(),
        }
        ctype = self.headers.get("Content-Type", "")
        if ctype.startswith("multipart/"):
            record["multipart"] = parse_multipart(ctype, body)
        if self.command == "PUT" and "oauth_signature=" in self.path:
            record["oauth_valid"] = check_oauth(self, self.server.cfg)
            raw_path = urllib.parse.urlsplit(self.path).path
            record["path_segments"] = [urllib.parse.unquote(segment, errors="strict")
                                       for segment in raw_path.split("/")]
        if self.path.startswith("/services/upload") and "multipart" in record:
            record["api_sig_valid"] = check_api_sig(record["multipart"], self.server.cfg)
        return record


def parse_multipart(ctype, body):
    """Parses the body with the email package; part contents are exact bytes."""
    message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(
        b"Content-Type: " + ctype.encode("latin-1") + b"\r\n\r\n" + body)
    boundary = message.get_boundary()
    parts = []
    for part in (message.get_payload() if message.is_multipart() else []):
        # Headers holding bytes that are not ASCII come back as Header objects.
        disposition = str(part.get("Content-Disposition", ""))
        params = dict(part.get_params(header="content-disposition") or [])
        # The exact bytes, not the parser's decoded text.
        raw = exact_part_bytes(body, boundary, len(parts))
        # The file name from the header's own bytes (the email parser drops
        # what is not ASCII), as RFC 7578 reads it: UTF-8, quoted, with
        # %22, %0D and %0A standing for the quote, CR and LF.
        decoded = None
        found = re.search(rb'filename="([^"\r\n]*)"', part_header_bytes(body, boundary, len(parts)))
        if found:
            decoded = found.group(1).decode("utf-8", "replace")
            decoded = decoded.replace("%22", '"').replace("%0D", "\r").replace("%0A", "\n")
        parsed, json_error = None, None
        if (part.get("Content-Type") or "").startswith("application/json"):
            try:
                parsed = json.loads(raw.decode("utf-8"))
            except ValueError as e:
                json_error = str(e)
        parts.append({
            "header_names": list(part.keys()),
            "filename_decoded": decoded,
            "json": parsed,
            "json_error": json_error,
            "disposition": disposition,
            "name": params.get("name"),
            "filename": params.get("filename"),
            "content_type": part.get("Content-Type"),
            "transfer_encoding": part.get("Content-Transfer-Encoding"),
            "content_b64": base64.b64encode(raw).decode() if len(raw) <= 1 << 16 else None,
            "content_md5": hashlib.md5(raw).hexdigest(),
            "content_length": len(raw),
        })
    close = b"--" + boundary.encode() + b"--"
    return {
        "boundary": boundary,
        "parts": parts,
        "defects": [type(d).__name__ for d in message.defects],
        "ends_with_close_delimiter": body.endswith(close),
        "ends_with_close_delimiter_crlf": body.endswith(close + b"\r\n"),
    }


def part_pieces(body, boundary):
    delimiter = b"--" + boundary.encode()
    pieces = body.split(b"\r\n" + delimiter)
    if pieces[0].startswith(delimiter):
        pieces[0] = pieces[0][len(delimiter):]
    return pieces


def part_header_bytes(body, boundary, index):
    """The header block of part `index`, as it arrived."""
    piece = part_pieces(body, boundary)[index]
    header_end = piece.find(b"\r\n\r\n")
    return piece[:header_end] if header_end >= 0 else piece


def exact_part_bytes(body, boundary, index):
    """The bytes of part `index` between its header block and the CRLF that
    opens the next delimiter line (RFC 2046)."""
    delimiter = b"--" + boundary.encode()
    pieces = body.split(b"\r\n" + delimiter)
    # pieces[0] starts with the first delimiter itself.
    first = pieces[0]
    if first.startswith(delimiter):
        pieces[0] = first[len(delimiter):]
    piece = pieces[index]
    header_end = piece.find(b"\r\n\r\n")
    return piece[header_end + 4:] if header_end >= 0 else b""


def check_oauth(handler, cfg):
    host = handler.headers.get("Host")
    uri = "http://" + host + handler.path
    query = urllib.parse.urlsplit(uri).query
    params = oauth_signature.collect_parameters(uri_query=query, exclude_oauth_signature=True)
    given = dict(urllib.parse.parse_qsl(query)).get("oauth_signature", "")
    normalized = oauth_signature.normalize_parameters(params)
    base_uri = oauth_signature.base_string_uri(uri)
    base = oauth_signature.signature_base_string("PUT", base_uri, normalized)
    expected = oauth_signature.sign_hmac_sha1(base, cfg.consumer_secret, cfg.token_secret)
    key_ok = dict(params).get("oauth_consumer_key") == cfg.consumer_key
    return key_ok and oauth_signature.safe_string_equals(expected, given)


def check_api_sig(multipart, cfg):
    fields = {}
    for part in multipart["parts"]:
        if part["name"] and part["name"] != "photo" and part["content_b64"] is not None:
            fields[part["name"]] = base64.b64decode(part["content_b64"])
    given = fields.pop("api_sig", b"").decode("latin-1")
    text = cfg.shared_secret.encode()
    for name in sorted(fields):
        text += name.encode() + fields[name]
    return hashlib.md5(text).hexdigest().upper() == given


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--script", default="200")
    parser.add_argument("--consumer-key", default="")
    parser.add_argument("--consumer-secret", default="")
    parser.add_argument("--token-secret", default="")
    parser.add_argument("--shared-secret", default="")
    parser.add_argument("--keep-body", type=int, default=1 << 16)
    cfg = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.cfg = cfg
    server.hang = threading.Event()
    script = cfg.script.split(",")
    lock = threading.Lock()
    counter = [0]
    log_file = open(cfg.log, "a", encoding="utf-8")

    def next_action():
        with lock:
            i = counter[0]
            counter[0] += 1
        return script[min(i, len(script) - 1)]

    def log(record):
        with lock:
            log_file.write(json.dumps(record) + "\n")
            log_file.flush()
            # One line per request tells the test that a request has arrived.
            print("request", flush=True)

    server.next_action = next_action
    server.log = log
    print(server.server_address[1], flush=True)
    try:
        # Ends when the test closes standard input (or ends).
        threading.Thread(target=server.serve_forever, daemon=True).start()
        sys.stdin.read()
    finally:
        server.hang.set()
        server.shutdown()
        time.sleep(0)


if __name__ == "__main__":
    main()
