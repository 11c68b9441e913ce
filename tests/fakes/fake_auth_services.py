"""Pages of the embedded authorization browser and the Facebook endpoints.

install(fake) registers the routes on the fake_connectors module given. The
pages are real HTML the browser loads:
  /auth/login          a login form; the test fills and submits it by script
  /auth/login_submit   (POST) checks the form body and redirects to the
                       success page with a fresh token in the fragment
  /auth/framed         a page whose frame moves to the success page after load
                       (?src= frames another address instead)
  /auth/bounce?to=     a redirect to the address given
  /auth/forged         a page titled like a success that frames nothing and
                       fires its frame's load event itself (?src= names the frame)
  /auth/untitled       a page without a title
  /auth/links          a sign-up link and a target=_blank link
  /connect/login_success.html, /login_failure.html   the end pages
Control facebook_seed issues a known token (a stored link), facebook_app?id=
sets the application identifier the dialog expects; photos arrive at
/me/photos and at /ALBUM/photos of each album created.
Tokens hold "+ / = ! * $", which arrive changed when sent unencoded.
"""

import base64
import secrets
import urllib.parse

TOKEN_ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def odd_token():
    core = "".join(secrets.choice(TOKEN_ALPHABET) for _ in range(12))
    return "EA+" + core[:4] + "/" + core[4:8] + "=!*$" + core[8:]


class AuthState:
    def __init__(self):
        self.tokens = {}  # token -> {"user": id}
        self.logins = []


def state(srv):
    if not hasattr(srv, "auth"):
        srv.auth = AuthState()
    return srv.auth


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def html_text(text):
    return xml_text(text).replace('"', "&quot;")


def page(title, body, head=""):
    t = "<title>%s</title>" % title if title is not None else ""
    return ('<!DOCTYPE html><html><head><meta charset="utf-8">%s%s</head><body>%s</body></html>'
            % (t, head, body))


LOGIN_PAGE = page("Log in", '<form id="login" method="post" action="/auth/login_submit">'
                           '<input id="email" name="email"><input id="pass" name="pass" type="password">'
                           '<input type="submit" value="Log in"></form>')


