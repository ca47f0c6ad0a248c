"""The answers of a question whose video the code-search page plays.

    GET /service/snmr/newtitle/getAnswerDetail?quesId=<id>&subjectId=<code>
        the question's answers: a JSON array of objects (quesId, answer,
        answerDetail, baseQuesTypeId, pageNum, subAnswer)
    GET /service/xt/answerDetail/getAnswerDetailShow?quesId=<id>&subjectId=<code>
        its explanations: a JSON array of objects (adId, subject, quesId,
        mid, type, title, content, picture, createTime, adoption,
        auditStatus, auditMid, auditTime, status, adMidName, answerSupport)

Each reply is the fixture fixtures/answers/<id>.answers or <id>.sections
as it stands, or "[]" when there is none. "{{service}}" in a fixture
becomes this service's root and "{{other}}" the same server under another
origin (the host name "localhost"; "{{OTHER}}" the same in capitals), so a
fixture can point at pictures of the service and at pages of another site.
The questions:

    101  type 1 (answer in a line), two explanations, one with a picture
    106  type 6, two parts
    103  type 3 (the answer below the heading), no explanations
    666  type 1; its explanations carry a script, an event attribute, a
         frame of another origin and a javascript: link, each reporting to
         /answers/beacon when it runs or loads, and a picture of the service
         (/answers/pictures/formula.png) after them
    667  type 1; pictures of another site in the answer, the heading (after
         a blank) and the explanation (in capitals), each asking for
         /answers/foreign, a picture of the service, and a link to another
         site's page (/answers/away.html, which refreshes itself to
         /answers/beacon?refresh) that covers the whole window
    201  wrongly typed members and elements
    202  answers that are not JSON
    203  an empty answers reply
    204  answers, explanations that are not JSON
    205  answers that are a JSON object, not a list
"""

import os

from routes.members import form

ANSWERS = "/service/snmr/newtitle/getAnswerDetail"
SECTIONS = "/service/xt/answerDetail/getAnswerDetailShow"

FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        "fixtures", "answers")
JSON = {"Content-Type": "application/json; charset=utf-8"}


def fixture(kind):
    def handler(request, state):
        ques_id = form(request).get("quesId", "")
        if not (ques_id.isascii() and ques_id.isdigit()):
            return 200, JSON, b"[]"
        path = os.path.join(FIXTURES, ques_id + "." + kind)
        if not os.path.exists(path):
            return 200, JSON, b"[]"
        with open(path, "rb") as f:
            body = f.read()
        port = request.server.server_address[1]
        host = request.server.server_address[0]
        body = body.replace(b"{{service}}", ("http://%s:%d" % (host, port)).encode("ascii"))
        body = body.replace(b"{{other}}", ("http://localhost:%d" % port).encode("ascii"))
        body = body.replace(b"{{OTHER}}", ("HTTP://LOCALHOST:%d" % port).encode("ascii"))
        return 200, JSON, body
    return handler


ROUTES = {
    ("GET", ANSWERS): fixture("answers"),
    ("GET", SECTIONS): fixture("sections"),
}
