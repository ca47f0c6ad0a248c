/*
 * Turns a stored notice into what the notice windows show: its coloured extra lines appended to a
 * rich edit, or all of its text as one string.
 */
#include "desk/notices/notice_view.h"

#include <cstdlib>

#include "common/sysutil/text_conversion.h"

void AppendNoticeLines(DuiLib::CRichEditUI* edit, const std::vector<NoticeLine>& lines) {
    if (!edit) {
        return;
    }
    for (const NoticeLine& line : lines) {
        DuiLib::CharLook look;
        look.face = L"宋体";
        look.points = 9;
        // The colour text is read as hex, so "0000FF" gives COLORREF 0x0000FF, which is red
        // because the low byte holds red; text that does not parse gives 0.
        look.color = static_cast<DuiLib::COLORREF>(std::strtol(line.color.c_str(), nullptr, 16));
        DuiLib::RichEditExSetSel(edit->GetTextServices(), -1, -1);
        DuiLib::RichEditAppendText(edit->GetTextServices(), Utf8ToWide(line.text).c_str(), look, 0,
                                   false);
    }
}

std::wstring NoticeLineText(const StoredNotice& notice) {
    std::wstring text = Utf8ToWide(notice.text);
    for (const NoticeLine& line : notice.lines) {
        text += Utf8ToWide(line.text);
    }
    return text;
}
