"""The member endpoints of the sign-up and password-recovery windows.

Sign-up: the id check (multipart "userName"; "true" while the id is free,
"false" once taken) and the account itself (a form body; the reply is the
new member's id, or "false" for an id that is taken or a form that lacks a
field). Recovery: whether a phone or e-mail is bound ("false" when it IS
bound, "true" when not: the service's own way round), the code request
("success"; "perror" for a phone no member has, "noRepeat" for a second
request while a code is out), the code check ("1" right, "0" wrong) and the
new password (multipart; "0" done, "1" unknown phone or e-mail). The change
asks for no proof that a code was checked: that is the service's contract.

The code the service "sends" is CODE, for every phone and address; tests
type it. Members live in the shared member table (members.py), whose
passwords arrive enciphered and are kept deciphered.
"""

from routes import members
from routes.feedback import form_parts

CODE = "482913"

VERIFICATION = "/service/user/member/verification"
ADD_USER = "/service/user/member/pcaddusers"
MOBILE_EXISTS = "/service/grzx/account/getMobileIsExist"
EMAIL_EXISTS = "/service/grzx/account/getEmailIsExist"
EMAIL_CODE = "/service/grzx/grzx/getEmailCode"
PHONE_CODE = "/service/grzx/grzx/getZhmCode"
CHECK_EMAIL_CODE = "/service/grzx/grzx/hbackmail"
CHECK_PHONE_CODE = "/service/grzx/grzx/hbackcode"
MODIFY_BY_PHONE = "/service/grzx/grzx/modifyhp"
MODIFY_BY_EMAIL = "/service/grzx/grzx/modifymp"


def text(body):
    return 200, {"Content-Type": "text/plain; charset=utf-8"}, body.encode("utf-8")


def parts(request):
    return {name.decode("utf-8", "replace"): value.decode("utf-8", "replace")
            for name, value in form_parts(request).items()}


def find(state, field, value):
    """The member whose field (loginName, phone, email) is exactly value."""
    for member in members.table(state):
        if value and member.get(field) == value:
            return member
    return None


def codes_out(state):
    """Phones and addresses with a code out, so a second request is refused."""
    with state.lock:
        if not hasattr(state, "codes_out"):
            state.codes_out = set()
        return state.codes_out


def verification(request, state):
    name = parts(request).get("userName", "")
    return text("true" if name and not find(state, "loginName", name) else "false")


def add_user(request, state):
    fields = members.form(request)
    name = fields.get("userName", "")
    password = members.decrypt_password(fields.get("passWord", ""))
    kind = fields.get("mtype", "")
    if not name or not password or kind not in ("1", "2") or find(state, "loginName", name):
        return text("false")
    if kind == "1" and not fields.get("grade", "").isdigit():
        return text("false")
    if kind == "2" and (not fields.get("subject") or fields.get("education") not in ("1", "2")):
        return text("false")
    education = int(fields.get("education") or 2)
    members.add_member(state, type=int(kind), loginName=name, password=password,
                       grade=fields.get("grade", ""), subject=fields.get("subject", ""),
                       education=education, currentEdu=education)
    return text(name)


def exists(field, key):
    def handler(request, state):
        return text("false" if find(state, field, members.form(request).get(key, "")) else "true")
    return handler


def request_code(field, key):
    def handler(request, state):
        value = members.form(request).get(key, "")
        if not find(state, field, value):
            return text("perror")
        out = codes_out(state)
        with state.lock:
            if (field, value) in out:
                return text("noRepeat")
            out.add((field, value))
        return text("success")
    return handler


def check_code(field, key):
    def handler(request, state):
        values = members.form(request)
        right = find(state, field, values.get(key, "")) and values.get("code") == CODE
        return text("1" if right else "0")
    return handler


def modify(field, password_part, account_part):
    def handler(request, state):
        fields = parts(request)
        member = find(state, field, fields.get(account_part, ""))
        password = members.decrypt_password(fields.get(password_part, ""))
        if not member or not password:
            return text("1")
        out = codes_out(state)
        with state.lock:
            member["password"] = password
            out.discard((field, fields.get(account_part, "")))
        return text("0")
    return handler


ROUTES = {
    ("POST", VERIFICATION): verification,
    ("POST", ADD_USER): add_user,
    ("GET", MOBILE_EXISTS): exists("phone", "mobile"),
    ("GET", EMAIL_EXISTS): exists("email", "email"),
    ("GET", PHONE_CODE): request_code("phone", "phone"),
    ("GET", EMAIL_CODE): request_code("email", "hmail"),
    ("GET", CHECK_PHONE_CODE): check_code("phone", "phone"),
    ("GET", CHECK_EMAIL_CODE): check_code("email", "hmail"),
    ("POST", MODIFY_BY_PHONE): modify("phone", "ndpassword", "hidephone"),
    ("POST", MODIFY_BY_EMAIL): modify("email", "mdpassword", "hideemail"),
}
