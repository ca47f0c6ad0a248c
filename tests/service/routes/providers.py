"""Fake Sina Weibo and Tencent QQ sign-in providers, for a test service run
over HTTPS on a loopback address of its own (any instance answers these
paths; tests point the provider host settings at the one they started).

Weibo (authorisation code):
    GET  /oauth2/authorize?client_id=&redirect_uri=R   a page with one form per
         account (id "u<uid>") that goes to R?code=WBCODE-<uid>, and a form
         "deny" that goes to R?error_uri=...
    POST /oauth2/access_token   client_id, client_secret, grant_type, code,
         redirect_uri; {"access_token": "WBTOKEN-<uid>", "uid": "<uid>"} for a
         code it issued and the application's key and secret, else 400
    GET  /2/users/show.json?access_token=&uid=   the account's profile
QQ (token in the address's fragment):
    GET  /oauth2.0/authorize?client_id=&redirect_uri=R&response_type=token...
         302 to the open-platform page MIREL_FAKE_QQ_OPEN + "/oauth/show?redirect_uri=R"
         (the page itself when that variable is not set)
    GET  /oauth/show?redirect_uri=R   one link per account (id "<openid>") to
         R/?#access_token=QQTOKEN-<openid>&expires_in=7776000
    GET  /oauth2.0/me?access_token=   callback( {"client_id": ..., "openid": ...} );
    GET  /user/get_user_info?access_token=&oauth_consumer_key=&openid=   the profile
The service's side of the Weibo redirect:
    GET  /sina   a small page (the service lands the provider's redirect here)

The application's key, secret and id are the settings' defaults, or
MIREL_WEIBO_APP_KEY, MIREL_WEIBO_APP_SECRET and MIREL_QQ_APP_ID.
"""

import html
import json
import os
import urllib.parse

from routes import members

WEIBO_USERS = {
    "5001": {"id": 5001, "name": "微博小明", "profile_image_url": "http://tp.example/5001.jpg",
             "gender": "m", "province": "11", "city": "8", "location": "北京 海淀",
             "url": "http://blog.example/5001?a=1&b=2"},
    "5002": {"id": 5002, "name": "微博新人&=+", "profile_image_url": "http://tp.example/5002.jpg",
             "gender": "f", "province": "31", "city": "1", "location": "上海 黄浦",
             "url": ""},
}

QQ_USERS = {
    "QQOPENIDA": {"ret": 0, "nickname": "企鹅甲", "figureurl_qq_1": "http://qzapp.example/a/40",
                  "gender": "男"},
    "QQOPENIDB": {"ret": 0, "nickname": "企鹅乙 #2", "figureurl_qq_1": "http://qzapp.example/b/40",
                  "gender": "女"},
}

HTML_TYPE = {"Content-Type": "text/html; charset=utf-8"}
JSON_TYPE = {"Content-Type": "application/json; charset=utf-8"}


def weibo_key():
    return os.environ.get("MIREL_WEIBO_APP_KEY", "1000000001")


def weibo_secret():
    return os.environ.get("MIREL_WEIBO_APP_SECRET", "00000000000000000000000000000001")


def qq_app_id():
    return os.environ.get("MIREL_QQ_APP_ID", "100000001")


def page(title, body):
    text = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
            "<body>%s</body></html>" % (html.escape(title), body))
    return 200, HTML_TYPE, text.encode("utf-8")


def error(status, text):
    return status, JSON_TYPE, json.dumps({"error": text}).encode("utf-8")


def weibo_authorize(request, state):
    redirect = members.form(request).get("redirect_uri", "")
    forms = "".join(
        "<form id='u%s' method='get' action='%s'><input type='hidden' name='code' value='WBCODE-%s'>"
        "<button>%s</button></form>" % (uid, html.escape(redirect, True), uid, html.escape(user["name"]))
        for uid, user in WEIBO_USERS.items())
    forms += ("<form id='deny' method='get' action='%s'><input type='hidden' name='error_uri' "
              "value='/oauth2/authorize'><button>取消</button></form>" % html.escape(redirect, True))
    return page("微博授权", forms)


def weibo_token(request, state):
    fields = members.form(request)
    code = fields.get("code", "")
    uid = code[len("WBCODE-"):] if code.startswith("WBCODE-") else ""
    if (fields.get("client_id") != weibo_key() or fields.get("client_secret") != weibo_secret()
            or fields.get("grant_type") != "authorization_code" or uid not in WEIBO_USERS):
        return error(400, "invalid_grant")
    return 200, JSON_TYPE, json.dumps({"access_token": "WBTOKEN-" + uid, "uid": uid,
                                       "expires_in": 3600}).encode("utf-8")


def weibo_user(request, state):
    fields = members.form(request)
    uid = fields.get("uid", "")
    if uid not in WEIBO_USERS or fields.get("access_token") != "WBTOKEN-" + uid:
        return error(403, "invalid_access_token")
    return 200, JSON_TYPE, json.dumps(WEIBO_USERS[uid], ensure_ascii=False).encode("utf-8")


def qq_show(request, state):
    redirect = members.form(request).get("redirect_uri", "")
    links = "".join(
        "<p><a id='%s' href='%s/?#access_token=QQTOKEN-%s&amp;expires_in=7776000'>%s</a></p>"
        % (openid, html.escape(redirect, True), openid, html.escape(user["nickname"]))
        for openid, user in QQ_USERS.items())
    return page("QQ登录", links)


def qq_authorize(request, state):
    fields = members.form(request)
    open_site = os.environ.get("MIREL_FAKE_QQ_OPEN", "")
    if fields.get("client_id") != qq_app_id() or fields.get("response_type") != "token":
        return error(400, "invalid_request")
    if not open_site:
        return qq_show(request, state)
    target = open_site + "/oauth/show?" + urllib.parse.urlencode(
        {"redirect_uri": fields.get("redirect_uri", "")})
    return 302, {"Location": target}, b""


def qq_openid(request, state):
    token = members.form(request).get("access_token", "")
    openid = token[len("QQTOKEN-"):] if token.startswith("QQTOKEN-") else ""
    if openid not in QQ_USERS:
        return 200, {"Content-Type": "text/plain"}, b'callback( {"error":100016} );\n'
    reply = 'callback( {"client_id":"%s","openid":"%s"} );\n' % (qq_app_id(), openid)
    return 200, {"Content-Type": "text/plain"}, reply.encode("utf-8")


def qq_user(request, state):
    fields = members.form(request)
    openid = fields.get("openid", "")
    if (openid not in QQ_USERS or fields.get("access_token") != "QQTOKEN-" + openid
            or fields.get("oauth_consumer_key") != qq_app_id()):
        return 200, JSON_TYPE, b'{"ret": -1, "msg": "token invalid"}'
    return 200, JSON_TYPE, json.dumps(QQ_USERS[openid], ensure_ascii=False).encode("utf-8")


def sina_landing(request, state):
    return page("授权完成", "<p>正在登录</p>")


ROUTES = {
    ("GET", "/oauth2/authorize"): weibo_authorize,
    ("POST", "/oauth2/access_token"): weibo_token,
    ("GET", "/2/users/show.json"): weibo_user,
    ("GET", "/oauth2.0/authorize"): qq_authorize,
    ("GET", "/oauth/show"): qq_show,
    ("GET", "/oauth2.0/me"): qq_openid,
    ("GET", "/user/get_user_info"): qq_user,
    ("GET", "/sina"): sina_landing,
}
