#!/usr/bin/python3
"""Stateful local stand-ins for the services the main program's connectors
link to: Dropbox API version 1 and Flickr's REST API with its frob flow.

It listens on 127.0.0.1 (port chosen by the system, printed as the first line
of standard output) until its standard input closes. Each service keeps what
a real one would remember: the tokens and frobs it issued, which of them the
user authorized in the browser, which were exchanged or revoked, and the
folders created. Every request is checked here, independently of the
client's code, and one JSON record per request is written to the log file
before the reply, with the list of checks that failed ("problems"):

* OAuth 1.0 HMAC-SHA1 signatures recomputed with oauthlib, with the secret
  this server issued for the token the request names; consumer key, nonce
  range and reuse, timestamp against this computer's clock, signature method,
  version, and the exact order of the query's parameters;
* Flickr's api_sig recomputed with hashlib over the form body (and over the
  authorization page's query), api_key, Content-Type and Content-Length, and
  the exact order of the body's parameters.

Routes are registered with @route(service, method, path); a path ending in
"/" also matches what lies below it. Flickr's REST methods are registered by
their method name with @flickr_method(name). Further services add their own
functions in the same way.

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
import hashlib
import json
import re
import secrets
import socket
import sys
import threading
import time
import urllib.parse

from oauthlib.oauth1.rfc5849 import signature as oauth_signature

import fake_services

ROUTES = []
FLICKR_METHODS = {}
# Control requests that service modules register: name -> fn(server, params).
CONTROLS = {}


def route(service, method, path):
    def register(fn):
        ROUTES.append((service, method, path, fn))
        return fn
    return register


def flickr_method(name):
    def register(fn):
        FLICKR_METHODS[name] = fn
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


# ---------------------------------------------------------------- Dropbox

class Dropbox:
    def __init__(self, cfg):
        self.consumer_key = cfg.dropbox_consumer_key
        self.consumer_secret = cfg.dropbox_consumer_secret
        self.request_tokens = {}   # token -> {"secret", "authorized", "exchanged"}
        self.access_tokens = {}    # token -> {"secret", "uid", "revoked"}
        self.folders = []
        self.nonces = set()
        self.next_uid = 70001

    def issue_access(self):
        token, secret = token_text(), token_text()
        uid = str(self.next_uid)
        self.next_uid += 1
        self.access_tokens[token] = {"secret": secret, "uid": uid, "revoked": False}
        return token, secret, uid

    def state(self):
        return {
            "request_tokens": len(self.request_tokens),
            "authorized": sum(1 for t in self.request_tokens.values() if t["authorized"]),
            "exchanged": sum(1 for t in self.request_tokens.values() if t["exchanged"]),
            "access_tokens": len(self.access_tokens),
            "revoked": sum(1 for t in self.access_tokens.values() if t["revoked"]),
            "folders": list(self.folders),
        }


OAUTH_ORDER = ["oauth_consumer_key", "oauth_nonce", "oauth_timestamp", "oauth_signature_method",
               "oauth_version"]
OAUTH_ORDER_TOKEN = ["oauth_consumer_key", "oauth_nonce", "oauth_token", "oauth_timestamp",
                     "oauth_signature_method", "oauth_version"]


def check_dropbox(req, box, expected_method, token_kind, extra_names=()):
    """Checks an OAuth 1.0 request; returns the token's record (or None)."""
    req.expect(req.method == expected_method, "method %s, expected %s" % (req.method, expected_method))
    req.expect(req.headers.get("Content-Type") == "application/x-www-form-urlencoded",
               "Content-Type %r" % req.headers.get("Content-Type"))
    req.expect(req.body == b"", "a body was sent")
    names = [n for n, _ in req.query_pairs]
    order = (OAUTH_ORDER if token_kind is None else OAUTH_ORDER_TOKEN) + list(extra_names) + ["oauth_signature"]
    req.expect(names == order, "query order %s" % names)
    params = dict(req.query_pairs)
    req.expect(params.get("oauth_consumer_key") == box.consumer_key, "consumer key")
    req.expect(params.get("oauth_signature_method") == "HMAC-SHA1", "signature method")
    req.expect(params.get("oauth_version") == "1.0", "version")
    nonce, stamp = params.get("oauth_nonce", ""), params.get("oauth_timestamp", "")
    if req.expect(nonce.isdigit() and 123400 <= int(nonce) <= 9999999, "nonce %r" % nonce):
        req.expect((nonce, stamp) not in box.nonces, "nonce reused")
        box.nonces.add((nonce, stamp))
    req.expect(stamp.isdigit() and abs(int(stamp) - time.time()) <= 300, "timestamp %r" % stamp)

    record, token_secret = None, ""
    if token_kind is not None:
        token = params.get("oauth_token", "")
        table = box.request_tokens if token_kind == "request" else box.access_tokens
        record = table.get(token)
        if record is None:
            # Not the client's fault: a token this service never issued.
            req.notes["refused"] = "unknown %s token" % token_kind
            return None
        token_secret = record["secret"]

    host = req.headers.get("Host")
    uri = "http://" + host + req.path
    collected = oauth_signature.collect_parameters(uri_query=req.query, exclude_oauth_signature=True)
    base = oauth_signature.signature_base_string(
        req.method, oauth_signature.base_string_uri(uri), oauth_signature.normalize_parameters(collected))
    expected = oauth_signature.sign_hmac_sha1(base, box.consumer_secret, token_secret)
    req.expect(oauth_signature.safe_string_equals(expected, params.get("oauth_signature", "")), "signature")
    return record


