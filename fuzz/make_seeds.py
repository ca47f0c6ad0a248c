#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: the shapes the tests use and
hostile ones (deep nesting, truncation at structural points, long strings and
numbers, invalid UTF-8, NUL, byte-order marks, mark-up that expands).

Each target's corpus is fuzz/corpus/<target>/ beside its library. Seeds this
script writes are named "<kind>-<what>"; inputs a fuzz run found are kept
beside them under their own names ("crash-...", "timeout-...") and are never
touched here. Usage: fuzz/make_seeds.py (from anywhere).

The process-message target's seeds are GVariants, which
fuzz/cef_message_seeds.cpp writes.
"""
import json
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TARGETS = {
    "ini_fuzz": "platform/win",
    "skin_fuzz": "platform/duilib",
    "xml_shape_fuzz": "platform/tinyxml",
    "markup_text_fuzz": "platform/duilib",
    "grablet_header_fuzz": "grablet",
    "web_url_fuzz": "weburl",
    "reader_document_fuzz": "reader/document",
    "uninstall_record_fuzz": "uninstall",
    "base64_fuzz": "common/crypto",
    "version_fuzz": "desk/core/cache",
    "version_file_fuzz": "desk/core/cache",
    "store_xml_fuzz": "common/xmlstore",
    "message_store_fuzz": "desk/core/messages",
    "service_answer_fuzz": "common/net",
    "sign_in_reply_fuzz": "desk/account",
    "provider_profile_fuzz": "desk/account/provider",
    "feedback_reply_fuzz": "desk/feedback",
    "home_list_parser_fuzz": "desk/pages/home",
    "school_list_fuzz": "desk/pages/famous",
    "search_reply_fuzz": "desk/pages/codesearch",
    "answer_reply_fuzz": "desk/pages/answer",
    "html_sanitizer_fuzz": "desk/pages/answer",
    "fetch_url_fuzz": "common/net",
    "web_client_address_fuzz": "desk/browser",
    "provider_address_fuzz": "desk/browser",
    "picture_check_fuzz": "platform/duilib",
    "page_message_fuzz": "desk/browser",
    "download_name_fuzz": "desk/transfer",
    "download_store_fuzz": "desk/transfer",
    "upload_store_fuzz": "desk/transfer/upload",
    "region_store_fuzz": "desk/pages/famous",
    "session_file_fuzz": "desk/account",
}


def b(text):
    return text.encode("utf-8") if isinstance(text, str) else text


def write(target, name, data):
    folder = os.path.join(ROOT, TARGETS[target], "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(b(data))


def cuts(data, most=8):
    """The text cut right after structural characters, spread over it."""
    data = b(data)
    points = [i + 1 for i, c in enumerate(data) if c in b"{[:,\"<>=/\r\n("]
    points = [p for p in points if p < len(data)]
    if len(points) > most:
        step = len(points) / most
        points = [points[int(k * step)] for k in range(most)]
    return [data[:p] for p in sorted(set(points))]


def utf16(text, bom=True):
    return (b"\xff\xfe" if bom else b"") + text.encode("utf-16-le")


BAD_UTF8 = b"\xff\xfe\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe4\xb8"


def json_seeds(target, valid, nest_member=True):
    """The valid replies, then the hostile JSON shapes around the first."""
    for i, text in enumerate(valid):
        write(target, "valid-%02d" % i, text)
    first = b(valid[0])
    for i, cut in enumerate(cuts(first)):
        write(target, "cut-%02d" % i, cut)
    write(target, "deep-array-1200", "[" * 1200 + "]" * 1200)
    write(target, "deep-array-1500", "[" * 1500 + "]" * 1500)
    write(target, "deep-object-5000", '{"a":' * 5000 + "0" + "}" * 5000)
    write(target, "deep-open-5000", "[" * 5000)
    if nest_member and first[:1] in (b"{", b"["):
        # A member (or element) 2,000 deep, the rest of the reply as it was.
        nested = b"[" * 2000 + b"]" * 2000
        key = b'"nest":' if first[:1] == b"{" else b""
        write(target, "deep-member-2000", first[:1] + key + nested + b"," + first[1:])
    write(target, "long-string", '{"s":"' + "x" * 20000 + '"}')
    write(target, "long-escapes", '{"s":"' + "\\u4e2d" * 4000 + '"}')
    write(target, "long-number", "[" + "9" * 10000 + "]")
    write(target, "long-numbers", '{"a":1e999999,"b":-1e-999999,"c":18446744073709551616,'
          '"d":-9223372036854775809,"e":0.' + "0" * 5000 + '1}')
    write(target, "bad-utf8", b'{"s":"' + BAD_UTF8 + b'","' + BAD_UTF8 + b'":1}')
    write(target, "bad-utf8-valid", first.replace(b'"', b'"\xff', 1))
    write(target, "bad-escapes", '{"s":"\\ud800\\udc00\\udfff\\ud800","t":"\\u0000\\x41\\"}')
    write(target, "nul-inside", first[: len(first) // 2] + b"\0" + first[len(first) // 2:])
    write(target, "nul-escape", '{"s":"a\\u0000b"}')
    write(target, "bom-utf8", b"\xef\xbb\xbf" + first)
    write(target, "bom-utf16", utf16(first.decode("utf-8")))
    write(target, "wrong-types", '[1,"a",null,true,{},[],1.5,-0]')
    write(target, "scalars", "null")
    write(target, "duplicate-keys", '{"a":1,"a":{"a":[1,{"a":"x"}]},"a":null}')
    write(target, "trailing", first + b" trailing {} [] text")
    write(target, "html-page", "<html><head><title>502</title></head><body>Bad Gateway</body></html>")
    write(target, "empty", "")
    write(target, "spaces", " \t\r\n" * 4000)


def xml_seeds(target, valid):
    for i, text in enumerate(valid):
        write(target, "valid-%02d" % i, text)
    first = b(valid[0])
    for i, cut in enumerate(cuts(first)):
        write(target, "cut-%02d" % i, cut)
    write(target, "deep-3000", "<a>" * 3000 + "</a>" * 3000)
    write(target, "deep-open-3000", "<a>" * 3000)
    write(target, "deep-comments", "<r>" + "<!--</r>-->" * 1000 + "<a>" * 1500 + "</a>" * 1500 + "</r>")
    write(target, "long-attribute", '<r a="' + "x" * 20000 + '"/>')
    write(target, "many-attributes", "<r " + " ".join('a%d="%d"' % (i, i) for i in range(2000)) + "/>")
    write(target, "long-name", "<" + "n" * 20000 + "/>")
    write(target, "bad-utf8", b'<r a="' + BAD_UTF8 + b'">' + BAD_UTF8 + b"</r>")
    write(target, "nul-inside", first[: len(first) // 2] + b"\0" + first[len(first) // 2:])
    write(target, "bom-utf8", b"\xef\xbb\xbf" + first)
    write(target, "bom-utf16", utf16(first.decode("utf-8")))
    write(target, "references", '<r a="&#0;&#x110000;&#xFFFFFFFFF;&#-1;&lt"> &amp &#65; &unknown; </r>')
    write(target, "doctype", '<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>'
          "<r>&b;&b;&b;</r>")
    write(target, "cdata", "<r><![CDATA[" + "]]" * 1000 + "</r>")
    write(target, "declaration", '<?xml version="1.0" encoding="' + "x" * 5000 + '"?><r/>')
    write(target, "empty", "")


def text_seeds(target, valid):
    for i, text in enumerate(valid):
        write(target, "valid-%02d" % i, text)
    first = b(valid[0])
    for i, cut in enumerate(cuts(first)):
        write(target, "cut-%02d" % i, cut)
    write(target, "bad-utf8", first + BAD_UTF8)
    write(target, "nul-inside", first[: len(first) // 2] + b"\0" + first[len(first) // 2:])
    write(target, "bom-utf8", b"\xef\xbb\xbf" + first)
    write(target, "bom-utf16", utf16(first.decode("utf-8")))
    write(target, "empty", "")


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


# ---- replies of the service and the providers ------------------------------

# Numbers past 64 bits: the feedback status that once ended MirelDesk (past
# signed 64 bits) and one past any 64-bit integer.
PAST_64_BITS = {"past64": "12123031302303103011", "past-any": "1" + "0" * 25}


def with_value(text, path, value):
    """The JSON `text` with the member at `path` (names and indices) set to
    `value`, written as it stands (a number past 64 bits as its digits)."""
    root = json.loads(text)
    node = root
    for step in path[:-1]:
        node = node[step]
    node[path[-1]] = "\u0001hostile\u0001"
    written = json.dumps(root, ensure_ascii=False, separators=(",", ":"))
    return written.replace(json.dumps("\u0001hostile\u0001"), value)


def reply_seeds(target, valid, paths):
    """The shapes that once turned a reply into a crash or a false success,
    around `valid`: a number past 64 bits under each name the reader reads
    (`paths`), a comment holding a quote (before a member, hiding a "-" from
    a pass that does not know comments), the first member named twice, a
    comma before the end, 10,000 levels, and a reply past 100 KB."""
    for path in paths:
        name = ".".join(str(step) for step in path)
        for tag, number in PAST_64_BITS.items():
            write(target, "value-%s-%s" % (tag, name), with_value(valid, path, number))
        write(target, "value-minus-%s" % name, with_value(valid, path, "-"))
    first = b(valid)
    write(target, "comment-quote", first[:1] + b'/*"*/' + first[1:])
    write(target, "comment-line-quote", first[:1] + b'//"\n' + first[1:])
    last = str(paths[0][-1]).encode()
    write(target, "comment-quote-minus", b'{/*"*/"' + last + b'":-}')
    open_at = first.index(b"{")
    member = first[open_at + 1:first.index(b":", open_at)]
    write(target, "duplicate-first", first[:open_at + 1] + member + b":null," + first[open_at + 1:])
    write(target, "comma-before-end", first[:-1] + b"," + first[-1:])
    write(target, "deep-array-10000", "[" * 10000 + "]" * 10000)
    write(target, "deep-object-10000", '{"a":' * 10000 + "0" + "}" * 10000)
    write(target, "past-100k", first[:1] + b'"pad":"' + b"x" * 150000 + b'",' + first[1:])
    if first[:1] == b"[":
        element = json.dumps(json.loads(valid)[0], ensure_ascii=False).encode()
        write(target, "past-100k-elements", b"[" + b",".join([element] * (150000 // len(element) + 1)) + b"]")

SIGN_IN = ('{"mid":1001,"type":1,"loginName":"student_01","grade":"高二","nickname":"小明",'
           '"school":"一中","subject":"","photoPath":"http://x/p.png","province":11,'
           '"phone":"13912345678","education":2,"currentEdu":1,"authorkey":"KEY-1001"}')
json_seeds("sign_in_reply_fuzz", [
    SIGN_IN,
    '{"mid":"7","authorkey":"k"}',
    '{"mid":3,"loginName":"a","authorkey":"k","education":1,"currentEdu":0}',
    '{"mid":7,"loginName":"a","authorkey":"a\\"b"}',
    '{"mid":7,"authorkey":"' + "k" * 513 + '"}',
    'null{"mid":3,"loginName":"a","authorkey":"k"}',
])
# The saved session's member reply with a nickname nested 2,000 deep.
write("sign_in_reply_fuzz", "deep-nickname-2000",
      '{"mid":1001,"type":1,"loginName":"student_01","nickname":' + "[" * 2000 + "]" * 2000 +
      ',"currentEdu":1,"authorkey":"KEY-1001"}')
reply_seeds("sign_in_reply_fuzz", SIGN_IN, [[k] for k in json.loads(SIGN_IN)])

json_seeds("provider_profile_fuzz", [
    '{"access_token":"T","uid":5001}',
    '{"name":"N","gender":"m","province":"11","city":"8","location":"L","url":"U",'
    '"profile_image_url":"P"}',
    'callback( {"openid":"O(1)"} );\n',
    '{"nickname":"新人&=+","figureurl_qq_1":"http://tp.example/a?b=1&c=2","gender":"男"}',
    'callback( {"error":100016} );',
    ")(",
])
write("provider_profile_fuzz", "deep-callback-2000",
      "callback( {\"openid\":" + "[" * 2000 + "]" * 2000 + "} );\n")
write("provider_profile_fuzz", "callback-open-only", "callback(" * 5000)
reply_seeds("provider_profile_fuzz", '{"access_token":"T","uid":5001}', [["uid"], ["access_token"]])
for key in ("name", "gender", "province", "city", "location", "url", "profile_image_url",
            "nickname", "figureurl_qq_1"):
    for tag, number in PAST_64_BITS.items():
        write("provider_profile_fuzz", "value-%s-%s" % (tag, key),
              with_value('{"name":"N","nickname":"N"}', [key], number))
for tag, number in PAST_64_BITS.items():
    write("provider_profile_fuzz", "value-%s-callback-openid" % tag,
          "callback( " + with_value('{"openid":"O"}', ["openid"], number) + " );\n")
write("provider_profile_fuzz", "callback-comment-quote", 'callback( {/*"*/"openid":-} );\n')

json_seeds("service_answer_fuzz", [
    "true", "0", '"true"', '{"result": true}', '{"data": "0"}', '{"status": 10001}',
    '{"exists": true}', "\xef\xbb\xbf 0 \r\n", "10", "true, but", "0.0", '["0"]',
])
write("service_answer_fuzz", "deep-envelope-2000", '{"result":' + "[" * 2000 + "]" * 2000 + "}")
reply_seeds("service_answer_fuzz", '{"result":0}', [["result"]])
for key in ("data", "status"):
    for tag, number in PAST_64_BITS.items():
        write("service_answer_fuzz", "value-%s-%s" % (tag, key), with_value('{"data":0}', [key], number))

json_seeds("feedback_reply_fuzz", [
    '{"status":0,"msg":"ok"}', "0", ' {"status": "0"} ', "1", "10", '{"status":1,"msg":"0"}',
    '{"msg":"0"}', "<html><body>0</body></html>", "0<html>", "0 // fine", "[0]", "0.0", "0\r\n",
    '\xef\xbb\xbf{"status":0,"msg":"ok"}\r\n', '"0"', '{"result": 0}', '{"error": 0}',
])
write("feedback_reply_fuzz", "deep-status-2000",
      '{"status":0,"msg":' + "[" * 2000 + "]" * 2000 + "}")
reply_seeds("feedback_reply_fuzz", '{"status":0,"msg":"ok"}', [["status"], ["msg"]])
for tag, number in PAST_64_BITS.items():
    write("feedback_reply_fuzz", "value-%s-result" % tag, with_value('{"result":0}', ["result"], number))

json_seeds("home_list_parser_fuzz", [
    '[{"mid":5002,"tname":"张晓","photoPath":"/p/t.png","personalInfo":"<b>特级</b>教师{x 8}",'
    '"subject":"数学"}]',
    '[{"mid":"1","tname":"a"},{"mid":2,"tname":"b"}]',
    "[]",
    '[{"schoolId":301,"shortName":"四中"},{"schoolId":"302"}]',
    '[{"mid":null},{}]',
    '[{"mid":"1"},{"tname":{"zh":"x"}}]',
    '{"list":[{"mid":"1"}]}',
])
# The test service's teacher list after a byte-order mark, as a service
# that writes one sends it.
write("home_list_parser_fuzz", "fixture-bom",
      b"\xef\xbb\xbf" + open(os.path.join(ROOT, "tests", "service", "fixtures", "home_lists",
                                             "teachers.json"), "rb").read())
# The parse reads the first hundred elements only: what follows is no
# concern of the list, a "/" among it.
write("home_list_parser_fuzz", "past-100-then-comment", "[" + "{}," * 100 + "/")
write("home_list_parser_fuzz", "markup-info-4000",
      '[{"mid":1,"tname":"t","personalInfo":"' + "{x 99999}" * 4000 + '"}]')
reply_seeds("home_list_parser_fuzz", '[{"mid":5002,"tname":"张晓","photoPath":"/p/t.png",'
            '"personalInfo":"特级","subject":"数学","schoolId":301,"shortName":"四中"}]',
            [[0, k] for k in ("mid", "tname", "photoPath", "personalInfo", "subject", "schoolId",
                              "shortName")])

json_seeds("school_list_fuzz", [
    '{"listsum": [{"schoolId": 3, "schoolSum": "4"}, {"schoolId": "x"}, 7], "listpage": ['
    '{"schoolId": 3, "schoolName": "一中", "paperNum": "12", "content": "<p>a", '
    '"picPath": "/p/a.png", "mid": "1001"}, {"schoolId": "5", "schoolName": 6, "paperNum": 8, '
    '"content": {"x": 1}, "picPath": null, "mid": ""}, {"schoolId": {"id": 9}}, '
    '{"schoolId": 1.5}, "not an object"]}',
    '{"listsum": [], "listpage": []}',
    '{"listpage": [{"schoolId": 99999999999, "paperNum": "-1"}]}',
])

reply_seeds("school_list_fuzz",
            '{"listsum":[{"schoolId":3,"schoolSum":"4"}],"listpage":[{"schoolId":3,'
            '"schoolName":"一中","paperNum":"12","content":"<p>a","picPath":"/p/a.png","mid":"1001"}]}',
            [["listsum", 0, "schoolId"], ["listsum", 0, "schoolSum"]] +
            [["listpage", 0, k] for k in ("schoolId", "schoolName", "paperNum", "content", "picPath",
                                          "mid")])

json_seeds("search_reply_fuzz", [
    '{"bookOrVidoe":0,"book":{"bookId":501,"bookCode":"B1","bookName":"数学","newTitleNum":"12",'
    '"subjectType":2,"mrYear":2026},"goodQues":null}',
    '{"bookOrVidoe":2,"book":null,"goodQues":{"quesId":7,"mrYear":"2025","videoName":"讲解"},'
    '"goodQuesList":[{"quesId":8},5,{"quesId":9}]}',
    '[{"bookId":1,"bookCode":"A&B/C","bookName":"英语"},{"bookId":2}]',
    '[1,"x",null,{"bookId":3}]',
    '{"bookOrVidoe":99999999999,"book":null}',
    '{"book":{"bookId":"five","bookName":42,"newTitleNum":[1],"subjectName":{"a":1},'
    '"gradeName":true,"grade":-3,"areaId":1e40}}',
])

BOOK_KEYS = ("bookId", "bookCode", "bookName", "gradeName", "subjectId", "subjectName", "bookDis",
             "imgPath", "grade", "areaId", "mrYear", "status", "createUser", "chapterSum",
             "newTitleNum", "subjectType", "createTime")
QUESTION_KEYS = ("quesId", "typeId", "bookId", "baseQuesTypeId", "chapterId", "displayType",
                 "ismedia", "status", "startNum", "endNum", "downTimes", "printTimes", "dPaperId",
                 "mrYear", "title", "options", "answerDetail", "answerUser", "answer", "mediapath",
                 "paperName", "mediacode", "subject", "subjectName", "bookCode", "videoName")
reply_seeds("search_reply_fuzz",
            '{"bookOrVidoe":2,"book":{"bookId":501},"goodQues":{"quesId":7},'
            '"goodQuesList":[{"quesId":8}]}',
            [["bookOrVidoe"]] + [["book", k] for k in BOOK_KEYS] +
            [["goodQues", k] for k in QUESTION_KEYS] + [["goodQuesList", 0, "quesId"]])
for key in BOOK_KEYS:
    for tag, number in PAST_64_BITS.items():
        write("search_reply_fuzz", "value-%s-history-%s" % (tag, key),
              with_value('[{"bookId":1}]', [0, key], number))

json_seeds("answer_reply_fuzz", [
    '[{"quesId":7,"answer":"B","answerDetail":"<p>x</p>","baseQuesTypeId":1,"pageNum":1,'
    '"subAnswer":""}]',
    '[{"adId":1,"subject":"数学","quesId":7,"mid":5,"type":2,"title":"考点","content":"a<sup>2</sup>",'
    '"picture":"/p/f.png","createTime":"2024-01-02","adoption":1,"auditStatus":1,"auditMid":2,'
    '"auditTime":"2024-01-03","status":0}]',
    "[]",
    '{"list":[]}',
    '[{"quesId":"x","pageNum":99999999999}]',
])

ANSWER_KEYS = ("quesId", "answer", "answerDetail", "baseQuesTypeId", "pageNum", "subAnswer")
SECTION_KEYS = ("adId", "subject", "quesId", "mid", "type", "title", "content", "picture",
                "createTime", "adoption", "auditStatus", "auditMid", "auditTime", "status",
                "adMidName", "answerSupport")
reply_seeds("answer_reply_fuzz", '[{"quesId":7,"answer":"B","pageNum":1,"adId":1}]',
            [[0, k] for k in sorted(set(ANSWER_KEYS + SECTION_KEYS))])

# ---- the .mr document's JSON (the target enciphers it first) ---------------

json_seeds("reader_document_fuzz", [
    read("reader/document/tests/fixtures/questions.json"),
    read("reader/document/tests/fixtures/papers.json"),
    read("reader/document/tests/fixtures/wrong_types.json"),
])
# Taken as the file's text as it stands (first byte 0x01).
write("reader_document_fuzz", "file-text-bad", b"\x01" + b"QUJD" * 100 + b"!!" + BAD_UTF8)
write("reader_document_fuzz", "file-text-long", b"\x01" + b"A" * 20000)
write("reader_document_fuzz", "file-text-nul", b"\x01QUJD\0REVG")

# ---- the kit's mark-up and skins -------------------------------------------

MARKUP = "markup_text_fuzz"
for i, text in enumerate([
    "<b>名师</b>辅导", "{b}名师{/b}辅导", "a<n>b", "<p>a<p>b", "a<x 8>b", "a<s>b</s><r>c</r>",
    "<q>not a tag</q>", "open <b never closed", "</i>closed only", "<",
    "x<c #FFFF0000>red</c>", "see <a https://example.com>here</a> and <a>there</a>",
    "<f 99999999999>x</f><c #nothex>y</c>", "特级教师{x 8}{c #FF13708C}{u}二十年教龄{/u}{/c}",
]):
    write(MARKUP, "valid-%02d" % i, text)
# The teacher reply's personalInfo that froze the list.
write(MARKUP, "spacing-4000", "{x 99999}" * 4000)
write(MARKUP, "spacing-angle-4000", "<x 99999>" * 4000)
write(MARKUP, "spacing-one", "{x 99999}")
write(MARKUP, "spacing-numbers", "{x 2147483648}{x -5}{x 1e9}{x 0x10}{x }{x 99999999999999999999}")
write(MARKUP, "runs-open-10000", "<b>" * 10000 + "x")
write(MARKUP, "runs-nested-5000", "<b><i><u>" * 1700 + "x" + "</u></i></b>" * 1700)
write(MARKUP, "runs-closed-8000", "<c #FF00FF00>x</c>" * 2000)
write(MARKUP, "links-1000", "<a http://h/>x</a>" * 1000)
write(MARKUP, "lines-10000", "<n>" * 10000)
write(MARKUP, "paragraphs-5000", "<p>x" * 5000)
write(MARKUP, "long-link", "<a http://" + "h" * 20000 + ">x</a>")
write(MARKUP, "long-colour", "<c #" + "F" * 5000 + ">x</c>")
write(MARKUP, "long-text", "名师" * 4000)
write(MARKUP, "long-spaces", " " * 20000)
write(MARKUP, "long-word", "w" * 20000)
write(MARKUP, "unclosed-braces", "{" * 20000)
# A far-off ">" or "}" after many "<" or "{": each once copied the rest of
# the text.
write(MARKUP, "far-close-angle-100000", "<" * 100000 + ">")
write(MARKUP, "far-close-brace-100000", "{" * 100000 + "}")
write(MARKUP, "far-close-mixed", "<{" * 50000 + ">}" + "<b>x</b>")
write(MARKUP, "far-close-link", "<a " + "<" * 50000 + ">x</a>")
write(MARKUP, "bad-utf8", b"<b>" + BAD_UTF8 + b"</b>{x 8}" + BAD_UTF8)
write(MARKUP, "nul-inside", b"<b>a\0b</b>{x 99999}")
write(MARKUP, "bom-utf8", b"\xef\xbb\xbf<b>x</b>")
write(MARKUP, "combining-10000", "e" + "\u0301" * 10000)
write(MARKUP, "bidi", "\u202e<b>abc</b>\u202d" * 2000)

xml_seeds("skin_fuzz", [
    read("skin/MirelDesk/MsgBox.xml"),
    read("skin/MirelDesk/ToolTip.xml"),
    read("skin/MirelDesk/TrayMenu.xml"),
    read("skin/MirelDesk/uploaditem.xml"),
    '<Window size="400,300"><VerticalLayout><Label text="{x 99999}" showhtml="true"/></VerticalLayout></Window>',
])
write("skin_fuzz", "deep-layouts-3000",
      '<Window size="400,300">' + "<Container>" * 3000 + "</Container>" * 3000 + "</Window>")
write("skin_fuzz", "markup-label-4000",
      '<Window size="400,300"><VerticalLayout><Text showhtml="true" width="170" height="32" text="' +
      "{x 99999}" * 4000 + '"/></VerticalLayout></Window>')
# Plain labels far longer than they show, one sized by its text.
write("skin_fuzz", "plain-labels-100000",
      '<Window size="400,300"><VerticalLayout><Label autocalcwidth="true" text="' + "名" * 100000 +
      '"/><Text width="170" text="' + "w " * 50000 + '"/></VerticalLayout></Window>')
write("skin_fuzz", "many-controls-2000",
      '<Window size="400,300"><VerticalLayout>' + '<Button height="2"/>' * 2000 +
      "</VerticalLayout></Window>")
write("skin_fuzz", "huge-sizes",
      '<Window size="99999999,99999999" mininfo="-5,-5"><HorizontalLayout width="2147483647" '
      'padding="-99999,99999,1,1" childpadding="99999"><Label width="-1" height="99999"/>'
      "</HorizontalLayout></Window>")

MESSAGES = ('<?xml version="1.0" encoding="gb2312" ?>\n<AllUser>\n'
            '    <UserInfo ShowUserId="1024">\n'
            '        <MessageInfo ShowTime="2024-03-05" ShowInfo="语文试卷(a.mr)">\n'
            '            <OhterMessageInfo ShowInfo="下载失败" color="0000FF" />\n'
            "        </MessageInfo>\n    </UserInfo>\n</AllUser>\n")
xml_seeds("message_store_fuzz", [
    MESSAGES,
    '<AllUser><UserInfo ShowUserId="5"><MessageInfo ShowInfo="a"/></UserInfo></AllUser>',
    "<AllUser/>",
    "<AllUser><UserInfo/></AllUser>",
])
write("message_store_fuzz", "deep-users-3000",
      "<AllUser>" + "<UserInfo>" * 3000 + "</UserInfo>" * 3000 + "</AllUser>")
write("message_store_fuzz", "many-notices-1000",
      '<AllUser><UserInfo ShowUserId="0">' + '<MessageInfo ShowInfo="i"/>' * 1000 +
      "</UserInfo></AllUser>")

xml_seeds("store_xml_fuzz", [
    '\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8" ?>\n<下载文件信息>\n'
    '    <文件信息 文件名="a&lt;b&gt;.pdf" URL=\'http://h/x?a=1&amp;b="2"\' />\n'
    "    <!-- a note </下载文件信息> -->\n"
    '    <文件信息 文件名="b">\n        <打包文件 本地文件路径="/p" />\n    </文件信息>\n'
    "</下载文件信息>\n",
    "<r/>",
    "<r><!--" + "</r>" * 50 + "-->" + "<a>" * 40 + "</a>" * 40 + "</r>",
    '<r x="</r>"><a><a><a></a></a></a></r>',
    "<r>\xe4</r><a><a><a></a></a></a>",
])
# One element with more attributes than a store's record ever has: TinyXML
# takes quadratic time over them.
write("store_xml_fuzz", "record-many-attributes",
      "<r><a" + "".join(' a%d=""' % i for i in range(2000)) + "/></r>")

# ---- profile files, version files and texts --------------------------------

INI = "[version]\r\nversion=V1.0.0.1\r\nversion1=v1.0.0.2\r\n[cachedel]\r\nversion=v1.0.0.3\r\n"
for target in ("ini_fuzz", "version_file_fuzz"):
    text_seeds(target, [
        INI,
        read("config/clientversion.ini"),
        read("config/configdefault.ini"),
        "; note\n[a]\nk=v\n\n[b]\n k = v with blanks \nnovalue\n=noname\n[a]\nk=again\n",
        "[version]\nversion=v9.8.7\n",
    ])
    write(target, "long-value", "[version]\nversion=v" + "9" * 20000 + "\n")
    write(target, "long-key", "[version]\n" + "k" * 20000 + "=v\n")
    write(target, "long-section", "[" + "s" * 20000 + "]\nversion=v1\n")
    write(target, "open-sections", "[" * 20000)
    write(target, "many-sections", "".join("[s%d]\nk=%d\n" % (i, i) for i in range(1000)))
    write(target, "many-keys", "[version]\n" + "".join("version=v%d.0.0.0\n" % i for i in range(1000)))
    write(target, "cr-only", INI.replace("\r\n", "\r"))
    write(target, "no-newlines", INI.replace("\r\n", " "))
    write(target, "version-numbers", "[cachedel]\nversion=v2147483648.99999999999.-1.0x10\n"
          "[version]\nversion1=..........\nversion=v\n")
    write(target, "utf16-no-bom", utf16(INI, bom=False))

VERSION_TEXTS = ["v1.0.0.3", "V1.0.0.1", "v9.8.7", "v2147483648.0.0.0", "v-1.-2.+3.4",
                 "v1.2.3.4.5.6", "1", "", "v..", "vé1.0"]
for i, text in enumerate(VERSION_TEXTS):
    write("version_fuzz", "valid-%02d" % i, utf16(text, bom=False))
write("version_fuzz", "long-digits", utf16("v" + "9" * 10000, bom=False))
write("version_fuzz", "long-dots", utf16("v" + "1." * 10000, bom=False))
write("version_fuzz", "surrogates", b"v\x00\x00\xd8\x00\xdc1\x00.\x00\xff\xff")
write("version_fuzz", "nul-inside", utf16("v1.0\0.0.3", bom=False))
write("version_fuzz", "odd-length", utf16("v1.0.0.3", bom=False) + b"1")

# A whole record ends with the count of its files; the install writes it last.
UNINSTALL = "MirelUninstallRecord 1\nlocation=/opt/m/lib/mirel\nprefix=/opt/m\nfile=/opt/m/lib/mirel/MirelDesk\nend=1\n"
text_seeds("uninstall_record_fuzz", [
    UNINSTALL,
    "MirelUninstallRecord 2\nprefix=/opt/m\nfile=/opt/m/lib/mirel/MirelDesk\nend=1\n",
    "MirelUninstallRecord 1\nprefix=/opt/m\nfile=/opt/m/lib/mirel/../../../etc/passwd\nend=1\n",
    "MirelUninstallRecord 1\nlocation=/a\nlocation=/b\nprefix=/opt/m\nfile=/opt/m/x\nend=1\n",
    "MirelUninstallRecord 1\r\nprefix=/opt/m\r\nfile=/opt/m//lib/mirel/x\r\nend=1\n",
])
write("uninstall_record_fuzz", "many-files-1000",
      "MirelUninstallRecord 1\nprefix=/opt/m\n" + "".join("file=/opt/m/f%d\n" % i for i in range(1000)) +
      "end=1000\n")
write("uninstall_record_fuzz", "long-path", "MirelUninstallRecord 1\nprefix=/opt/m\nfile=/opt/m/" +
      "d/" * 10000 + "f\nend=1\n")
write("uninstall_record_fuzz", "nul-path", b"MirelUninstallRecord 1\nprefix=/opt/m\nfile=/opt/m/a\0/../../etc\n")

BASE64 = "SGVsbG8sIE1pcmVsIQ==\n"
text_seeds("base64_fuzz", [BASE64, "QUJD", "QQ==", "QUI=", "====", "Zm9v\r\nYmFy\r\n", "A", "$$$$"])
write("base64_fuzz", "long", "QUJD" * 5000)
write("base64_fuzz", "long-bad", "Q!==" * 5000)
write("base64_fuzz", "padding-inside", "QQ==QUJD" * 2000)

HEADER = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"abc\"\r\nLast-Modified: Tue, 02 Jan 2024 00:00:00 GMT\r\n\r\n"
text_seeds("grablet_header_fuzz", [
    HEADER,
    "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/1000\r\nContent-Length: 100\r\n\r\n",
    "HTTP/1.0 404 Not Found\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
    "HTTP/1.1 302 Found\r\nLocation: http://other.example:8080/x\r\n\r\n",
])
write("grablet_header_fuzz", "huge-length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\n")
write("grablet_header_fuzz", "negative-length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\nContent-Length: 7\r\n\r\n")
write("grablet_header_fuzz", "bad-range", "HTTP/1.1 206 OK\r\nContent-Range: bytes 5-1/3\r\n\r\n")
write("grablet_header_fuzz", "huge-range", "HTTP/1.1 206 OK\r\nContent-Range: bytes 0-9223372036854775807/9223372036854775808\r\n\r\n")
write("grablet_header_fuzz", "long-header", "HTTP/1.1 200 OK\r\nX-Pad: " + "p" * 65000 + "\r\n\r\n")
write("grablet_header_fuzz", "many-headers", "HTTP/1.1 200 OK\r\n" + "X: y\r\n" * 5000 + "\r\n")
write("grablet_header_fuzz", "bare-lf", HEADER.replace("\r\n", "\n"))
write("grablet_header_fuzz", "status-wide", "HTTP/1.1 99999 OK\r\n\r\n")
write("grablet_header_fuzz", "etag-controls", "HTTP/1.1 200 OK\r\nETag: \"a\rb\"\r\n\r\n")

URLS = ["http://127.0.0.1:8080/service/user/member/getUserinfoByKey?key=a",
        "https://[::1]:8443/html/x.html?a=b#c", "http://127.0.0.1", "hTTpS://SVC.example:8443/a",
        "http://evil.example\\@svc.example/", "http://127.0.0.1:0080/", "http://host:/",
        "http://svc.example/a/http://evil.example/b", "javascript:alert(1)", "file:///etc/passwd"]
text_seeds("web_url_fuzz", URLS)
write("web_url_fuzz", "port-overflow", "http://host:99999999999999999999/")
write("web_url_fuzz", "port-65536", "http://host:65536/")
write("web_url_fuzz", "userinfo", "http://user:pass@host:81@other:82/")
write("web_url_fuzz", "long-host", "http://" + "h" * 20000 + "/")
write("web_url_fuzz", "long-port", "http://h:" + "0" * 10000 + "80/")
write("web_url_fuzz", "ipv6-open", "http://[::1" + ":" * 5000)
write("web_url_fuzz", "percent-host", "http://%68ost%00.example/")

SANITIZER = [
    "1 < 2 & 3 > 2 a<", "x&nbsp;&#65;&#x42;&amp;&copy;", "&#x;&;&1;",
    "<p>段</p><br/>H<sub>2</sub>O x<sup>2</sup>",
    "<table border=1 cellpadding=\"2\"><tr><td colspan='2' nowrap>1</td></tr></table>",
    "<img src=\"/p/a.png\" alt=\"图\" width=20>",
    "<img src=\"http://svc.test:8080@cdn.test/e.png\"><img src=\"http://cdn.test\\@svc.test:8080/h.png\">",
    "<script>x()</script><iframe src=x></iframe><img src=x onerror=y()><svg onload=z()>",
    "<i style=\"x:url(y)\">i</i><a href=\"javascript:x()\">a</a>",
]
text_seeds("html_sanitizer_fuzz", SANITIZER)
write("html_sanitizer_fuzz", "deep-3000", "<div>" * 3000 + "x" + "</div>" * 3000)
write("html_sanitizer_fuzz", "open-5000", "<b>" * 5000)
write("html_sanitizer_fuzz", "long-attribute", "<img src=\"" + "a" * 20000 + "\">")
write("html_sanitizer_fuzz", "angles", "<" * 20000)
write("html_sanitizer_fuzz", "references", "&#" * 10000 + "&#99999999999999999999;&#x110000;&#0;")
# End tags of nothing open under many open elements, and one tag with many
# attributes: each once cost time with the square of its length.
write("html_sanitizer_fuzz", "stray-ends-under-open", "<b>" * 5000 + "x" + "</i>" * 50000 + "</b>")
write("html_sanitizer_fuzz", "stray-ends-deep-kinds", "<div><span><i>" * 2000 + "</p></td></u>" * 20000)
write("html_sanitizer_fuzz", "attributes-20000",
      "<p" + "".join(" a%d=v class=c%d" % (i, i) for i in range(20000)) + ">x</p>")
write("html_sanitizer_fuzz", "attributes-unclosed", "<img src=/a.png" + " title=t" * 20000)
write("html_sanitizer_fuzz", "hidden-script", "<scr<script>ipt>x()</scr</script>ipt><SCRIPT/x>y</SCRIPT>"
      "<s\0cript>z</s\0cript><img/src=x/onerror=y>")


# ---- addresses that readers could take two ways -----------------------------

# Each names the service (127.0.0.1:8080, svc.example) before a host of
# another machine's (127.0.0.2:18777, evil.example) in a way some reader
# takes for the host: web engines end the authority at a backslash, libcurl
# reads on to "@"; libcurl reads "127.1" as 127.0.0.1 and decodes escapes.
TWO_READINGS = [
    "http://127.0.0.1:8080\\@127.0.0.2:18777/redir-target.ini",
    "http://svc.example:80\\@127.0.0.1:18777/f.html",
    "http://svc.example\\@evil.example/", "http://svc.example\\", "http:\\\\evil.example\\x",
    "http://svc.example@127.0.0.2:18777/", "http://svc.example%2F@127.0.0.2/x",
    "http://evil.example%2f.svc.example/", "http://sv%63.example/",
    "http://svc.example\t@127.0.0.2/", "http://svc.exa\tmple/", "http://svc.example\\\t@evil.example/",
    "http://svc.example/a b@evil.example/", "http://svc.example/\r\nHost: evil.example\r\n",
    "HTTP://127.0.0.2:18777/x.ini", "HtTpS://SVC.Example:443/x",
    "http://[::ffff:127.0.0.2]:18777/x.ini", "http://[::1%25lo]/", "http://[::FFFF:7f00:2]/",
    "http://127.0.0.2.:18777/x.ini", "http://svc.example./", "http://127.1:18777/",
    "http://2130706434/", "http://0x7f.0.0.2/", "http://svc.example?@evil.example/",
    "http://svc.example#@evil.example/", "http:///evil.example/", "http:/evil.example/",
]


def two_readings_seeds(target):
    for i, url in enumerate(TWO_READINGS):
        write(target, "two-readings-%02d" % i, url)


two_readings_seeds("web_url_fuzz")


def fetch_url_seeds():
    text_seeds("fetch_url_fuzz", URLS)
    two_readings_seeds("fetch_url_fuzz")


def web_client_address_seeds():
    """The service's pages, and escapes that decode to what the checks look for."""
    target = "web_client_address_fuzz"
    text_seeds(target, [
        "http://127.0.0.1/html/msct/search/msctListTeacher.html?k=%E5%90%8D%E5%B8%88+a",
        "http://127.0.0.1/service/mxhj/mxhj/resource?mxhjName=%2E%2E%2F%2E%2E%2Fa.exe",
        "http://127.0.0.1/pseudo/answerdetail#x", "https://pay.example.com/sec/edit/aliedit.exe",
    ])
    two_readings_seeds(target)
    write(target, "escape-cuts", "http://127.0.0.1/a%" + " %4 %zz %%41 %4%31 %G0 %0g +%2B% ")
    write(target, "escape-controls", "http://127.0.0.1/a%00b%0d%0aHost:%20x%7f%ff%c0%af")
    write(target, "escape-slashes", "http://127.0.0.1%2F%2Fevil.example/%5C%2e%2e%2Fhtml/msct/")
    write(target, "escape-service", "http://evil.example/?u=http%3A%2F%2F127.0.0.1%2Fhtml%2Fmsct%2F")
    write(target, "escape-many", "http://127.0.0.1/?" + "%41" * 30000)
    write(target, "plus-many", "+" * 30000)
    write(target, "escape-open-many", "%" * 30000)


