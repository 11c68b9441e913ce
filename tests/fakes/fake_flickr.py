"""Flickr's REST API with its frob flow (getFrob, the authorization page,
getToken, checkToken), for fake_connectors.py, which imports this module and
calls install(). The server keeps a Flickr object as srv.flickr: the frobs
and tokens it issued and which of them the user authorized or revoked.

Every request's api_sig is recomputed with hashlib over the form body (and
over the authorization page's query), with the api_key, the Content-Type and
Content-Length and the exact order of the body's parameters. REST methods are
registered by their method name with @flickr_method(name).
"""

import hashlib
import re
import sys
import urllib.parse

import fake_services

# The shared replies of fake_connectors.py, bound by its install_service().
Reply = json_reply = xml_reply = token_text = None
ROUTES = fake_services.Routes()  # registered with the server by install_service()
route = ROUTES.route

FLICKR_METHODS = {}


def flickr_method(name):
    def register(fn):
        FLICKR_METHODS[name] = fn
        return fn
    return register


def install(api):
    api.FAULT_REPLIES["fail"] = lambda: flickr_fail(1, "Something went wrong")
    api.install_service(sys.modules[__name__], "flickr")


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
