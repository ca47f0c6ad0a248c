#pragma once

// What the pop-up and the message centre share to show a stored notice.

#include <string>
#include <vector>

#include "desk/core/messages/message_store.h"
#include "desk/core/session/session.h"
#include "platform/duilib/ui_lib.h"

// The session's member id as the store keys it ("0" while nobody is).
std::string StoreUserOf(const Session& session);
// The signed-in member of the message windows' session; "0" before they
// exist.
std::string CurrentStoreUser();

// Puts the caret at the end of the edit and appends each extra line of a
// notice in its colour (宋体, 9 points, nothing else).
void AppendNoticeLines(DuiLib::CRichEditUI* edit, const std::vector<NoticeLine>& lines);

// The notice's text followed by the texts of its extra lines.
std::wstring NoticeLineText(const StoredNotice& notice);
