"""The home section's recommended lists: famous teachers by province
(GET /service/msct/home/qTeacherList?proid=N) and famous schools by area
(GET /service/mxhj/mxhj/homeInitalschool?areaId=N), each a JSON array.

Any area answers the fixtures home_lists/teachers.json and schools.json,
whose photos lie under home_lists/photos/ (one of them missing). Tests pick a
damaged reply by the area number:
    901  a text that is not JSON
    902  an object at the root
    903  members of the wrong type (an object, an array)
    904  every text a number
    905  an empty list
    906  a huge list (20000 entries)
    907  photo paths that climb out ("../") or name the browser's
         cookie store ("Cookies")
    908  elements that are not objects
    909  photos too large to show (20000 x 20000 pixels) or to fetch
         (/photos/huge.png, which the test serves by a rule), beside a
         good one
    910  an endless list: rows streamed until the client leaves
    911  40 rows of 64 KiB each (2.5 MiB)
    912  80 rows of 30 KiB each (2.35 MiB)
    913  24 rows of 1,000,000 bytes each (24 MB): past the 16 MiB a client
         keeps, whole for the first 16 rows
    914  the fixtures after a UTF-8 byte-order mark
"""

import json
import os

TEACHERS_PATH = "/service/msct/home/qTeacherList"
SCHOOLS_PATH = "/service/mxhj/mxhj/homeInitalschool"
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures", "home_lists")


def area(request, key):
    query = request.path.split("?", 1)[1] if "?" in request.path else ""
    for pair in query.split("&"):
        name, _, value = pair.partition("=")
        if name == key:
            return value
    return ""


def fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return json.load(f)


def damaged(kind, teachers):
    if kind == "901":
        return b"<html>Service busy</html>"
    if kind == "902":
        return json.dumps({"list": fixture("teachers.json")}).encode("utf-8")
    if kind == "903":
        if teachers:
            rows = [{"mid": "1", "tname": {"zh": "x"}, "photoPath": [], "subject": "SX"}]
        else:
            rows = [{"schoolId": [301], "shortName": {"a": 1}}]
        return json.dumps(rows).encode("utf-8")
    if kind == "904":
        if teachers:
            rows = [{"mid": 7, "tname": 42, "photoPath": 0, "personalInfo": 1.5, "subject": 3}]
        else:
            rows = [{"schoolId": 9, "shortName": 12}]
        return json.dumps(rows).encode("utf-8")
    if kind == "905":
        return b"[]"
    if kind == "906":
        if teachers:
            rows = [{"mid": str(i), "tname": "教师%d" % i, "photoPath": "",
                     "personalInfo": "", "subject": "SX"} for i in range(20000)]
        else:
            rows = [{"schoolId": i, "shortName": "学校%d" % i} for i in range(20000)]
        return json.dumps(rows).encode("utf-8")
    if kind == "907":
        rows = [{"mid": "1", "tname": "a", "photoPath": "/../../../../Cookies",
                 "personalInfo": "", "subject": "SX"},
                {"mid": "2", "tname": "b", "photoPath": "/home_lists/../home_lists/photos/teacher1.png",
                 "personalInfo": "", "subject": "SX"},
                {"mid": "3", "tname": "c", "photoPath": "Cookies",
                 "personalInfo": "", "subject": "SX"}]
        return json.dumps(rows if teachers else []).encode("utf-8")
    if kind == "910":
        return endless(teachers)
    if kind in LONG_ROWS:
        return long_rows(teachers, *LONG_ROWS[kind])
    if kind == "914":
        name = "teachers.json" if teachers else "schools.json"
        return b"\xef\xbb\xbf" + json.dumps(fixture(name), ensure_ascii=False).encode("utf-8")
    if kind == "908":
        return b'[1, "two", null]'
    if kind == "909":
        photos = ["/pictures/blank.png?w=20000&h=20000", "/pictures/blank.png?w=54&h=54",
                  "/photos/huge.png"]
        rows = [{"mid": str(i + 1), "tname": "t%d" % i, "photoPath": photo,
                 "personalInfo": "", "subject": "SX"} for i, photo in enumerate(photos)]
        return json.dumps(rows if teachers else []).encode("utf-8")
    return None


# Area: (rows, bytes of each row's introduction or school name).
LONG_ROWS = {"911": (40, 64 << 10), "912": (80, 30 << 10), "913": (24, 1000000)}


def long_rows(teachers, count, size):
    if teachers:
        rows = [{"mid": str(i + 1), "tname": "t%d" % i, "photoPath": "",
                 "personalInfo": "p" * size, "subject": "SX"} for i in range(count)]
    else:
        rows = [{"schoolId": i + 1, "shortName": "s" * size} for i in range(count)]
    return json.dumps(rows).encode("utf-8")


def endless(teachers):
    if teachers:
        row = {"mid": "7", "tname": "t", "photoPath": "", "personalInfo": "p" * 200, "subject": "SX"}
    else:
        row = {"schoolId": 7, "shortName": "s"}
    block = (json.dumps(row) + ",").encode("utf-8") * 256
    yield b"["
    while True:
        yield block


def reply(body):
    return 200, {"Content-Type": "application/json; charset=utf-8"}, body


def teacher_list(request, state):
    body = damaged(area(request, "proid"), True)
    if body is None:
        body = json.dumps(fixture("teachers.json"), ensure_ascii=False).encode("utf-8")
    return reply(body)


def school_list(request, state):
    body = damaged(area(request, "areaId"), False)
    if body is None:
        body = json.dumps(fixture("schools.json"), ensure_ascii=False).encode("utf-8")
    return reply(body)


ROUTES = {
    ("GET", TEACHERS_PATH): teacher_list,
    ("GET", SCHOOLS_PATH): school_list,
}