def provider_address_seeds():
    """The providers' pages and the service's redirects back, and near misses."""
    target = "provider_address_fuzz"
    text_seeds(target, [
        "http://127.0.0.1:8080/sina?code=4a5b",
        "http://127.0.0.1:8080/sina?error_uri=%2Foauth2%2Fauthorize&error=denied",
        "http://127.0.0.1:8080/?#access_token=T0K&expires_in=7776000",
        "http://127.0.0.1:8080#access_token=T0K", "https://api.weibo.com/oauth2/authorize?client_id=1",
        "https://graph.qq.com/oauth2.0/authorize?response_type=token", "http://openapi.qzone.qq.com/oauth/x",
        "http://app.weibo.com/",
    ])
    two_readings_seeds(target)
    write(target, "query-in-fragment", "http://127.0.0.1:8080/#?code=x")
    write(target, "fragment-in-query", "http://127.0.0.1:8080/sina?#code=x")
    write(target, "backslash-path", "http://127.0.0.1:8080/sina\\?code=x")
    write(target, "backslash-host", "http://127.0.0.1:8080\\@api.weibo.com/sina?code=x")
    write(target, "provider-in-query", "https://evil.example/oauth2/authorize?u=https://api.weibo.com/oauth2")
    write(target, "near-prefix", "https://graph.qq.com/oauth2.0x/authorize")
    write(target, "service-behind-at", "http://api.weibo.com@127.0.0.1:8080/sina?code=x")
    write(target, "long-query", "http://127.0.0.1:8080/sina?code=" + "c" * 30000)
    write(target, "many-marks", "http://127.0.0.1:8080/" + "?#" * 10000)


