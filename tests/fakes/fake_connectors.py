#!/usr/bin/python3
"""Stateful local stand-ins for the services the main program's connectors
link to, one module each: fake_dropbox.py (Dropbox API version 1),
fake_flickr.py (Flickr's REST API with its frob flow), fake_google.py,
fake_skydrive.py and fake_auth_services.py (the embedded authorization
browser's pages and Facebook). This module is their shared server: the
routes, the replies, the faults, the control requests and the log.

It listens on 127.0.0.1 (port chosen by the system, printed as the first line
of standard output) until its standard input closes. Each service keeps what
a real one would remember: the tokens and frobs it issued, which of them the
user authorized in the browser, which were exchanged or revoked, and the
folders created. Every request is checked by its service's module,
independently of the client's code, and one JSON record per request is
written to the log file before the reply, with the list of checks that
failed ("problems").

Routes are registered with route(service, method, path), through each
module's install(); a path ending in "/" also matches what lies below it.

The test drives the server through /_control/... requests (not logged):
  /_control/fault?route=KEY&kind=KIND[&count=N]  the next N (default 1; -1:
      every) requests of the route fail: kind "401" (401 with a JSON body),
      "close" (read the request, drop the connection), "garbage" (200 with a
      body that is neither XML nor JSON), "fail" (Flickr stat="fail"), or a reply of the table FAULT_REPLIES below.
      KEY is the route's path, "flickr:" + a REST method name, or
      "fql:rights" for Facebook's rights query alone.
  /_control/revoke?service=dropbox|flickr   revokes every token issued so far
  /_control/seed?service=dropbox|flickr     issues an already authorized token
  /_control/option?dropbox_empty_uid=1      the access token's uid comes back empty
  /_control/state                           what each service remembers
"""

import argparse
import base64
import json
import secrets
import socket
import sys
import threading
import urllib.parse

import fake_services

ROUTES = []
# Control requests that service modules register: name -> fn(server, params).
CONTROLS = {}


def route(service, method, path):
    def register(fn):
        ROUTES.append((service, method, path, fn))
        return fn
    return register


class Reply:
    def __init__(self, status=200, body=b"", ctype="text/plain", headers=()):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode()
        self.ctype = ctype
        self.headers = list(headers)


def json_reply(status, obj):
    return Reply(status, json.dumps(obj), "application/json")


def xml_reply(text):
    return Reply(200, '<?xml version="1.0" encoding="utf-8" ?>\n' + text, "text/xml")


def token_text(n=16):
    # Dropbox's and Flickr's tokens are made of letters and digits.
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    return "".join(secrets.choice(alphabet) for _ in range(n))


def install_service(module, service):
    """Lends a service module the shared replies and registers the routes it
    collected in its ROUTES as (method, path, fn)."""
    for name in ("Reply", "json_reply", "xml_reply", "token_text"):
        setattr(module, name, globals()[name])
    for method, path, fn in module.ROUTES:
        route(service, method, path)(fn)


class Request:
    """What arrived, and the problems the checks found."""

    def __init__(self, handler, body):
        self.handler = handler
        self.method = handler.command
        self.path = handler.path
        split = urllib.parse.urlsplit(handler.path)
        self.route_path = split.path
        self.query = split.query
        self.query_pairs = urllib.parse.parse_qsl(split.query, keep_blank_values=True)
        self.body = body
        self.headers = handler.headers
        self.problems = []
        self.notes = {}

    def problem(self, text):
        self.problems.append(text)

    def expect(self, condition, text):
        if not condition:
            self.problem(text)
        return condition


# The pages of the embedded authorization browser and the Facebook endpoints
# live in their own module; importing it registers their routes.
import fake_auth_services  # noqa: E402

fake_auth_services.install(sys.modules[__name__])


# ------------------------------------------------------------------ server

