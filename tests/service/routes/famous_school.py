"""The famous-school page's service: a province's schools
(GET /service/mxhj/nmxhj/schoolPage?mid=<member>&areaId=<area>), the
member's followed schools (GET /service/mxhj/nmxhj/attenschool?mid=<member>)
and following and unfollowing (GET //service/mxhj/nmxhj/atten and
//service/mxhj/nmxhj/reatten with mid and schoolId: the page's addresses
begin with a doubled "/", which the service sees as one). The schools come from
fixtures/famous_school/schools.json; the pictures are files under
fixtures/famous_school/pictures/. A list reply is
{"listsum": [{"schoolId", "schoolSum"}], "listpage": [{"schoolId",
"schoolName", "paperNum", "content", "picPath", "mid"}]}, "mid" holding the
member id when the member follows the school and "" otherwise. A follow
answers "0" when done and "1" for an unknown school or a member id that is
no positive number. Damaged replies (not JSON, mistyped members, empty or
huge lists) are rules set by the tests."""

import json
import os
import threading
from urllib.parse import parse_qs, urlsplit

LIST_PATH = "/service/mxhj/nmxhj/schoolPage"
FOLLOWED_PATH = "/service/mxhj/nmxhj/attenschool"
# Python's request handler folds the leading "//" into one "/".
FOLLOW_PATH = "/service/mxhj/nmxhj/atten"
UNFOLLOW_PATH = "/service/mxhj/nmxhj/reatten"

_lock = threading.Lock()
_catalogue = None


def catalogue(state):
    """The schools and their followers, loaded once for the service's life."""
    global _catalogue
    with _lock:
        if _catalogue is None:
            path = os.path.join(state.root, "famous_school", "schools.json")
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
            for school in data["schools"]:
                school["followed"] = set(school["followed"])
            _catalogue = data
        return _catalogue


def query(request):
    values = parse_qs(urlsplit(request.path).query)
    return {key: value[0] for key, value in values.items()}


def member_of(values):
    mid = values.get("mid", "")
    return int(mid) if mid.isdigit() else 0


def reply_list(data, schools, member):
    page = [{
        "schoolId": s["schoolId"], "schoolName": s["schoolName"], "paperNum": s["paperNum"],
        "content": s["content"], "picPath": s["picPath"],
        "mid": str(member) if member and member in s["followed"] else "",
    } for s in schools]
    body = json.dumps({"listsum": data["listsum"], "listpage": page}, ensure_ascii=False)
    return 200, {"Content-Type": "application/json; charset=utf-8"}, body.encode("utf-8")


def school_page(request, state):
    values = query(request)
    data = catalogue(state)
    area = values.get("areaId", "")
    with _lock:
        schools = [s for s in data["schools"] if str(s["areaId"]) == area]
        return reply_list(data, schools, member_of(values))


def followed_schools(request, state):
    member = member_of(query(request))
    data = catalogue(state)
    with _lock:
        schools = [s for s in data["schools"] if member and member in s["followed"]]
        return reply_list(data, schools, member)


def set_follow(request, state, follow):
    values = query(request)
    member = member_of(values)
    data = catalogue(state)
    with _lock:
        school = next((s for s in data["schools"]
                       if str(s["schoolId"]) == values.get("schoolId", "")), None)
        if not member or school is None:
            return 200, {"Content-Type": "text/plain"}, b"1"
        if follow:
            school["followed"].add(member)
        else:
            school["followed"].discard(member)
    return 200, {"Content-Type": "text/plain"}, b"0"


ROUTES = {
    ("GET", LIST_PATH): school_page,
    ("GET", FOLLOWED_PATH): followed_schools,
    ("GET", FOLLOW_PATH): lambda request, state: set_follow(request, state, True),
    ("GET", UNFOLLOW_PATH): lambda request, state: set_follow(request, state, False),
}
