#pragma once

#include "desk/ui/confirm_box.h"

// The question the download manager asks before it deletes
// ("DownloadRemindWnd.xml"); "OptionDeleteFile" asks for the downloaded or
// partial files to go too.
class DownloadRemindWnd : public ConfirmBox {
public:
    explicit DownloadRemindWnd(DuiLib::HWND owner)
        : ConfirmBox(owner, {L"DownloadRemindWnd", L"DownloadRemindWnd.xml", L"DwonloadRemindWnd",
                             L"OptionDeleteFile"}) {}

    // Whether "OptionDeleteFile" was selected when the question was
    // confirmed.
    bool DeleteFilesChosen() const { return OptionChosen(); }
};