fetch_url_seeds()
web_client_address_seeds()
provider_address_seeds()

# ---- outside pictures -------------------------------------------------------

def png(width, height, body=True):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    if not body:
        return head
    rows = b"".join(b"\0" + b"\x80" * 3 * min(width, 64) for _ in range(min(height, 64)))
    return head + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def gif(width, height, blocks, screen=b"\x00"):
    """A GIF header with a screen of the size, then the blocks as given."""
    return b"GIF89a" + struct.pack("<HH", width, height) + screen + b"\x00\x00" + blocks


GIF_IMAGE = b"\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"


def gce(delay):
    return b"\x21\xf9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"


def picture_check_seeds():
    t = "picture_check_fuzz"
    write(t, "png-1x1", png(1, 1))
    write(t, "png-64x64", png(64, 64))
    write(t, "png-65x1", png(65, 1))
    write(t, "png-huge-header", png(100000, 100000, body=False))
    write(t, "png-zero", png(0, 0))
    write(t, "png-negative", png(0x80000000, 0xFFFFFFFF, body=False))
    write(t, "png-cut", png(8, 8)[:40])
    write(t, "gif-two-frames", gif(1, 1, gce(10) + GIF_IMAGE + gce(0) + GIF_IMAGE + b"\x3b"))
    write(t, "gif-huge-screen", gif(65535, 65535, GIF_IMAGE + b"\x3b"))
    write(t, "gif-palette", gif(1, 1, b"\x00" * 768 + GIF_IMAGE + b"\x3b", screen=b"\xf7"))
    # A graphic control block cut inside its delay.
    write(t, "gif-cut-delay", gif(1, 1, b"\x21\xf9\x04\x00\x10"))
    write(t, "gif-cut-delay-high", gif(1, 1, b"\x21\xf9\x04"))
    write(t, "gif-cut-image", gif(1, 1, b"\x2c\x00\x00\x00"))
    write(t, "gif-endless-blocks", gif(1, 1, b"\x21\xfe" + b"\xff" + b"x" * 255) * 1)
    write(t, "gif-many-frames", gif(1, 1, (gce(2) + GIF_IMAGE) * 5000 + b"\x3b"))
    write(t, "gif-sizes-past-end", gif(1, 1, b"\x21\x01\xff\xff\xff"))
    write(t, "jpeg-huge", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
          b"\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9")
    write(t, "jpeg-magic-only", b"\xff\xd8\xff")
    write(t, "bmp-negative-height", b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) +
          struct.pack("<IiiHHIIiiII", 40, 1, -2147483648, 1, 24, 0, 16, 0, 0, 0, 0) + b"\0" * 16)
    write(t, "bmp-huge", b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) +
          struct.pack("<IiiHHIIiiII", 40, 100000, 100000, 1, 24, 0, 16, 0, 0, 0, 0) + b"\0" * 16)
    write(t, "png-named-gif", b"GIF89a" + png(1, 1)[6:])
    write(t, "svg", '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>')
    write(t, "empty", "")