def dropbox_refused(req, text):
    return json_reply(401, {"error": text})


@route("dropbox", "POST", "/1/oauth/request_token")
def dropbox_request_token(req, srv):
    box = srv.dropbox
    check_dropbox(req, box, "POST", None)
    if req.problems:
        return dropbox_refused(req, "Unauthorized")
    token, secret = token_text(), token_text()
    box.request_tokens[token] = {"secret": secret, "authorized": False, "exchanged": False}
    return Reply(200, "oauth_token_secret=%s&oauth_token=%s" % (secret, token))


@route("dropbox", "GET", "/1/oauth/authorize")
def dropbox_authorize(req, srv):
    # The user's browser: the user allows the application.
    token = dict(req.query_pairs).get("oauth_token", "")
    record = srv.dropbox.request_tokens.get(token)
    if not req.expect(record is not None, "authorize page for an unknown request token"):
        return Reply(404, "<html><body>Unknown request token</body></html>", "text/html")
    record["authorized"] = True
    return Reply(200, "<html><body>Success! You may now return to the application.</body></html>", "text/html")


@route("dropbox", "POST", "/1/oauth/access_token")
def dropbox_access_token(req, srv):
    box = srv.dropbox
    record = check_dropbox(req, box, "POST", "request")
    if req.problems or record is None:
        return dropbox_refused(req, "Unauthorized")
    if not record["authorized"] or record["exchanged"]:
        req.notes["refused"] = "request token not authorized or already used"
        return dropbox_refused(req, "Request token has not been properly authorized by a user.")
    record["exchanged"] = True
    token, secret, uid = box.issue_access()
    if srv.cfg.dropbox_empty_uid:
        uid = ""
    return Reply(200, "oauth_token_secret=%s&oauth_token=%s&uid=%s" % (secret, token, uid))


def dropbox_access(req, srv, method, extra=()):
    box = srv.dropbox
    record = check_dropbox(req, box, method, "access", extra)
    if req.problems or record is None:
        return None, dropbox_refused(req, "Unauthorized")
    if record["revoked"]:
        req.notes["refused"] = "revoked token"
        return None, dropbox_refused(req, "Access token is disabled.")
    return record, None


@route("dropbox", "POST", "/1/account/info")
def dropbox_account_info(req, srv):
    record, refused = dropbox_access(req, srv, "POST")
    if refused:
        return refused
    return json_reply(200, {
        "referral_link": "https://www.dropbox.com/referrals/r1a2n3d4m5",
        "display_name": "Test User",
        "uid": int(record["uid"]) if record["uid"] else 0,
        "public_app_url": "https://www.dropbox.com/home/Apps/Zembra",
        "country": "US",
        "quota_info": {"shared": 0, "quota": 2147483648, "normal": 1024},
    })


