// What the buttons of the upload manager do: hide it, and pause, start,
// retry or delete one upload.
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/transfer_windows/upload/upload_remind_wnd.h"
#include "desk/transfer_windows/upload/upload_row_controls.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "platform/win/codepage.h"

using namespace DuiLib;

namespace {

constexpr DWORD kNormalColour = 0xFF000000;
const wchar_t kPaused[] = L"已暂停";
const wchar_t kCalculating[] = L"正在计算剩余时间...";
const wchar_t kDeleteFailed[] = L"当前网络连接异常！";

// The paused row's text: the done and total amounts of its rate text
// ("剩余... - 3.50/10.00MB(...)": from two characters after the first "-" up
// to the first "M"), then two blanks and "已暂停"; "已暂停" alone without
// them.
std::wstring PausedText(const std::wstring& rate) {
    const std::wstring::size_type dash = rate.find(L'-');
    const std::wstring::size_type mega = rate.find(L'M');
    if (dash == std::wstring::npos || mega == std::wstring::npos || rate == kCalculating ||
        mega <= dash + 2) {
        return kPaused;
    }
    return rate.substr(dash + 2, mega - dash - 2) + L"  " + kPaused;
}

}  // namespace

void UploadManager::Notify(TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) {
        return;
    }
    if (msg.pSender == m_pCloseBtn) {
        Hide();
        return;
    }
    OnRowButton(msg.pSender, msg.pSender->GetName());
}

void UploadManager::OnRowButton(CControlUI* sender, const CDuiString& name) {
    const int key = upload_row::KeyOfRow(upload_row::RowOfButton(sender));
    if (key < 0) {
        return;
    }
    if (name == upload_row::kDeleteButton) {
        Delete(key);
        return;
    }
    UploadRow* row = FindRow(key);
    if (!row || !row->task) {
        return;
    }
    if (name == upload_row::kStopButton && row->state == kRowUploading) {
        Pause(*row, sender);
    } else if (name == upload_row::kStartButton && row->state == kRowPaused) {
        Start(*row, sender);
    } else if (name == upload_row::kResumeButton &&
               (row->state == kRowFailed || row->state == kRowPackFailed)) {
        Retry(*row);
    }
}

void UploadManager::SuspendTranslate(UploadRow& row) {
    if (row.task && row.task->Suspend()) {
        m_slots.Release(row.key);
    }
    row.state = kRowPaused;
}

void UploadManager::Pause(UploadRow& row, CControlUI* button) {
    CControlUI* information = upload_row::Sub(row.control, upload_row::kInformation);
    const std::wstring text = information ? information->GetText().c_str() : L"";
    // A transfer that has not told its first rate yet cannot be paused.
    if (text == upload_row::kWaiting) {
        return;
    }
    upload_row::SetText(information, PausedText(text));
    SuspendTranslate(row);
    AdvanceQueue();
    upload_row::SetVisible(button, false);
    upload_row::SetVisible(upload_row::Sub(row.control, upload_row::kStartButton), true);
}

void UploadManager::Start(UploadRow& row, CControlUI* button) {
    upload_row::SetVisible(button, false);
    StartOrWait(row);
    upload_row::SetText(upload_row::Sub(row.control, upload_row::kInformation),
                        upload_row::kWaiting);
}

void UploadManager::Retry(UploadRow& row) {
    CControlUI* information = upload_row::Sub(row.control, upload_row::kInformation);
    upload_row::SetText(information, upload_row::kWaiting);
    upload_row::SetTextColour(information, kNormalColour);
    if (row.state == kRowFailed) {
        // The transfer resumes from what the server holds; a zip that is
        // all there (an unzip that failed) is reported done at once.
        StartOrWait(row);
        return;
    }
    upload_row::SetVisible(upload_row::Sub(row.control, upload_row::kResumeButton), false);
    upload_row::SetVisible(upload_row::Sub(row.control, upload_row::kWaitButton), true);
    if (row.item) {
        row.pack.reset();
        row.pack = std::make_unique<PackJob>(*row.item, m_hWnd);
        row.state = kRowPacking;
    }
}

void UploadManager::Delete(int key) {
    bool confirmed = false;
    {
        UploadRemindWnd remind(m_hWnd);
        remind.ShowModal();
        confirmed = remind.IsConfirmed();
    }
    UploadRow* row = FindRow(key);
    if (confirmed && row && row->task && !row->deleting) {
        if (const std::optional<UploadKey> id = KeyOf(row->task->Record())) {
            // The row goes once the service agrees (OnDeleteAnswer).
            row->deleting = true;
            RequestServerDelete(id->serviceId, id->microCourse, key, m_hWnd, m_hMainWindow,
                                &m_workers);
        }
    }
    ShowListOrEmpty();
    ReportCount();
}

void UploadManager::OnDeleteAnswer(int key, bool done) {
    UploadRow* row = FindRow(key);
    if (!row || !row->deleting) {
        return;
    }
    if (!done) {
        row->deleting = false;
        ShowPrompt(kDeleteFailed, false);
        return;
    }
    RemoveRow(key);
    AdvanceQueue();
    ReportCount();
}

void UploadManager::ShowPrompt(const wchar_t* text, bool warning) {
    GmPromptsWnd prompt(m_bShown ? m_hWnd : m_hMainWindow);
    prompt.CreatePrompt();
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    if (warning) {
        prompt.SetPromptIcon(L"file='upload/warring.png'");
    }
    prompt.ShowModal();
}