# ---- page messages after the wire decoder (GVariant text of "(ayavx)") -------

def gv_bytes(data):
    data = b(data)
    if all(32 <= c < 127 and c not in b"'\\" for c in data):
        return "b'" + data.decode() + "'"
    return "[byte " + ", ".join("0x%02x" % c for c in data) + "]" if data else "@ay []"


def gv_list(values):
    return "[" + ", ".join(values) + "]" if values else "@av []"


def gv_text(text):
    return "<" + gv_bytes(text) + ">"


def gv_texts(texts):
    """The program's own shape: each text the first value of a list."""
    return gv_list(["<" + gv_list([gv_text(t)]) + ">" for t in texts])


def message(name, arguments, frame=0):
    return "(%s, %s, int64 %d)" % (gv_bytes(name), arguments, frame)


def page_message_seeds():
    t = "page_message_fuzz"
    valid = [
        message("JsInvoke", gv_texts(["onDownload", "a.mr", "100"])),
        message("JsInvoke2", gv_texts(["page.update", "", "x"])),
        message("JsInvoke2", gv_texts(["update", "12", "a'b", "c\\", "</script>"])),
        message("JsContextClear", gv_list(["<" + gv_list(["<3>"]) + ">"])),
        message("downloadObject", gv_list([gv_text("http://127.0.0.1:8080/service/mxhj/mxhj/resource?id=1"),
                                           gv_text("数学.mr")]), frame=5),
        message("downloadObject", gv_list([gv_text("http://127.0.0.1:8080/source/v.mp4?mxhjName=%E8%AF%BE.mp4"),
                                           gv_text("课.mp4")])),
        message("Dialog1", gv_list([gv_text("/home/u/Downloads/paper"), gv_text("a.mr"), gv_text("a.mr")])),
        message("login", gv_list(["<1001>", "<1>"] + [gv_text("x")] * 6 + ["<2>"] + [gv_text("y")] * 2 +
                                 ["<0>", "<1>"])),
        message("removeExerciseFile", gv_list(["<1.5>"])),
        message("logout", gv_list(["<()>", "<true>", "<[(b'k', <1>)]>"])),
    ]
    for i, text in enumerate(valid):
        write(t, "valid-%02d" % i, text)
    for i, cut in enumerate(cuts(valid[2])):
        write(t, "cut-%02d" % i, cut)
    write(t, "frame-huge", message("JsInvoke2", gv_texts(["f", "99999999999999999999", "x"])))
    write(t, "frame-negative", message("JsInvoke2", gv_texts(["f", "-9223372036854775808"])))
    write(t, "frame-spaces", message("JsInvoke2", gv_texts(["f", " +12 "])))
    write(t, "frame-nul", message("JsInvoke2", gv_texts(["f", b"12\0x"])))
    write(t, "frame-not-text", message("JsInvoke2", gv_list(["<" + gv_list([gv_text("f")]) + ">",
                                                             "<" + gv_list(["<12>"]) + ">"])))
    write(t, "name-script", message("JsInvoke2", gv_texts(["f);alert(1);(", "", "x"])))
    write(t, "value-line-ends", message("JsInvoke2", gv_texts(["f", "", "a\u2028b\u2029c\r\n\0'", BAD_UTF8])))
    write(t, "value-cut-utf8", message("JsInvoke2", gv_texts(["f", "", b"\xe2\x80", b"\xe2"])))
    write(t, "lists-empty", message("JsInvoke", gv_list(["<@av []>", "<@av []>"])))
    write(t, "list-first-int", message("JsInvoke", gv_list(["<" + gv_list(["<1>"]) + ">"])))
    write(t, "no-arguments", message("JsInvoke2", "@av []"))
    write(t, "deep-list-60", message("JsInvoke", "[" + "<[" * 60 + "<1>" + "]>" * 60 + "]"))
    write(t, "many-arguments", message("JsInvoke2", gv_texts(["f", ""] + ["v"] * 3000)))
    write(t, "long-value", message("JsInvoke2", gv_texts(["f", "", "x" * 100000])))
    write(t, "int64-argument", message("downloadObject", gv_list(["<int64 9223372036854775807>",
                                                                  "<uint32 4294967295>"])))
    write(t, "download-escape", message("downloadObject", gv_list([
        gv_text("http://127.0.0.1:8080/source/a?mxhjName=..%2F..%2F.bashrc%00.mr"),
        gv_text("../../../etc/passwd")])))
    write(t, "download-absolute", message("downloadObject", gv_list([
        gv_text("http://127.0.0.1:8080/source/a?msvkName=/etc/cron.d/x&mxhjName"),
        gv_text("/etc/cron.d/x")])))
    write(t, "download-backslash", message("downloadObject", gv_list([
        gv_text("http://127.0.0.1:8080/source/a?mxhjName=..%5C..%5Cx%25%25%ZZ%"),
        gv_text("..\\..\\x")])))
    write(t, "download-long-name", message("downloadObject", gv_list([
        gv_text("http://127.0.0.1:8080/source/a?mxhjName=" + "%E8%AF%BE" * 2000), gv_text("n" * 5000)])))
    write(t, "download-bad-utf8", message("downloadObject", gv_list([
        gv_text(b"http://127.0.0.1:8080/source/a?mxhjName=%FF%FE" + BAD_UTF8), gv_text(BAD_UTF8)])))
    write(t, "download-other-host", message("downloadObject", gv_list([
        gv_text("http://127.0.0.1:8080\\@evil.example/source/a?mxhjName=x"), gv_text("x")])))
    write(t, "login-wrong-kinds", message("login", gv_list([gv_text("1001"), "<1.5>", "<2147483647>",
                                                            "<-2147483648>", "<()>"] * 4)))
    write(t, "binary-empty", b"")


