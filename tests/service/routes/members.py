"""The service's members: a small table of accounts, the sign-in and the
automatic sign-in by session key.

Other route modules use the table through these functions:
    table(state)                    every member (a list of dicts), per service
    find_member(state, name)        by member id (loginName), mobile number or e-mail
    find_by_mid(state, mid)
    add_member(state, **fields)     a new member; returns it (mid assigned)
    form(request)                   a form body (or a query) as {name: text}
    decrypt_password(hex_text)      the password a client enciphered, or None
    sign_in(state, member)          a new session key for the member
    member_reply(member, key)       the member as the service describes it (JSON bytes)

Passwords arrive enciphered (AES-128-ECB, PKCS#7, lowercase hexadecimal)
under the password key, MIREL_PASSWORD_KEY or the built-in default; the
service deciphers them with the openssl command.
"""

import copy
import json
import os
import secrets
import subprocess
import urllib.parse

SIGN_IN_PATH = "/service/user/member/pclogin"
USER_BY_KEY_PATH = "/service/user/member/getUserinfoByKey"
DEFAULT_PASSWORD_KEY = "03060108050207090401030602080507"

MEMBERS = [
    {"mid": 1001, "type": 1, "loginName": "student_01", "password": "pass1234",
     "nickname": "小明", "school": "第一中学", "grade": "高二", "subject": "",
     "photoPath": "", "phone": "13912345678", "email": "student01@example.com",
     "province": 35, "education": 2, "currentEdu": 2},
    {"mid": 1002, "type": 2, "loginName": "teacher_02", "password": "teach&=+%",
     "nickname": "王老师", "school": "实验中学", "grade": "", "subject": "数学",
     "photoPath": "", "phone": "15812345678", "email": "teacher02@example.com",
     "province": 0, "education": 1, "currentEdu": 0},
    {"mid": 1003, "type": 1, "loginName": "junior_03", "password": "junior03",
     "nickname": "", "school": "", "grade": "", "subject": "",
     "photoPath": "", "phone": "18812345678", "email": "junior03@example.com",
     "province": 792, "education": 1, "currentEdu": 1},
]

# Each member's province is an area id of the program's province table (0,
# the teacher's, reads as 1, 北京), and the famous-school fixtures file
# schools under each of them, so a demo member's own area is never empty.

# Sessions the service knows from its start, as if signed in before: tests
# save such a key to start signed in.
SESSIONS = {"AKsaved1001": 1001}

# What a member reply carries, in the service's order.
REPLY_FIELDS = ["mid", "type", "loginName", "grade", "nickname", "school", "subject",
                "photoPath", "province", "phone", "education", "currentEdu"]

JSON_TYPE = {"Content-Type": "application/json; charset=utf-8"}


def table(state):
    with state.lock:
        if not hasattr(state, "members"):
            state.members = copy.deepcopy(MEMBERS)
            state.sessions = dict(SESSIONS)
        return state.members


def find_member(state, name):
    for member in table(state):
        if name and name in (member["loginName"], member["phone"], member["email"]):
            return member
    return None


def find_by_mid(state, mid):
    for member in table(state):
        if member["mid"] == mid:
            return member
    return None


def add_member(state, **fields):
    members = table(state)
    with state.lock:
        member = {"mid": max(m["mid"] for m in members) + 1, "type": 1, "loginName": "",
                  "password": "", "nickname": "", "school": "", "grade": "", "subject": "",
                  "photoPath": "", "phone": "", "email": "", "province": 0,
                  "education": 2, "currentEdu": 0}
        member.update(fields)
        members.append(member)
        return member


def form(request):
    """The form body of a POST (or the query of a GET) as {name: text}."""
    if request.command == "GET":
        raw = request.path.split("?", 1)[1] if "?" in request.path else ""
    else:
        raw = request.body.decode("utf-8", "replace")
    return {k: v[0] for k, v in urllib.parse.parse_qs(raw, keep_blank_values=True).items()}


def decrypt_password(hex_text):
    key = os.environ.get("MIREL_PASSWORD_KEY", DEFAULT_PASSWORD_KEY)
    try:
        cipher = bytes.fromhex(hex_text)
    except ValueError:
        return None
    if not cipher or len(cipher) % 16:
        return None
    done = subprocess.run(["openssl", "enc", "-d", "-aes-128-ecb", "-K", key],
                          input=cipher, capture_output=True, check=False)
    if done.returncode != 0:
        return None
    return done.stdout.decode("utf-8", "replace")


def sign_in(state, member):
    key = "AK" + secrets.token_hex(16)
    table(state)
    with state.lock:
        state.sessions[key] = member["mid"]
    return key


def member_reply(member, key):
    reply = {name: member[name] for name in REPLY_FIELDS}
    reply["authorkey"] = key
    return json.dumps(reply, ensure_ascii=False).encode("utf-8")


def pc_login(request, state):
    """A sign-in: the member and a new session key, or an empty reply for
    an unknown name or a wrong password."""
    fields = form(request)
    member = find_member(state, fields.get("loginName", ""))
    password = decrypt_password(fields.get("password", ""))
    if member is None or password is None or password != member["password"]:
        return 200, JSON_TYPE, b""
    return 200, JSON_TYPE, member_reply(member, sign_in(state, member))


def user_by_key(request, state):
    """The member behind a session key, or "null"."""
    key = form(request).get("sessionKEY", "")
    table(state)
    with state.lock:
        mid = state.sessions.get(key)
    member = find_by_mid(state, mid) if mid is not None else None
    if member is None:
        return 200, JSON_TYPE, b"null"
    return 200, JSON_TYPE, member_reply(member, key)


ROUTES = {
    ("POST", SIGN_IN_PATH): pc_login,
    ("GET", USER_BY_KEY_PATH): user_by_key,
}