def install(fake):
    route, Reply = fake.route, fake.Reply

    def html(text, status=200):
        return Reply(status, text, "text/html; charset=utf-8")

    @route("auth", "GET", "/auth/login")
    def login_page(req, srv):
        req.expect(req.query_pairs == [("next", "success")] or req.query_pairs == [],
                   "login query %s" % req.query_pairs)
        return html(LOGIN_PAGE)

    @route("auth", "POST", "/auth/login_submit")
    def login_submit(req, srv):
        pairs = urllib.parse.parse_qsl(req.body.decode("utf-8", "replace"), keep_blank_values=True)
        req.expect([n for n, _ in pairs] == ["email", "pass"], "login fields %s" % pairs)
        req.expect(req.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"),
                   "login content type")
        fields = dict(pairs)
        st = state(srv)
        st.logins.append(fields.get("email", ""))
        if fields.get("pass") != "right":
            return Reply(302, "", "text/plain", [("Location", "/login_failure.html?error=1")])
        token = odd_token()
        st.tokens[token] = {"user": "1000234"}
        fragment = "access_token=" + urllib.parse.quote(token, safe="") + "&expires_in=0"
        return Reply(302, "", "text/plain", [("Location", "/connect/login_success.html#" + fragment)])

    @route("auth", "GET", "/connect/login_success.html")
    def success_page(req, srv):
        return html(page("Success", "<p>Success</p>"))

    @route("auth", "GET", "/login_failure.html")
    def failure_page(req, srv):
        return html(page("Failure", "<p>Failure</p>"))

    @route("auth", "GET", "/auth/framed")
    def framed_page(req, srv):
        src = dict(req.query_pairs).get("src", "/auth/inner")
        return html(page("Framed", '<iframe id="inner" src="%s"></iframe>' % html_text(src)))

    @route("auth", "GET", "/auth/bounce")
    def bounce(req, srv):
        return Reply(302, "", "text/plain", [("Location", dict(req.query_pairs).get("to", "/"))])

    @route("auth", "GET", "/auth/forged")
    def forged_page(req, srv):
        # The page may frame nothing, yet names the success page in its
        # frame and fires the frame's load event itself, under a title that
        # looks like the end of a sign-in.
        src = dict(req.query_pairs).get("src", "/connect/login_success.html")
        script = ('<script>var fired = false;'
                  ' window.addEventListener("load", function () {'
                  ' if (fired) { return; } fired = true;'
                  ' var f = document.getElementById("inner");'
                  ' f.dispatchEvent(new Event("load"));'
                  ' window.dispatchEvent(new Event("load"));'
                  ' document.body.setAttribute("data-fired", "1"); });</script>')
        return Reply(200, page("Success code=FORGED",
                               '<iframe id="inner" src="%s"></iframe>%s' % (html_text(src), script)),
                     "text/html; charset=utf-8", [("Content-Security-Policy", "frame-src 'none'")])

    @route("auth", "GET", "/auth/inner")
    def inner_page(req, srv):
        return html(page("Inner", "<p>inner</p>",
                         '<script>window.addEventListener("load", function () {'
                         ' location.replace("/connect/login_success.html?in=frame"); });</script>'))

    @route("auth", "GET", "/auth/untitled")
    def untitled_page(req, srv):
        return html(page(None, "<p>no title here</p>"))

    @route("auth", "GET", "/auth/links")
    def links_page(req, srv):
        return html(page("Links", '<a id="signup" href="/r.php?api_key=123&amp;x=1">Sign up</a> '
                                  '<a id="blank" target="_blank" href="/auth/elsewhere?a=1">Elsewhere</a>'))

    @route("auth", "GET", "/r.php")
    def signup_page(req, srv):
        req.problem("the sign-up page was loaded inside the program")
        return html(page("Sign up", "<p>sign up</p>"))

    @route("auth", "GET", "/auth/elsewhere")
    def elsewhere_page(req, srv):
        req.problem("a new-window link was loaded inside the program")
        return html(page("Elsewhere", "<p>elsewhere</p>"))

    # ------------------------------------------------------------ Facebook

    def fb_token(req, srv):
        """The access token of the query, which must be known and last."""
        pairs = req.query_pairs
        req.expect(pairs and pairs[-1][0] == "access_token", "access_token is not the last parameter")
        token = dict(pairs).get("access_token", "")
        record = state(srv).tokens.get(token)
        req.expect(record is not None and not record.get("revoked"), "unknown or revoked token")
        req.expect(req.headers.get("Content-Type") == "application/x-www-form-urlencoded", "content type")
        req.expect(req.body == b"", "a body where none belongs")
        return record

    def fb_error(code, text):
        return fake.json_reply(400, {"error": {"message": text, "type": "OAuthException", "code": code}})

    @route("facebook", "GET", "/dialog/oauth")
    def fb_dialog(req, srv):
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["client_id", "redirect_uri", "scope", "response_type", "display"],
                   "dialog query order %s" % names)
        q = dict(req.query_pairs)
        req.expect(q.get("client_id") == getattr(srv.cfg, "facebook_app_id", "123456789012345"), "client_id")
        req.expect(q.get("scope") == "offline_access,user_photos,read_stream,publish_stream", "scope")
        req.expect(q.get("response_type") == "token" and q.get("display") == "popup", "response type")
        req.expect(q.get("redirect_uri", "").endswith("/connect/login_success.html"), "redirect_uri")
        return html(LOGIN_PAGE)

    @route("facebook", "GET", "/me")
    def fb_me(req, srv):
        record = fb_token(req, srv)
        if record is None:
            return fb_error(190, "Invalid OAuth access token.")
        user = "x1000234" if getattr(srv.cfg, "fb_odd_user", False) else record["user"]
        return fake.json_reply(200, {"id": user, "name": "Ann Example"})

    @route("facebook", "GET", "/method/fql.query")
    def fb_fql(req, srv):
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["query", "access_token"], "fql query order %s" % names)
        record = fb_token(req, srv)
        if record is None:
            return fake.xml_reply('<error_response><error_code>190</error_code></error_response>')
        query = dict(req.query_pairs).get("query", "")
        if query.startswith("select user_photos, publish_stream, read_stream from permissions"):
            fault = srv.take_fault("fql:rights")
            if fault:
                return fault
            publish = "0" if getattr(srv.cfg, "fb_no_publish", False) else "1"
            return fake.xml_reply('<fql_query_response list="true"><permissions><user_photos>1</user_photos>'
                                  '<publish_stream>%s</publish_stream><read_stream>1</read_stream>'
                                  '</permissions></fql_query_response>' % publish)
        if query.startswith("select uid, first_name"):
            req.expect(query.endswith("FROM user where uid=" + record["user"]), "user query %s" % query[-40:])
            return fake.xml_reply('<fql_query_response list="true"><user><uid>%s</uid></user>'
                                  '</fql_query_response>' % record["user"])
        if query.startswith("SELECT aid, name"):
            albums = "".join('<album><aid>%s</aid><name>%s</name><object_id>%s</object_id>'
                             '<can_upload>1</can_upload></album>' % (a["id"], xml_text(a["name"]), a["id"])
                             for a in record.setdefault("albums", []))
            return fake.xml_reply('<fql_query_response list="true">%s</fql_query_response>' % albums)
        req.problem("unknown query %s" % query)
        return fake.xml_reply('<error_response><error_code>601</error_code></error_response>')

    def control_facebook_state(srv, params):
        """The albums of every user, as created."""
        albums = [a for record in state(srv).tokens.values() for a in record.get("albums", [])]
        return fake.json_reply(200, {"albums": albums})

    fake.CONTROLS["facebook_state"] = control_facebook_state

    @route("facebook", "DELETE", "/me/permissions")
    def fb_revoke(req, srv):
        record = fb_token(req, srv)
        if record is None:
            return fb_error(190, "Invalid OAuth access token.")
        record["revoked"] = True
        return Reply(200, "true", "text/javascript")

    @route("facebook", "POST", "/me/albums")
    def fb_albums(req, srv):
        names = [n for n, _ in req.query_pairs]
        req.expect(names == ["name", "access_token"], "album query order %s" % names)
        record = fb_token(req, srv)
        if record is None:
            return fb_error(190, "Invalid OAuth access token.")
        name = dict(req.query_pairs).get("name", "")
        album = {"id": str(1000 + len(record.setdefault("albums", []))), "name": name}
        record["albums"].append(album)
        # The new album takes photos from now on.
        route("facebook", "POST", "/%s/photos" % album["id"])(fb_upload)
        return fake.json_reply(200, {"id": album["id"]})

    def fb_upload(req, srv):
        """A photo upload: a multipart form read with Python's email parser
        (through the upload fake's reader), the known token among its fields."""
        import fake_services  # noqa: E402  (the same folder)
        ctype = req.headers.get("Content-Type", "")
        req.expect(ctype.startswith("multipart/form-data; boundary="), "upload content type %s" % ctype)
        form = fake_services.parse_multipart(ctype, req.body)
        req.expect(not form["defects"], "multipart defects %s" % form["defects"])
        req.expect(form["ends_with_close_delimiter"], "no close delimiter")
        fields, photo = {}, None
        for part in form["parts"]:
            if part["filename"] is not None:
                photo = part
            elif part["name"]:
                fields[part["name"]] = base64.b64decode(part["content_b64"] or "").decode("utf-8", "replace")
        req.expect(list(fields) == ["access_token", "privacy", "message"], "upload fields %s" % list(fields))
        token = fields.get("access_token", "")
        known = state(srv).tokens.get(token)
        req.expect(known is not None and not known.get("revoked"), "unknown or revoked token")
        req.expect(photo is not None and photo["content_length"] > 0, "no photo")
        req.notes["upload"] = {"album": req.route_path.split("/")[1], "privacy": fields.get("privacy"),
                               "message": fields.get("message"),
                               "filename": photo["filename_decoded"] if photo else None,
                               "photo_md5": photo["content_md5"] if photo else None}
        return fake.json_reply(200, {"id": "9%03d" % len(state(srv).logins)})

    route("facebook", "POST", "/me/photos")(fb_upload)

    def control_facebook_seed(srv, params):
        """A token the service knows, as a stored link holds it."""
        token = odd_token()
        state(srv).tokens[token] = {"user": "1000234"}
        return fake.json_reply(200, {"token": token, "user": "1000234"})

    fake.CONTROLS["facebook_seed"] = control_facebook_seed

    def control_facebook_app(srv, params):
        """The application identifier the login dialog expects."""
        srv.cfg.facebook_app_id = params.get("id", "")
        return fake.json_reply(200, {"ok": True})

    fake.CONTROLS["facebook_app"] = control_facebook_app