def folder_entry(path):
    return {"size": "0 bytes", "rev": "1f477dd351f", "thumb_exists": False, "bytes": 0,
            "modified": "Wed, 27 Apr 2011 22:18:51 +0000", "path": path, "is_dir": True,
            "icon": "folder", "root": "app_folder", "revision": 1}


@route("dropbox", "GET", "/1/metadata/sandbox/")
def dropbox_metadata(req, srv):
    _, refused = dropbox_access(req, srv, "GET")
    if refused:
        return refused
    req.expect(req.route_path == "/1/metadata/sandbox/", "metadata of %s" % req.route_path)
    # The members in the service's order: the entries are the eighth.
    root = {
        "hash": hashlib.md5("\n".join(srv.dropbox.folders).encode()).hexdigest(),
        "thumb_exists": False,
        "bytes": 0,
        "path": "/",
        "is_dir": True,
        "icon": "folder",
        "root": "app_folder",
        "contents": [folder_entry(p) for p in srv.dropbox.folders],
        "size": "0 bytes",
    }
    return json_reply(200, root)


@route("dropbox", "POST", "/1/fileops/create_folder")
def dropbox_create_folder(req, srv):
    _, refused = dropbox_access(req, srv, "POST", ("root", "path"))
    if refused:
        return refused
    params = dict(req.query_pairs)
    req.expect(params.get("root") == "sandbox", "root %r" % params.get("root"))
    path = params.get("path", "")
    if not req.expect(path.startswith("/") and len(path) > 1, "path %r" % path):
        return json_reply(400, {"error": "Bad path"})
    if path.lower() in (p.lower() for p in srv.dropbox.folders):
        return json_reply(403, {"error": " at path 'The folder '%s' already exists.'" % path})
    srv.dropbox.folders.append(path)
    return json_reply(200, folder_entry(path))


# ----------------------------------------------------------------- Flickr

class Flickr:
    def __init__(self, cfg):
        self.api_key = cfg.flickr_api_key
        self.secret = cfg.flickr_secret
        self.frobs = {}    # frob -> {"authorized", "exchanged"}
        self.tokens = {}   # token -> {"revoked"}

    def issue_token(self):
        token = "72157%s-%s" % (token_text(12), token_text(16))
        self.tokens[token] = {"revoked": False}
        return token

    def state(self):
        return {
            "frobs": len(self.frobs),
            "authorized": sum(1 for f in self.frobs.values() if f["authorized"]),
            "exchanged": sum(1 for f in self.frobs.values() if f["exchanged"]),
            "tokens": len(self.tokens),
            "revoked": sum(1 for t in self.tokens.values() if t["revoked"]),
        }


def api_sig_of(secret, pairs):
    text = secret
    for name, value in sorted(pairs):
        text += name + value
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def check_api_sig(req, flickr, pairs):
    given = dict(pairs).get("api_sig", "")
    rest = [(n, v) for n, v in pairs if n != "api_sig"]
    req.expect(re.fullmatch(r"[0-9A-Fa-f]{32}", given) is not None, "api_sig form %r" % given)
    req.expect(given.lower() == api_sig_of(flickr.secret, rest), "api_sig")
    req.expect(dict(pairs).get("api_key") == flickr.api_key, "api_key")


def flickr_fail(code, msg):
    return xml_reply('<rsp stat="fail">\n\t<err code="%d" msg="%s" />\n</rsp>' % (code, msg))


FLICKR_ORDER = {
    "flickr.auth.getFrob": ["method", "api_key", "api_sig"],
    "flickr.auth.getToken": ["method", "api_key", "frob", "api_sig"],
    "flickr.auth.checkToken": ["method", "api_key", "auth_token", "api_sig"],
}


