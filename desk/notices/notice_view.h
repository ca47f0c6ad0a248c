#pragma once

// What the pop-up and the message centre share to show a stored notice.

#include <string>
#include <vector>

#include "desk/core/messages/message_store.h"
#include "platform/duilib/ui_lib.h"

// Puts the caret at the end of the edit and appends each extra line of a
// notice in its colour (宋体, 9 points, nothing else).
void AppendNoticeLines(DuiLib::CRichEditUI* edit, const std::vector<NoticeLine>& lines);

// The notice's text followed by the texts of its extra lines.
std::wstring NoticeLineText(const StoredNotice& notice);
