"""The Live login server (OAuth 2.0 authorization-code flow for desktop
programs) and the Live API server's rights query and SkyDrive photo-folder
endpoints (REST API version 5.0), for fake_connectors.py, which imports this
module and calls install().

The authorization page is a GET of /oauth20_authorize.srf with the client's
query; the user's answer is given through
/_control/skydrive_answer?answer=allow|deny, which replies with the address
the browser ends on (the desktop redirect page with the code or the error).
Codes are single use; tokens hold "+", "/", "=", "!", "*" and "$".

Controls: skydrive_config?client_id=, skydrive_answer?answer=,
skydrive_seed (a stored link), skydrive_expire (every access token reported
expired from now on), skydrive_revoke, skydrive_rights?offline=0|1&update=0|1
(what the rights query reports), skydrive_folder?name= (a folder already at
the service), skydrive_state.
"""

import json
import secrets
import urllib.parse

SCOPE = "wl.offline_access,wl.skydrive_update"


def odd_token(prefix):
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    core = "".join(secrets.choice(alphabet) for _ in range(24))
    return prefix + core[:8] + "+/" + core[8:16] + "!*$" + core[16:] + "="


class Skydrive:
    def __init__(self):
        self.client_id = ""
        self.pending = False
        self.codes = {}     # code -> {"used"}
        self.refresh = {}   # token -> {"revoked"}
        self.access = {}    # token -> {"revoked", "expired"}
        self.rights = {"wl.offline_access": 1, "wl.skydrive_update": 1}
        self.folders = []
        self.next_id = 1

    def issue(self):
        access, auth, refresh = odd_token("EwA"), odd_token("eyJ"), odd_token("CfD")
        self.access[access] = {"revoked": False, "expired": False}
        self.refresh[refresh] = {"revoked": False}
        return {"token_type": "bearer", "expires_in": 3600, "scope": SCOPE, "access_token": access,
                "refresh_token": refresh, "authentication_token": auth}

    def state(self):
        return {"codes": len(self.codes), "used_codes": sum(1 for c in self.codes.values() if c["used"]),
                "access_tokens": len(self.access), "folders": self.folders}