@route("flickr", "POST", "/services/rest/")
def flickr_rest(req, srv):
    req.expect(req.headers.get("Content-Type") == "application/x-www-form-urlencoded",
               "Content-Type %r" % req.headers.get("Content-Type"))
    req.expect(req.headers.get("Content-Length") == str(len(req.body)), "Content-Length")
    req.expect(req.query == "", "a query on the REST endpoint")
    pairs = urllib.parse.parse_qsl(req.body.decode("latin-1"), keep_blank_values=True)
    method = dict(pairs).get("method", "")
    req.notes["flickr_method"] = method
    order = FLICKR_ORDER.get(method)
    req.expect(order is not None and [n for n, _ in pairs] == order, "body order %s" % [n for n, _ in pairs])
    check_api_sig(req, srv.flickr, pairs)
    fault = srv.take_fault("flickr:" + method)
    if fault:
        return fault
    if req.problems:
        return flickr_fail(96, "Invalid signature")
    handler = FLICKR_METHODS.get(method)
    if handler is None:
        return flickr_fail(112, "Method \"%s\" not found" % method)
    return handler(req, srv, dict(pairs))


@flickr_method("flickr.auth.getFrob")
def flickr_get_frob(req, srv, params):
    frob = "72157%s-%s-%s" % (token_text(12), token_text(16), "1234567")
    srv.flickr.frobs[frob] = {"authorized": False, "exchanged": False}
    return xml_reply('<rsp stat="ok">\n<frob>%s</frob>\n</rsp>' % frob)


@flickr_method("flickr.auth.getToken")
def flickr_get_token(req, srv, params):
    record = srv.flickr.frobs.get(params.get("frob", ""))
    if record is None or not record["authorized"] or record["exchanged"]:
        req.notes["refused"] = "frob not authorized or already used"
        return flickr_fail(108, "Invalid frob")
    record["exchanged"] = True
    token = srv.flickr.issue_token()
    return xml_reply('<rsp stat="ok">\n<auth>\n\t<token>%s</token>\n\t<perms>write</perms>\n'
                     '\t<user nsid="12037949754@N01" username="Bees" fullname="Cal H" />\n</auth>\n</rsp>'
                     % token)


@flickr_method("flickr.auth.checkToken")
def flickr_check_token(req, srv, params):
    record = srv.flickr.tokens.get(params.get("auth_token", ""))
    if record is None or record["revoked"]:
        req.notes["refused"] = "unknown or revoked token"
        return flickr_fail(98, "Invalid auth token")
    return xml_reply('<rsp stat="ok">\n<auth>\n\t<token>%s</token>\n\t<perms>write</perms>\n'
                     '\t<user nsid="12037949754@N01" username="Bees" fullname="Cal H" />\n</auth>\n</rsp>'
                     % params.get("auth_token"))


@route("flickr", "GET", "/services/auth/")
def flickr_auth_page(req, srv):
    # The user's browser: the user allows the application.
    pairs = req.query_pairs
    names = [n for n, _ in pairs]
    req.expect(names == ["api_key", "perms", "frob", "api_sig"], "page query order %s" % names)
    req.expect(dict(pairs).get("perms") == "write", "perms")
    check_api_sig(req, srv.flickr, pairs)
    record = srv.flickr.frobs.get(dict(pairs).get("frob", ""))
    if not req.expect(record is not None, "auth page for an unknown frob") or req.problems:
        return Reply(400, "<html><body>Oops! Flickr can't find a valid callback.</body></html>", "text/html")
    record["authorized"] = True
    return Reply(200, "<html><body>You have successfully authorized the application.</body></html>", "text/html")


# The pages of the embedded authorization browser and the Facebook endpoints
# live in their own module; importing it registers their routes.
import fake_auth_services  # noqa: E402

fake_auth_services.install(sys.modules[__name__])


# ------------------------------------------------------------------ server

FAULT_REPLIES = {
    "401": lambda: json_reply(401, {"error": "Unauthorized"}),
    "garbage": lambda: Reply(200, "\x00\x01 this is <neither XML { nor JSON", "text/html"),
    "fail": lambda: flickr_fail(1, "Something went wrong"),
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

import fake_google  # noqa: E402
import fake_skydrive  # noqa: E402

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
    server.dropbox = Dropbox(cfg)
    server.flickr = Flickr(cfg)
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