# ---- the folder and the name a page suggests for a download -----------------

def download_name_seeds():
    t = "download_name_fuzz"
    valid = [
        "@ROOT@\na.mr\nb.pdf", "@ROOT@/sub\n数学试卷\nx.mr", "@ROOT@/sub/deeper/\npaper.MR\nreport.DOCX",
        "@ROOT@/link-in\nx.mr\nx.mr", "@ROOT@\na\nc",
    ]
    for i, text in enumerate(valid):
        write(t, "valid-%02d" % i, text)
    # The folder, the page's name and another download's file name.
    for name, text in [
        ("folder-parent", "@ROOT@/..\na.mr\na.mr"),
        ("folder-parent-back", "@ROOT@/sub/../../downloads/sub\na.mr\na.mr"),
        ("folder-link-out", "@ROOT@/link-out\na.mr\na.mr"),
        ("folder-link-top", "@ROOT@/sub/top/etc\na.mr\na.mr"),
        ("folder-sibling", "@ROOT@2\na.mr\na.mr"),
        ("folder-absolute", "/etc\npasswd\npasswd"),
        ("folder-relative", "downloads\na.mr\na.mr"),
        ("folder-nul", b"@ROOT@\0/../..\na.mr\na.mr"),
        ("folder-control", "@ROOT@/sub\x1b[2J\na.mr\na.mr"),
        ("name-escape", "@ROOT@\n../../../etc/cron.d/x\n../../x.pdf"),
        ("name-dots", "@ROOT@\n....//....//x\n."),
        ("name-folded-dots", "@ROOT@\n.../.../...\n.."),
        ("name-backslash", "@ROOT@\n..\\..\\x.mr\n..\\x.pdf"),
        ("name-absolute", "@ROOT@\n/etc/passwd\n/etc/passwd.pdf"),
        ("name-only-mr", "@ROOT@\n.mr\n.mr"),
        ("name-taken", "@ROOT@\na\na.mr"),
        ("name-nul", b"@ROOT@\na\0.mr\nb\0.pdf"),
        ("name-controls", "@ROOT@\na\rb\u0085c\u2028.mr\nx\x7f.pdf"),
        ("name-bad-utf8", b"@ROOT@\n" + BAD_UTF8 + b".mr\n" + BAD_UTF8 + b".pdf"),
        ("name-long", "@ROOT@\n" + "名" * 3000 + "\n" + "n" * 5000 + ".pdf"),
        ("name-no-extension-dots", "@ROOT@\nA.B.C.\n.pdf"),
        ("folder-long", "@ROOT@" + "/sub/.." * 2000 + "\na.mr\na.mr"),
    ]:
        write(t, name, text)
    write(t, "empty", "")


