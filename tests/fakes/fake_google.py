"""Google's accounts server (installed-application OAuth 2.0) and the API
server's user information and Drive version 2 folder endpoints, for
fake_connectors.py, which imports this module and calls install().

The consent page is a GET of /o/oauth2/auth with the client's query; the
user's answer is given through /_control/google_answer?answer=allow|deny,
which replies with the title the approval page shows ("Success code=..." or
"Denied error=access_denied"). Codes are single use. Tokens hold "+", "/",
"=", "!", "*" and "$", so a token sent without percent-encoding arrives
changed and is refused.

Controls: google_config?client_id=&client_secret=&scope_host=,
google_answer?answer=, google_seed (a stored link: refresh and access token),
google_revoke (every token refused from now on), google_state.
"""

import json
import secrets
import urllib.parse

FOLDER_TYPE = "application/vnd.google-apps.folder"
FOLDER_QUERY = "mimeType = 'application/vnd.google-apps.folder' and trashed = false and  'root' in parents"
REDIRECT = "urn:ietf:wg:oauth:2.0:oob"


def odd_token(prefix):
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    core = "".join(secrets.choice(alphabet) for _ in range(20))
    return prefix + core[:6] + "+/" + core[6:12] + "!*$" + core[12:] + "=="


def odd_code():
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    core = "".join(secrets.choice(alphabet) for _ in range(16))
    # A code never holds "=": the approval title is split there.
    return "4/" + core[:8] + "+!*$" + core[8:]


class Google:
    def __init__(self):
        self.client_id = ""
        self.client_secret = ""
        self.scope_host = "www.googleapis.com"
        self.consent_pending = False
        self.codes = {}      # code -> {"used"}
        self.refresh = {}    # refresh token -> {"revoked"}
        self.access = {}     # access token -> {"revoked"}
        self.folders = []    # {"id", "title", "parents"}
        self.next_id = 1

    def issue_access(self):
        token = odd_token("ya29.")
        self.access[token] = {"revoked": False}
        return token

    def issue_refresh(self):
        token = odd_token("1/")
        self.refresh[token] = {"revoked": False}
        return token

    def state(self):
        return {
            "codes": len(self.codes),
            "used_codes": sum(1 for c in self.codes.values() if c["used"]),
            "refresh_tokens": len(self.refresh),
            "access_tokens": len(self.access),
            "folders": self.folders,
        }


