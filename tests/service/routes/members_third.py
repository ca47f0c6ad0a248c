"""The service's sign-in through Sina Weibo and Tencent QQ: which member a
provider account is linked to, and the member made for an account that
none is linked to yet. Both answer the member with a new session key
(members.member_reply), or an empty reply.

    POST /service/user/cThirdlogin/getThirdLoginForC   authorkey, thirdName,
         imageUrl; the linked member, or empty for an account none is linked to
    POST /service/user/cThirdlogin/addThirdLoginForC   the profile (authorkey,
         thirdName, imageUrl, province, city, location, homepage, gender,
         authorsource) and atype 1 with grade, or atype 2 with education and
         subject; a new member linked to the account, or empty for a form that
         lacks any of them

The service links by the provider's account id ("authorkey") alone: that
is its contract. Weibo's account 5001 is linked to member 1001 and QQ's
QQOPENIDA to member 1002 from the start.
"""

from routes import members

LOOK_UP = "/service/user/cThirdlogin/getThirdLoginForC"
REGISTER = "/service/user/cThirdlogin/addThirdLoginForC"

LINKS = {"5001": 1001, "QQOPENIDA": 1002}


def links(state):
    members.table(state)
    with state.lock:
        if not hasattr(state, "third_links"):
            state.third_links = dict(LINKS)
        return state.third_links


def signed_in(state, member):
    return 200, members.JSON_TYPE, members.member_reply(member, members.sign_in(state, member))


def look_up(request, state):
    key = members.form(request).get("authorkey", "")
    mid = links(state).get(key)
    member = members.find_by_mid(state, mid) if mid is not None else None
    if member is None:
        return 200, members.JSON_TYPE, b""
    return signed_in(state, member)


def register(request, state):
    fields = members.form(request)
    key = fields.get("authorkey", "")
    source = fields.get("authorsource", "")
    kind = fields.get("atype", "")
    if not key or source not in ("1", "2") or key in links(state) or kind not in ("1", "2"):
        return 200, members.JSON_TYPE, b""
    if kind == "1" and not fields.get("grade", "").isdigit():
        return 200, members.JSON_TYPE, b""
    if kind == "2" and (fields.get("education") not in ("1", "2") or not fields.get("subject")):
        return 200, members.JSON_TYPE, b""
    education = int(fields.get("education") or 2)
    member = members.add_member(
        state, type=int(kind), loginName=("wb_" if source == "2" else "qq_") + key,
        nickname=fields.get("thirdName", ""), photoPath=fields.get("imageUrl", ""),
        grade=fields.get("grade", ""), subject=fields.get("subject", ""),
        province=int(fields.get("province") or 0) if fields.get("province", "").isdigit() else 0,
        education=education, currentEdu=education)
    with state.lock:
        state.third_links[key] = member["mid"]
    return signed_in(state, member)


ROUTES = {
    ("POST", LOOK_UP): look_up,
    ("POST", REGISTER): register,
}