# ---- the stores' records and the session file -------------------------------

def download_record(name, folder, progress="100", size="5", extension=".pdf", url="http://h/x"):
    return ('<文件信息 文件名="%s" 文件路径="%s" 后缀名="%s" 进度="%s" 状态="0" 时间="2024-01-02 10:00" '
            '大小="%s" URL="%s" />' % (name, folder, extension, progress, size, url))


def download_store(*records):
    return ('<?xml version="1.0" encoding="UTF-8" ?>\n<下载文件信息>' + "".join(records) +
            '<文件信息 文件名="保留" 文件路径="保留" 后缀名="保留" />' + "</下载文件信息>\n")


def download_store_seeds():
    t = "download_store_fuzz"
    home = "@HOME@/"
    valid = [
        download_store(download_record("done.pdf", home), download_record("part.mr", home, "40", ".mr")),
        download_store(download_record("gone.pdf", home), download_record("a.pdf", home + "sub/", "0", "0")),
        download_store(download_record("a&amp;b &lt;c&gt;.pdf", home, "99.5", "9223372036854775807")),
        download_store(),
    ]
    for i, text in enumerate(valid):
        write(t, "valid-%02d" % i, text)
    for i, cut in enumerate(cuts(valid[0])):
        write(t, "cut-%02d" % i, cut)
    write(t, "name-escape", download_store(download_record("../../x.pdf", home, "0"),
                                           download_record("..", home, "0"), download_record("x", home + "../", "0")))
    write(t, "folder-dots", download_store(download_record("x.pdf", home + "sub/../", "0"),
                                           download_record("x.pdf", home + "./", "0"),
                                           download_record("x.pdf", "@HOME@", "0")))
    write(t, "folder-relative", download_store(download_record("x.pdf", "home/", "0"),
                                               download_record("x.pdf", "", "0")))
    write(t, "folder-missing", download_store(download_record("x.pdf", home + "none/", "0")))
    write(t, "numbers-huge", download_store(download_record("n.pdf", home, "1e999", "99999999999999999999999"),
                                            download_record("m.pdf", home, "-1e999", "-5"),
                                            download_record("o.pdf", home, "nan", "0x10"),
                                            download_record("p.pdf", home, "18446744073709551616", "-9223372036854775809")))
    write(t, "name-nul", download_store(download_record("a&#0;.pdf", home, "0")))
    write(t, "bad-utf8", b(download_store()).replace(b"<\xe6\x96\x87", b"<\xe6\x96\x87", 1)
          .replace("</下载文件信息>".encode(), download_record("x", home).encode().replace(b"x", BAD_UTF8, 1)
                   + "</下载文件信息>".encode()))
    write(t, "many-records-3000", download_store(*[download_record("f%d.pdf" % i, home, "0") for i in range(3000)]))
    write(t, "long-name", download_store(download_record("n" * 5000 + ".pdf", home, "0")))
    write(t, "deep-3000", download_store("<文件信息>" * 3000 + "</文件信息>" * 3000))
    write(t, "deep-12000", download_store("<文件信息>" * 12000 + "</文件信息>" * 12000))
    write(t, "no-reserved", '<下载文件信息>' + download_record("done.pdf", home) + "</下载文件信息>")
    write(t, "other-root", '<上传文件信息>' + download_record("done.pdf", home) + "</上传文件信息>")
    write(t, "empty", "")