def install(api):
    route, Reply, json_reply = api.route, api.Reply, api.json_reply

    def live(srv):
        if not hasattr(srv, "skydrive"):
            srv.skydrive = Skydrive()
        return srv.skydrive

    def redirect_page(req):
        return "http://" + req.headers.get("Host", "") + "/oauth20_desktop.srf"

    def token_of(req, s):
        """The access token of the query; (record, refusal reply)."""
        params = dict(req.query_pairs)
        record = s.access.get(params.get("access_token", ""))
        if record is None or record["revoked"]:
            req.notes["refused"] = "unknown or revoked access token"
            return None, json_reply(401, {"error": {"code": "request_token_invalid",
                                                    "message": "The access token isn't valid."}})
        if record["expired"]:
            req.notes["refused"] = "expired access token"
            return None, json_reply(401, {"error": {"code": "request_token_expired",
                                                    "message": "The provided access token has expired."}})
        return record, None

    @route("skydrive", "GET", "/oauth20_authorize.srf")
    def live_authorize(req, srv):
        s = live(srv)
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["client_id", "redirect_uri", "scope", "response_type", "display"],
                   "query order %s" % names)
        params = dict(req.query_pairs)
        req.expect(params.get("client_id") == s.client_id, "client_id %r" % params.get("client_id"))
        req.expect(params.get("redirect_uri") == redirect_page(req), "redirect_uri %r" % params.get("redirect_uri"))
        req.expect(params.get("scope") == SCOPE, "scope")
        req.expect(params.get("response_type") == "code", "response_type")
        req.expect(params.get("display") == "popup", "display")
        if req.problems:
            return Reply(400, "<html><head><title>Error</title></head></html>", "text/html")
        s.pending = True
        return Reply(200, "<html><head><title>Sign in</title></head><body><form method=post>"
                          "<input name=login><input name=passwd type=password></form></body></html>", "text/html")

    @route("skydrive", "GET", "/oauth20_token.srf")
    def live_token(req, srv):
        s = live(srv)
        req.expect(req.headers.get("Content-Type") == "application/x-www-form-urlencoded",
                   "Content-Type %r" % req.headers.get("Content-Type"))
        req.expect(req.body == b"", "a body was sent")
        names = [n for n, _ in req.query_pairs]
        params = dict(req.query_pairs)
        req.expect(params.get("client_id") == s.client_id, "client_id")
        req.expect(params.get("redirect_uri") == redirect_page(req), "redirect_uri")
        grant = params.get("grant_type")
        if grant == "authorization_code":
            req.expect(names == ["client_id", "redirect_uri", "code", "grant_type"], "query order %s" % names)
            record = s.codes.get(params.get("code", ""))
            if req.problems or record is None or record["used"]:
                req.notes["refused"] = "unknown or used code"
                return json_reply(400, {"error": "invalid_grant",
                                        "error_description": "The provided value for the 'code' parameter is not valid."})
            record["used"] = True
            return json_reply(200, s.issue())
        if grant == "refresh_token":
            req.expect(names == ["client_id", "redirect_uri", "grant_type", "refresh_token"],
                       "query order %s" % names)
            record = s.refresh.get(params.get("refresh_token", ""))
            if req.problems or record is None or record["revoked"]:
                req.notes["refused"] = "unknown or revoked refresh token"
                return json_reply(400, {"error": "invalid_grant",
                                        "error_description": "The refresh token is not valid."})
            return json_reply(200, s.issue())
        req.problem("grant_type %r" % grant)
        return json_reply(400, {"error": "unsupported_grant_type"})

    @route("skydrive", "GET", "/v5.0/me/permissions")
    def live_permissions(req, srv):
        s = live(srv)
        req.expect(req.headers.get("Content-Type") == "", "Content-Type %r" % req.headers.get("Content-Type"))
        req.expect([n for n, _ in req.query_pairs] == ["access_token"], "query %s" % req.query)
        _, refused = token_of(req, s)
        if refused:
            return refused
        return json_reply(200, {"data": [dict(s.rights)]})

    @route("skydrive", "GET", "/v5.0/me/skydrive/my_photos/files")
    def live_files(req, srv):
        s = live(srv)
        req.expect([n for n, _ in req.query_pairs] == ["access_token"], "query %s" % req.query)
        _, refused = token_of(req, s)
        if refused:
            return refused
        return json_reply(200, {"data": [{"id": f["id"], "name": f["name"], "type": "album"} for f in s.folders]})

    @route("skydrive", "POST", "/v5.0/me/skydrive/my_photos")
    def live_create(req, srv):
        s = live(srv)
        req.expect(req.headers.get("Content-Type") == "application/json",
                   "Content-Type %r" % req.headers.get("Content-Type"))
        req.expect(req.headers.get("Content-Length") == str(len(req.body)), "Content-Length")
        req.expect([n for n, _ in req.query_pairs] == ["access_token"], "query %s" % req.query)
        _, refused = token_of(req, s)
        if refused:
            return refused
        try:
            pairs = json.loads(req.body.decode("utf-8"), object_pairs_hook=list)
        except ValueError as e:
            req.problem("body is not JSON: %s" % e)
            return json_reply(400, {"error": {"code": "request_body_invalid", "message": "Invalid body"}})
        req.expect(isinstance(pairs, list) and [n for n, _ in pairs] == ["name"], "members %r" % pairs)
        req.expect(req.body.startswith(b'{"name": ') and req.body.endswith(b"}") and b"\n" not in req.body,
                   "layout %r" % req.body)
        name = dict(pairs).get("name") if isinstance(pairs, list) else None
        if req.problems or not isinstance(name, str):
            return json_reply(400, {"error": {"code": "request_body_invalid", "message": "Invalid body"}})
        folder = {"id": "folder.a1b2c3d4e5f6.A1B2C3D4E5F6!%d" % (100 + s.next_id), "name": name}
        s.next_id += 1
        s.folders.append(folder)
        return json_reply(201, dict(folder, type="album"))

    def control_config(srv, params):
        live(srv).client_id = params.get("client_id", "")
        return json_reply(200, {"ok": True})

    def control_answer(srv, params):
        s = live(srv)
        base = params.get("base", "")
        if not s.pending:
            return json_reply(200, {"address": base + "/oauth20_authorize.srf"})
        s.pending = False
        if params.get("answer") != "allow":
            return json_reply(200, {"address": base + "/oauth20_desktop.srf?error=access_denied&"
                                               "error_description=The%20user%20has%20denied%20access."})
        code = odd_token("M")
        s.codes[code] = {"used": False}
        return json_reply(200, {"address": base + "/oauth20_desktop.srf?code=" + urllib.parse.quote(code, safe="")
                                           + "&lc=1033", "code": code})

    def control_seed(srv, params):
        return json_reply(200, live(srv).issue())

    def control_expire(srv, params):
        for record in live(srv).access.values():
            record["expired"] = True
        return json_reply(200, {"ok": True})

    def control_revoke(srv, params):
        s = live(srv)
        for table in (s.access, s.refresh):
            for record in table.values():
                record["revoked"] = True
        return json_reply(200, {"ok": True})

    def control_rights(srv, params):
        s = live(srv)
        s.rights = {}
        for name, key in (("wl.offline_access", "offline"), ("wl.skydrive_update", "update")):
            if key in params:
                s.rights[name] = int(params[key])
        return json_reply(200, {"ok": True})

    def control_state(srv, params):
        return json_reply(200, live(srv).state())

    # A file into a folder: POST /v5.0/<folder>/files?access_token=...&downsize_photo_uploads=false
    # with one multipart part "file", read with Python's email parser (through
    # the upload fake's reader). Registered last, under the whole /v5.0/ tree,
    # so that the exact routes above are matched first.
    @route("skydrive", "POST", "/v5.0/")
    def live_upload(req, srv):
        import fake_services  # noqa: E402  (the same folder)
        s = live(srv)
        segments = req.route_path.split("/")
        req.expect(len(segments) >= 4 and segments[-1] == "files", "upload path %r" % req.route_path)
        try:
            folder = urllib.parse.unquote("/".join(segments[2:-1]), errors="strict")
        except UnicodeDecodeError:
            folder = None
            req.problem("folder is not UTF-8")
        known = folder in ("me/skydrive/my_documents", "me/skydrive/my_photos") or any(
            f["id"] == folder for f in s.folders)
        req.expect(known, "unknown folder %r" % folder)
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["access_token", "downsize_photo_uploads"], "query order %s" % names)
        req.expect(dict(req.query_pairs).get("downsize_photo_uploads") == "false", "downsize_photo_uploads")
        _, refused = token_of(req, s)
        if refused:
            return refused
        ctype = req.headers.get("Content-Type", "")
        req.expect(ctype.startswith("multipart/form-data; boundary="), "upload content type %r" % ctype)
        form = fake_services.parse_multipart(ctype, req.body)
        req.expect(not form["defects"], "multipart defects %s" % form["defects"])
        req.expect(form["ends_with_close_delimiter"], "no close delimiter")
        parts = form["parts"]
        req.expect(len(parts) == 1, "%d parts" % len(parts))
        part = parts[0] if parts else None
        req.expect(part is not None and part["name"] == "file", "part name %r" % (part and part["name"]))
        req.expect(part is not None and part["filename"] is not None, "no file name")
        req.expect(part is not None and part["content_length"] > 0, "no content")
        if req.problems or part is None:
            return json_reply(400, {"error": {"code": "request_body_invalid", "message": "Invalid body"}})
        s.next_id += 1
        req.notes["upload"] = {"folder": folder, "token": dict(req.query_pairs)["access_token"],
                               "filename": part["filename_decoded"], "content_type": part["content_type"],
                               "content_md5": part["content_md5"], "content_length": part["content_length"]}
        return json_reply(201, {"id": "file.a1b2c3d4e5f6.A1B2C3D4E5F6!%d" % (100 + s.next_id),
                                "name": part["filename_decoded"], "source": "https://example.test/f"})

    def control_folder(srv, params):
        """A folder that already stands at the service, as the user made it there."""
        s = live(srv)
        folder = {"id": "folder.a1b2c3d4e5f6.A1B2C3D4E5F6!%d" % (100 + s.next_id), "name": params.get("name", "")}
        s.next_id += 1
        s.folders.append(folder)
        return json_reply(200, folder)

    api.CONTROLS["skydrive_folder"] = control_folder

    api.CONTROLS.update({"skydrive_config": control_config, "skydrive_answer": control_answer,
                         "skydrive_seed": control_seed, "skydrive_expire": control_expire,
                         "skydrive_revoke": control_revoke, "skydrive_rights": control_rights,
                         "skydrive_state": control_state})