FAULT_REPLIES = {
    "401": lambda: json_reply(401, {"error": "Unauthorized"}),
    "garbage": lambda: Reply(200, "\x00\x01 this is <neither XML { nor JSON", "text/html"),
    "appurl_number": lambda: json_reply(200, {"uid": 1, "public_app_url": 5}),
    "appurl_empty": lambda: json_reply(200, {"uid": 1, "public_app_url": ""}),
    "json_array": lambda: json_reply(200, [{"public_app_url": "https://www.dropbox.com/home"}]),
    # A token reply of another shape: the token deeper down, the status not
    # the only attribute, the user's attributes under other names.
    "token_deep": lambda: xml_reply('<rsp stat="ok" version="2">\n<auth>\n\t<perms>write</perms>\n'
                                    '\t<inner><token>72157deep-token</token></inner>\n'
                                    '\t<user id="9@N01" login="Second" name="Third Name" />\n</auth>\n</rsp>'),
    # Tokens and frobs with characters that must be escaped in an address.
    "odd_request_token": lambda: Reply(200, "oauth_token_secret=s1&oauth_token=t+1/2%3 4"),
    "odd_frob": lambda: xml_reply('<rsp stat="ok">\n<frob>f+1/2%3 4&amp;x=y</frob>\n</rsp>'),
    # A token and a frob too long to be percent-encoded (over 32,767 characters).
    "long_request_token": lambda: Reply(200, "oauth_token_secret=s1&oauth_token=" + "t" * 40000),
    "long_frob": lambda: xml_reply('<rsp stat="ok">\n<frob>%s</frob>\n</rsp>' % ("f" * 40000)),
    "500": lambda: Reply(500, "<html><body>Internal Server Error</body></html>", "text/html"),
    "empty": lambda: Reply(200, ""),
    # Facebook rights replies (route key "fql:rights"): each right as given,
    # None for an element left out.
    "rights_publish_0": lambda: rights_reply("0", "1"),
    "rights_read_0": lambda: rights_reply("1", "0"),
    "rights_no_publish": lambda: rights_reply(None, "1"),
    "rights_no_read": lambda: rights_reply("1", None),
    "rights_publish_0_no_read": lambda: rights_reply("0", None),
    "rights_blank_publish": lambda: rights_reply("", "1"),
    "rights_words": lambda: rights_reply("yes", "yes"),
    "rights_spaced": lambda: rights_reply(" 1 ", "\n1\n"),
    "rights_empty_list": lambda: xml_reply("<fql_query_response/>"),
    "fql_error": lambda: xml_reply("<error_response><error_code>2</error_code></error_response>"),
    "rights_html": lambda: Reply(200, "<html><body><p>Sign in to the network</p></body></html>", "text/html"),
}


def rights_reply(publish, read):
    rights = "".join("<%s>%s</%s>" % (name, value, name)
                     for name, value in (("publish_stream", publish), ("read_stream", read)) if value is not None)
    return xml_reply('<fql_query_response list="true"><permissions><user_photos>1</user_photos>%s'
                     '</permissions></fql_query_response>' % rights)


class Server(fake_services.Server):
    def take_fault(self, key):
        fault = self.faults.get(key)
        if not fault:
            return None
        if fault["count"] > 0:
            fault["count"] -= 1
            if fault["count"] == 0:
                del self.faults[key]
        if fault["kind"] == "close":
            return "close"
        return FAULT_REPLIES[fault["kind"]]()