def upload_entry(id_="9", micro="1", state="1", zip_=None, ftp=None, children=""):
    zip_ = zip_ or "@DATA@/UploadTemporaryFile/%s/%s.zip" % ("video" if micro == "1" else "course", id_)
    ftp = ftp or "msct/%s.zip" % id_
    return ('<文件信息 本地文件名="%s" FTP文件名="%s" 进度="12.5" 文件大小="100" 时间="" 状态="%s" 标题="标题" '
            '标题说明="说明" 任务ID="%s" 是否是微课="%s">%s</文件信息>' % (zip_, ftp, state, id_, micro, children))


def upload_store(*entries):
    return ('<?xml version="1.0" encoding="UTF-8" ?>\n<上传文件信息>' + "".join(entries) +
            '<文件信息 本地文件名="保留" FTP文件名="保留" /></上传文件信息>\n')


def pack_file(source, name):
    return '<打包文件 本地文件路径="%s" zip包中路径="%s" />' % (source, name)


def upload_store_seeds():
    t = "upload_store_fuzz"
    valid = [
        upload_store(upload_entry(), upload_entry("7", "0", "0", children=pack_file("/home/u/a.ppt", "a.ppt"))),
        upload_store(upload_entry("3", "1", "3"), upload_entry("007", "0", "1")),
        upload_store(),
    ]
    for i, text in enumerate(valid):
        write(t, "valid-%02d" % i, text)
    for i, cut in enumerate(cuts(valid[0])):
        write(t, "cut-%02d" % i, cut)
    write(t, "zip-escape", upload_store(upload_entry(zip_="@DATA@/UploadTemporaryFile/video/../9.zip"),
                                        upload_entry(zip_="/etc/passwd"), upload_entry(ftp="../9.zip"),
                                        upload_entry(ftp="/9.zip"), upload_entry(ftp="msct/8.zip")))
    write(t, "entry-escape", upload_store(upload_entry("7", "0", "0", children=pack_file("/a.flv", "../../a.flv")),
                                          upload_entry("8", "0", "0", children=pack_file("a.flv", "a.flv")),
                                          upload_entry("6", "0", "0", children=pack_file("/a", "/etc/x"))))
    write(t, "ids-huge", upload_store(upload_entry("2147483648"), upload_entry("99999999999999999999"),
                                      upload_entry("-1"), upload_entry("0"), upload_entry("1e3"), upload_entry("")))
    write(t, "numbers-huge", upload_store(upload_entry().replace('进度="12.5"', '进度="1e999"')
                                          .replace('文件大小="100"', '文件大小="-99999999999999999999"'),
                                          upload_entry("4", state="2147483648")))
    write(t, "bad-utf8", b(upload_store(upload_entry())).replace("标题说明".encode(), b"x", 1)
          .replace("说明".encode(), BAD_UTF8, 1))
    write(t, "many-files-2000", upload_store(upload_entry("7", "0", "0", children="".join(
        pack_file("/h/f%d" % i, "f%d" % i) for i in range(2000)))))
    write(t, "deep-3000", upload_store("<文件信息>" * 3000 + "</文件信息>" * 3000))
    write(t, "deep-12000", upload_store("<文件信息>" * 12000 + "</文件信息>" * 12000))
    write(t, "empty", "")


