"""The service's side of an upload, after the zip is on its FTP server.

    GET /service/msct/video/unzipVedio?vedioId=<id>
    GET /service/msct/course/unzipCourseware?courseId=<id>
        "1" once the service unzipped the upload; "0" for an id that is not
        a positive decimal number.
    GET /service/msct/video/deleteVedio?vedioId=<id>
    GET /service/msct/course/updateCourse?courseId=<id>&status=0
        "1" (200) when the upload was withdrawn; 400 and "0" for an id that
        is not a positive decimal number (or a courseware status other
        than 0).

A retry table (the service answering "0" a few times, then "1") is a rule
with "times" set through the control interface; the requests are in the
capture."""

from routes.members import form

UNZIP_VIDEO = "/service/msct/video/unzipVedio"
UNZIP_COURSE = "/service/msct/course/unzipCourseware"
DELETE_VIDEO = "/service/msct/video/deleteVedio"
UPDATE_COURSE = "/service/msct/course/updateCourse"

TEXT = {"Content-Type": "text/plain; charset=utf-8"}


def is_id(text):
    return text.isascii() and text.isdigit() and int(text) > 0


def unzip(field):
    def handler(request, state):
        ok = is_id(form(request).get(field, ""))
        return 200, TEXT, b"1" if ok else b"0"
    return handler


def delete_video(request, state):
    if is_id(form(request).get("vedioId", "")):
        return 200, TEXT, b"1"
    return 400, TEXT, b"0"


def update_course(request, state):
    fields = form(request)
    if is_id(fields.get("courseId", "")) and fields.get("status") == "0":
        return 200, TEXT, b"1"
    return 400, TEXT, b"0"


ROUTES = {
    ("GET", UNZIP_VIDEO): unzip("vedioId"),
    ("GET", UNZIP_COURSE): unzip("courseId"),
    ("GET", DELETE_VIDEO): delete_video,
    ("GET", UPDATE_COURSE): update_course,
}