class Handler(fake_services.QuietHandler):
    def handle_any(self):
        srv = self.server
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        with srv.lock:
            if self.path.startswith("/_control/"):
                reply = self.control()
            else:
                reply = self.serve(body)
        if reply == "close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send_response(reply.status)
        # One request a connection: a client then never resends a request
        # whose connection was dropped as if the drop were a stale connection,
        # so a "close" fault reaches the client every time.
        self.send_header("Connection", "close")
        self.close_connection = True
        self.send_header("Content-Type", reply.ctype)
        for name, value in reply.headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(reply.body)))
        self.end_headers()
        self.wfile.write(reply.body)

    def serve(self, body):
        srv = self.server
        req = Request(self, body)
        found = None
        # A path may be registered once per method: the request's method first.
        for service, method, path, fn in sorted(ROUTES, key=lambda r: r[1] != req.method):
            if req.route_path == path or (path.endswith("/") and req.route_path.startswith(path)):
                found = (service, method, path, fn)
                break
        reply = None
        if found is None:
            req.problem("no route for %s %s" % (req.method, req.route_path))
            reply = Reply(404, "Not found")
        else:
            service, method, path, fn = found
            req.notes["service"] = service
            req.notes["route"] = path
            if method != req.method:
                req.problem("method %s on %s" % (req.method, path))
            reply = srv.take_fault(path) or fn(req, srv)
        record = {
            "method": req.method,
            "path": req.path,
            "route": req.notes.get("route"),
            "flickr_method": req.notes.get("flickr_method"),
            "status": reply.status if isinstance(reply, Reply) else "close",
            "refused": req.notes.get("refused"),
            "upload": req.notes.get("upload"),
            "problems": req.problems,
            "body_b64": base64.b64encode(body).decode(),
        }
        srv.log(record)
        return reply

    def control(self):
        srv = self.server
        split = urllib.parse.urlsplit(self.path)
        params = dict(urllib.parse.parse_qsl(split.query, keep_blank_values=True))
        what = split.path[len("/_control/"):]
        if what == "fault":
            kind = params["kind"]
            if kind != "close" and kind not in FAULT_REPLIES:
                return json_reply(400, {"error": "unknown fault"})
            srv.faults[params["route"]] = {"kind": kind, "count": int(params.get("count", "1"))}
            return json_reply(200, {"ok": True})
        if what == "revoke":
            table = srv.dropbox.access_tokens if params.get("service") == "dropbox" else srv.flickr.tokens
            for record in table.values():
                record["revoked"] = True
            return json_reply(200, {"ok": True})
        if what == "seed":
            if params.get("service") == "dropbox":
                token, secret, uid = srv.dropbox.issue_access()
                return json_reply(200, {"token": token, "secret": secret, "uid": uid})
            return json_reply(200, {"token": srv.flickr.issue_token()})
        if what == "option":
            # Switches of the services' behaviour, e.g. dropbox_empty_uid=1.
            for name, value in params.items():
                setattr(srv.cfg, name, value == "1")
            return json_reply(200, {"ok": True})
        if what in CONTROLS:
            return CONTROLS[what](srv, params)
        if what == "state":
            return json_reply(200, {"dropbox": srv.dropbox.state(), "flickr": srv.flickr.state()})
        return json_reply(404, {"error": "unknown control"})


# ------------------------------------------------ services in modules of their own

import fake_dropbox  # noqa: E402
import fake_flickr  # noqa: E402
import fake_google  # noqa: E402
import fake_skydrive  # noqa: E402

fake_dropbox.install(sys.modules[__name__])
fake_flickr.install(sys.modules[__name__])
fake_google.install(sys.modules[__name__])
fake_skydrive.install(sys.modules[__name__])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--dropbox-consumer-key", default="")
    parser.add_argument("--dropbox-consumer-secret", default="")
    parser.add_argument("--dropbox-empty-uid", action="store_true")
    parser.add_argument("--flickr-api-key", default="")
    parser.add_argument("--flickr-secret", default="")
    cfg = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.cfg = cfg
    server.lock = threading.Lock()
    server.faults = {}
    server.dropbox = fake_dropbox.Dropbox(cfg)
    server.flickr = fake_flickr.Flickr(cfg)
    log_file = open(cfg.log, "a", encoding="utf-8")

    def log(record):
        log_file.write(json.dumps(record) + "\n")
        log_file.flush()
        # One line per request once its record is written, so that a test
        # can wait for requests that other programs send.
        print("request", flush=True)

    server.log = log
    print(server.server_address[1], flush=True)
    try:
        # Ends when the test closes standard input (or ends).
        threading.Thread(target=server.serve_forever, daemon=True).start()
        sys.stdin.read()
    finally:
        server.shutdown()


if __name__ == "__main__":
    main()
