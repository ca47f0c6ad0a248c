#pragma once

#include "desk/ui/confirm_box.h"

// The question before an upload is deleted ("UploadRemindWnd.xml").
class UploadRemindWnd : public ConfirmBox {
public:
    explicit UploadRemindWnd(DuiLib::HWND owner)
        : ConfirmBox(owner, {L"UploadRemindWnd", L"UploadRemindWnd.xml", L"UploadRemindWnd"}) {}
};
