#pragma once

#include <string>
#include <vector>

#include "desk/core/messages/message_store.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class NoticeWindows;

// The height of a notice's item in the message centre: 312-pixel lines of
// 16 pixels in a 20-pixel frame, from the estimated width of its text.
int NoticeItemHeight(const std::wstring& text);

// The message centre: the signed-in member's notices as a time line, newest
// on top, with a button that clears them. One for the whole run
// (NoticeWindows' m_MessageCentre), created hidden at start-up and refilled
// by every new notice; it deletes itself when its window is gone; its close button and the
// desktop's close hide it; any other close request while the program runs leaves it open and
// centred.
class CShowAllMessage : public SkinWindow {
public:
    // The time line drawn below the last item while the items are shorter.
    static constexpr int kTimeLineHeight = 232;

    // `owner` (borrowed, may be null) keys the notices by its member, clears
    // them for "ClearAllData" and is told when the window goes.
    explicit CShowAllMessage(NoticeWindows* owner = nullptr);
    void SetOwner(NoticeWindows* owner) { m_Owner = owner; }

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // Sets the closing mark and closes the window with the code.
    virtual void CloseForExit(DuiLib::UINT code);

    // Rebuilds the list from the store file (path in UTF-8): the member's
    // notices newest on top, or the empty state. A file that cannot be read
    // leaves the list as it is; the file is never written.
    void Fill(const std::string& path);
    // Rebuilds the list from notices, oldest first.
    void ShowNotices(const std::vector<StoredNotice>& notices);
    // Adds one notice's item at the top: the date, the time line with its
    // dot, the bubble's pointer and the notice edit (which the item owns).
    void AddMessageItem(const std::wstring& date, const std::wstring& text,
                        DuiLib::CContainerUI* list, DuiLib::CRichEditUI* edit);
    // Empties the list and shows the empty state.
    void ClearList();

    DuiLib::CContainerUI* GetList() const { return m_pList; }
    int GetListHeight() const { return m_nListHeight; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    void ShowListState(bool listing);

    NoticeWindows* m_Owner = nullptr;
    DuiLib::CContainerUI* m_pList = nullptr;
    DuiLib::CControlUI* m_pEmpty = nullptr;
    DuiLib::CControlUI* m_pClear = nullptr;
    int m_nListHeight = 0;
    bool m_bClosing = false;
};