def gbk(text):
    return text.encode("gbk")


def region_store(member, area, child="地区信息"):
    return (b'<?xml version="1.0" encoding="gb2312" ?>\n<' + gbk("名校好卷信息") + b"><" + gbk(child) + b" " +
            gbk("用户ID") + b'="' + b(member) + b'" ' + gbk("地区ID") + b'="' + b(area) + b'" /></' +
            gbk("名校好卷信息") + b">\n")


def region_store_seeds():
    t = "region_store_fuzz"
    valid = [region_store("1001", "11"), region_store("0", "5"), region_store("7", "", child="旧信息"),
             region_store("", "")]
    for i, text in enumerate(valid):
        write(t, "valid-%02d" % i, text)
    for i, cut in enumerate(cuts(valid[0])):
        write(t, "cut-%02d" % i, cut)
    write(t, "utf8-names", region_store("1001", "11").decode("gbk").encode("utf-8"))
    write(t, "values-hostile", region_store("1&amp;2&lt;&#10;&#0;", "../../x\xe4"))
    write(t, "values-bad-bytes", region_store(b"\xff\x80\x81", b"\xa1"))
    write(t, "values-huge", region_store("9" * 4000, "-99999999999999999999"))
    write(t, "no-child", b"<" + gbk("名校好卷信息") + b"/>")
    write(t, "other-root", b"<r><" + gbk("地区信息") + b"/></r>")
    write(t, "deep-3000", b"<" + gbk("名校好卷信息") + b">" + b"<a>" * 3000 + b"</a>" * 3000 +
          b"</" + gbk("名校好卷信息") + b">")
    write(t, "too-large", region_store("1", "2" * 20000))
    write(t, "empty", "")
    # Read within the store's 16 KiB, printed past it: a tab prints as
    # "&#x09;". Beside the record, the file is copied aside and the record
    # saved alone; in the record itself, writing it back is refused.
    beside = region_store("1001", "11")
    beside = beside.replace(b" />", b' x="' + b"\t" * (2909 - len(beside) - 5) + b'" />')
    write(t, "tabs-beside-record", beside)
    write(t, "tabs-in-record", region_store("\t" * 2900, "11"))


def xml_shape_seeds():
    """TinyXML's shape: stores and skins, and the texts that read one way
    byte by byte and another way to TinyXML, in each of its encodings."""
    t = "xml_shape_fuzz"
    xml_seeds(t, [
        read("skin/MirelDesk/MsgBox.xml"),
        MESSAGES,
        region_store("1001", "11"),
        '<?xml version="1.0" encoding="UTF-8" ?>\n<下载文件信息>\n'
        '    <文件信息 文件名="a&lt;b&gt;.pdf" 文件路径="/d/" 进度="100" />\n</下载文件信息>\n',
    ])
    nested = "<a>" * 17 + "</a>" * 17
    attributes = "".join(' a%d="1"' % i for i in range(70))
    # 131 bytes nesting 17 deep behind a character reference that runs to
    # the next ";", and 27 holding an unknown tag behind one.
    write(t, "hidden-reference", "<r>&#x<!--x;" + "<a>" * 16 + "</a>" * 16 + "--></r>")
    write(t, "hidden-unknown", "<r>&#x<!--x;<!x y z>--></r>")
    write(t, "hidden-attribute-reference", '<r a="&#x"><!--x1;">' + nested + "</r>")
    write(t, "hidden-declaration", '<?xml version="><!--"?><r>' + nested + "</r>")
    write(t, "hidden-lead-byte", b'<r><c b="\xe4"><!--"' + b(attributes) + b" /></r>")
    write(t, "hidden-zero", b'<r b="\xf0"\0x">' + b(nested) + b"</r>")
    write(t, "name-twice", '<r a="1" a="2">' + nested + "</r>")
    write(t, "text-beside-root", "<r/>text" + nested)
    write(t, "encoding-by-reference", '<?xml encoding="utf&#x2D;8"?><r a="&#xC4;">' + nested + "</r>")
    write(t, "encoding-after-comment", '<!-- c --><?xml encoding="gbk"?><r a="\xe4">' + nested + "</r>")
    write(t, "bom-then-declaration", '\ufeff<?xml encoding="gb2312"?><r a="&#xC4;"/>')


def store_xml_found_seeds():
    t = "store_xml_fuzz"
    write(t, "hidden-reference", "<r>&#x<!--x;" + "<a>" * 16 + "</a>" * 16 + "--></r>")
    write(t, "hidden-unknown", "<r>&#x<!--x;<!x y z>--></r>")
    write(t, "values-no-utf8", b'<r dir="/home/\xc4\xfa/" n="&#xDCFF;&#xD800;">\xff</r>')


def session_file_seeds():
    t = "session_file_fuzz"
    valid = [
        '[UserInfo]\nusername=student_01\n[Cookie]\nMyCookie="KEY-1001"\n',
        '[Cookie]\r\nMyCookie="k&e=y/1"\r\n[UserInfo]\r\nusername=abc\r\n',
        "[UserInfo]\nusername=\n",
        '[UserInfo]\nusername=学生名字很长\n[Cookie]\nMyCookie=\n',
    ]
    text_seeds(t, valid)
    write(t, "key-quotes", '[Cookie]\nMyCookie=""""\n[Cookie]\nMyCookie="a"b"\n')
    write(t, "key-long", '[Cookie]\nMyCookie="' + "k" * 100000 + '"\n')
    write(t, "key-cr", '[Cookie]\nMyCookie="a\rusername=evil_name"\n')
    write(t, "key-nul", b'[Cookie]\nMyCookie="a\0b"\n[UserInfo]\nusername=student_01\0x\n')
    write(t, "name-twice", "[UserInfo]\nusername=first_name\nusername=second_name\n[UserInfo]\nusername=x\n")
    write(t, "name-spaces", "[UserInfo]\n  username  =   spaced name   \n")
    write(t, "section-open", "[UserInfo\nusername=student_01\n[Cookie\nMyCookie=k\n")
    write(t, "many-sections", "".join("[s%d]\nusername=n%d\n" % (i, i) for i in range(2000)))
    write(t, "long-line", "[UserInfo]\nusername=" + "n" * 100000 + "\n")
    write(t, "utf16", utf16('[UserInfo]\r\nusername=student_01\r\n'))


picture_check_seeds()
page_message_seeds()
download_name_seeds()
download_store_seeds()
upload_store_seeds()
region_store_seeds()
session_file_seeds()
xml_shape_seeds()
store_xml_found_seeds()
