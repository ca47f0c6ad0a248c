"""The school-level change of a member: a form "mid=<id>&currentEdu=<1|2>"
posted by the main window when the member chooses a level. The member's
currentEdu changes in the member table; the answer is JSON with status 0,
or status 1 for an unknown member or a level other than 1 and 2 (the
program does not read it). Tests read what was sent from the capture."""

import json

from routes import members

PATH = "/service/user/member/insteadEdu"


def change_level(request, state):
    fields = members.form(request)
    status = 1
    try:
        mid = int(fields.get("mid", ""))
        level = int(fields.get("currentEdu", ""))
    except ValueError:
        mid, level = 0, 0
    member = members.find_by_mid(state, mid)
    if member is not None and level in (1, 2):
        with state.lock:
            member["currentEdu"] = level
        status = 0
    body = json.dumps({"status": status})
    return 200, dict(members.JSON_TYPE), body.encode("utf-8")


ROUTES = {
    ("POST", PATH): change_level,
}
