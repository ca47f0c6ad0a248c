"""The code and book search of the main window's code-search page.

  GET  /service/snmr/znjf/history?userId=<id>   the member's books, newest
       first, as a JSON array (at most what the member looked up; "[]" for
       a member who never did)
  POST /service/snmr/findbook/getBookOrVidoe    form "code=<code>": the reply
       fixture of that code (fixtures/code_search/replies.json), or the
       "nothing found" reply (book, goodQues and goodQuesList all null)
  POST /service/snmr/findbook/addHistory        form "mid=<id>&bookId=<id>":
       the book goes to the front of that member's history

Replies are fixtures of our own: a reply entry is either a JSON value sent
as JSON or {"raw": text} sent as it stands (a damaged reply). Book pictures
are files under fixtures/code_search/pictures/, named in the books by their
path on the service. The pages the code-search browsers load (video list,
video player, new-question list) are small HTML fixtures under
fixtures/html/code_search/. Tests read what was sent from the capture."""

import copy
import json
import os

from routes import members

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures", "code_search")
PAGES = os.path.join(HERE, "..", "fixtures", "html", "code_search")
HTML_TYPE = {"Content-Type": "text/html; charset=utf-8"}
NOTHING_FOUND = {"bookOrVidoe": 0, "book": None, "goodQues": None, "goodQuesList": None}


def load(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return json.load(f)


def histories(state):
    """{member id: [book, ...]} of this run, starting from the fixture."""
    with state.lock:
        if not hasattr(state, "code_search_history"):
            start = load("history.json")
            state.code_search_history = {int(k): copy.deepcopy(v) for k, v in start.items()}
        return state.code_search_history


def history(request, state):
    try:
        member = int(members.form(request).get("userId", ""))
    except ValueError:
        return 200, dict(members.JSON_TYPE), b"[]"
    books = histories(state).get(member, [])
    return 200, dict(members.JSON_TYPE), json.dumps(books, ensure_ascii=False).encode("utf-8")


def search(request, state):
    code = members.form(request).get("code", "")
    reply = load("replies.json").get(code, NOTHING_FOUND)
    if isinstance(reply, dict) and "raw" in reply:
        return 200, dict(members.JSON_TYPE), reply["raw"].encode("utf-8")
    return 200, dict(members.JSON_TYPE), json.dumps(reply, ensure_ascii=False).encode("utf-8")


def add_history(request, state):
    fields = members.form(request)
    try:
        member = int(fields.get("mid", ""))
        book_id = int(fields.get("bookId", ""))
    except ValueError:
        return 200, dict(members.JSON_TYPE), b"false"
    for reply in load("replies.json").values():
        book = reply.get("book") if isinstance(reply, dict) else None
        if isinstance(book, dict) and book.get("bookId") == book_id:
            entry = {k: book.get(k) for k in ("bookId", "bookCode", "bookName", "grade",
                                                "gradeName", "subjectId", "subjectName",
                                                "bookDis", "imgPath")}
            table = histories(state)
            with state.lock:
                books = [b for b in table.get(member, []) if b.get("bookId") != book_id]
                table[member] = [entry] + books
            return 200, dict(members.JSON_TYPE), b"true"
    return 200, dict(members.JSON_TYPE), b"false"


def page(name):
    def serve(request, state):
        with open(os.path.join(PAGES, name), "rb") as f:
            return 200, dict(HTML_TYPE), f.read()
    return serve


ROUTES = {
    ("GET", "/service/snmr/znjf/history"): history,
    ("POST", "/service/snmr/findbook/getBookOrVidoe"): search,
    ("POST", "/service/snmr/findbook/addHistory"): add_history,
    ("GET", "/html/snmr/findvideo/znjfvideoWrap.html"): page("video_list.html"),
    ("GET", "/html/snmr/videoPlay.html"): page("video_play.html"),
    ("GET", "/html/snmr/newtitle/snGoodPapeList.html"): page("new_questions.html"),
}