def install(api):
    route, Reply, json_reply = api.route, api.Reply, api.json_reply

    def google(srv):
        if not hasattr(srv, "google"):
            srv.google = Google()
        return srv.google

    api.FAULT_REPLIES["invalid_grant"] = lambda: json_reply(400, {"error": "invalid_grant"})
    api.FAULT_REPLIES["json_no_members"] = lambda: json_reply(200, {"kind": "nothing here"})

    def form(req):
        req.expect(req.headers.get("Content-Type") == "application/x-www-form-urlencoded",
                   "Content-Type %r" % req.headers.get("Content-Type"))
        req.expect(req.headers.get("Content-Length") == str(len(req.body)), "Content-Length")
        return urllib.parse.parse_qsl(req.body.decode("latin-1"), keep_blank_values=True, strict_parsing=False)

    def check_client(req, g, params):
        req.expect(params.get("client_id") == g.client_id, "client_id %r" % params.get("client_id"))
        req.expect(params.get("client_secret") == g.client_secret, "client_secret")

    def bearer(req, g):
        auth = req.headers.get("Authorization", "")
        token = auth[len("Bearer "):] if auth.startswith("Bearer ") else None
        req.expect(token is not None, "Authorization %r" % auth)
        record = g.access.get(token or "")
        if record is None or record["revoked"]:
            req.notes["refused"] = "unknown or revoked access token"
            return False
        return True

    def unauthorized():
        return json_reply(401, {"error": {"errors": [{"reason": "authError"}], "code": 401,
                                          "message": "Invalid Credentials"}})

    @route("google", "GET", "/o/oauth2/auth")
    def google_auth(req, srv):
        g = google(srv)
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["redirect_uri", "response_type", "client_id", "approval_prompt", "scope",
                             "access_type"], "query order %s" % names)
        params = dict(req.query_pairs)
        req.expect(params.get("redirect_uri") == REDIRECT, "redirect_uri")
        req.expect(params.get("response_type") == "code", "response_type")
        req.expect(params.get("client_id") == g.client_id, "client_id %r" % params.get("client_id"))
        req.expect(params.get("approval_prompt") == "force", "approval_prompt")
        req.expect(params.get("access_type") == "offline", "access_type")
        scope = "https%%3A%%2F%%2F%s%%2Fauth%%2Fdrive+https%%3A%%2F%%2F%s%%2Fauth%%2Fdrive.file" % (
            g.scope_host, g.scope_host)
        req.expect(("&scope=" + scope + "&") in ("&" + req.query + "&"), "scope as sent: %r" % req.query)
        if req.problems:
            return Reply(400, "<html><head><title>Error: invalid_request</title></head></html>", "text/html")
        g.consent_pending = True
        return Reply(200, "<html><head><title>Request for Permission</title></head><body>"
                          "<form method=post action=/o/oauth2/approval><button name=allow>Allow</button>"
                          "<button name=deny>Deny</button></form></body></html>", "text/html")

    @route("google", "POST", "/o/oauth2/token")
    def google_token(req, srv):
        g = google(srv)
        pairs = form(req)
        names = [n for n, _ in pairs]
        params = dict(pairs)
        check_client(req, g, params)
        grant = params.get("grant_type")
        if grant == "authorization_code":
            req.expect(names == ["code", "client_id", "client_secret", "redirect_uri", "grant_type"],
                       "body order %s" % names)
            req.expect(params.get("redirect_uri") == REDIRECT, "redirect_uri")
            record = g.codes.get(params.get("code", ""))
            if req.problems or record is None or record["used"]:
                req.notes["refused"] = "unknown or used code"
                return json_reply(400, {"error": "invalid_grant"})
            record["used"] = True
            return json_reply(200, {"access_token": g.issue_access(), "token_type": "Bearer",
                                    "expires_in": 3600, "refresh_token": g.issue_refresh()})
        if grant == "refresh_token":
            req.expect(names == ["refresh_token", "client_id", "client_secret", "grant_type"],
                       "body order %s" % names)
            req.expect(req.headers.get("GData-Version") == "1.4", "GData-Version")
            record = g.refresh.get(params.get("refresh_token", ""))
            if req.problems or record is None or record["revoked"]:
                req.notes["refused"] = "unknown or revoked refresh token"
                return json_reply(400, {"error": "invalid_grant"})
            return json_reply(200, {"access_token": g.issue_access(), "token_type": "Bearer",
                                    "expires_in": 3599})
        req.problem("grant_type %r" % grant)
        return json_reply(400, {"error": "unsupported_grant_type"})

    @route("google", "GET", "/oauth2/v1/userinfo")
    def google_userinfo(req, srv):
        g = google(srv)
        req.expect(req.body == b"", "a body was sent")
        req.expect([n for n, _ in req.query_pairs] == ["access_token"], "query %s" % req.query_pairs)
        record = g.access.get(dict(req.query_pairs).get("access_token", ""))
        if req.problems or record is None or record["revoked"]:
            req.notes["refused"] = "unknown or revoked access token"
            return unauthorized()
        return json_reply(200, {"id": "108123456789012345678", "name": "Test User", "given_name": "Test"})

    @route("google", "GET", "/drive/v2/files")
    @route("google", "POST", "/drive/v2/files")
    def google_files(req, srv):
        g = google(srv)
        req.expect(req.headers.get("Content-Type") == "application/json",
                   "Content-Type %r" % req.headers.get("Content-Type"))
        if not bearer(req, g):
            return unauthorized()
        if req.method == "GET":
            req.expect(req.body == b"", "a body was sent")
            req.expect(req.query_pairs == [("q", FOLDER_QUERY)], "query %r" % req.query)
            if req.problems:
                return json_reply(400, {"error": {"code": 400, "message": "Invalid query"}})
            return json_reply(200, {"kind": "drive#fileList", "items": [
                {"kind": "drive#file", "id": f["id"], "title": f["title"], "mimeType": FOLDER_TYPE}
                for f in g.folders]})
        try:
            pairs = json.loads(req.body.decode("utf-8"), object_pairs_hook=list)
        except ValueError as e:
            req.problem("body is not JSON: %s" % e)
            return json_reply(400, {"error": {"code": 400, "message": "Parse Error"}})
        obj = dict(pairs) if isinstance(pairs, list) else {}
        names = [n for n, _ in pairs] if isinstance(pairs, list) else []
        req.expect(names in (["title", "mimeType"], ["title", "parents", "mimeType"]), "members %s" % names)
        req.expect(obj.get("mimeType") == FOLDER_TYPE, "mimeType")
        if "parents" in obj:
            req.expect(obj["parents"] == [[("id", "root")]], "parents %r" % obj["parents"])
        lines = req.body.split(b"\r\n")
        req.expect(len(lines) == len(names) + 2 and all(l.startswith(b"  ") for l in lines[1:-1]),
                   "layout %r" % req.body)
        if req.problems or not isinstance(obj.get("title"), str):
            return json_reply(400, {"error": {"code": 400, "message": "Invalid Value"}})
        folder = {"id": "0B%06dFolder" % g.next_id, "title": obj["title"], "parents": "parents" in obj}
        g.next_id += 1
        g.folders.append(folder)
        return json_reply(200, {"kind": "drive#file", "id": folder["id"], "title": folder["title"],
                                "mimeType": FOLDER_TYPE})

    def control_config(srv, params):
        g = google(srv)
        g.client_id = params.get("client_id", "")
        g.client_secret = params.get("client_secret", "")
        g.scope_host = params.get("scope_host", g.scope_host)
        return json_reply(200, {"ok": True})

    def control_answer(srv, params):
        g = google(srv)
        if not g.consent_pending:
            return json_reply(200, {"title": "Error: no consent page was shown"})
        g.consent_pending = False
        if params.get("answer") != "allow":
            return json_reply(200, {"title": "Denied error=access_denied"})
        code = odd_code()
        g.codes[code] = {"used": False}
        return json_reply(200, {"title": "Success code=" + code, "code": code})

    def control_seed(srv, params):
        g = google(srv)
        return json_reply(200, {"refresh": g.issue_refresh(), "access": g.issue_access()})

    def control_revoke(srv, params):
        g = google(srv)
        for table in (g.refresh, g.access):
            for record in table.values():
                record["revoked"] = True
        return json_reply(200, {"ok": True})

    def control_state(srv, params):
        return json_reply(200, google(srv).state())

    api.CONTROLS.update({"google_config": control_config, "google_answer": control_answer,
                         "google_seed": control_seed, "google_revoke": control_revoke,
                         "google_state": control_state})
