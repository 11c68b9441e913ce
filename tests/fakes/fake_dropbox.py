"""Dropbox API version 1 (OAuth 1.0 request token, authorization page, access
token, account info, metadata and folder creation), for fake_connectors.py,
which imports this module and calls install(). The server keeps a Dropbox
object as srv.dropbox: the tokens it issued, which of them the user
authorized, which were exchanged or revoked, and the folders created.

Every request's OAuth 1.0 HMAC-SHA1 signature is recomputed with oauthlib,
with the secret this server issued for the token the request names; so are
the consumer key, the nonce's range and reuse, the timestamp against this
computer's clock, the signature method, the version, and the exact order of
the query's parameters.
"""

import hashlib
import sys
import time

from oauthlib.oauth1.rfc5849 import signature as oauth_signature

import fake_services

# The shared replies of fake_connectors.py, bound by its install_service().
Reply = json_reply = xml_reply = token_text = None
ROUTES = fake_services.Routes()  # registered with the server by install_service()
route = ROUTES.route


def install(api):
    api.install_service(sys.modules[__name__], "dropbox")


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
