"""Pages of the embedded authorization browser and the Facebook endpoints.

install(fake) registers the routes on the fake_connectors module given. The
pages are real HTML the browser loads:
  /auth/login          a login form; the test fills and submits it by script
  /auth/login_submit   (POST) checks the form body and redirects to the
                       success page with a fresh token in the fragment
  /auth/framed         a page whose frame moves to the success page after load
  /auth/untitled       a page without a title
  /auth/links          a sign-up link and a target=_blank link
  /connect/login_success.html, /login_failure.html   the end pages
Tokens hold "+ / = ! * $", which arrive changed when sent unencoded.
"""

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


def page(title, body, head=""):
    t = "<title>%s</title>" % title if title is not None else ""
    return ('<!DOCTYPE html><html><head><meta charset="utf-8">%s%s</head><body>%s</body></html>'
            % (t, head, body))


def install(fake):
    route, Reply = fake.route, fake.Reply

    def html(text, status=200):
        return Reply(status, text, "text/html; charset=utf-8")

    @route("auth", "GET", "/auth/login")
    def login_page(req, srv):
        req.expect(req.query_pairs == [("next", "success")] or req.query_pairs == [],
                   "login query %s" % req.query_pairs)
        return html(page("Log in", '<form id="login" method="post" action="/auth/login_submit">'
                                   '<input id="email" name="email"><input id="pass" name="pass" type="password">'
                                   '<input type="submit" value="Log in"></form>'))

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
        return html(page("Framed", '<iframe id="inner" src="/auth/inner"></iframe>'))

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
