#pragma once

// The main window's native pages: the famous-school section and the
// code-search section, each a part of its own, behind the one NativePages
// collaborator that the window calls.

#include <string>

#include "desk/shell/collaborators.h"

// The famous-school section's page, its province chooser and its tiles.
class FamousSchoolSection {
public:
    virtual ~FamousSchoolSection() = default;
    // The section's tab was clicked (after the click guard accepted it).
    virtual void OnTab(MainWindowHost& frame) = 0;
    // Another member signed in or out.
    virtual void ReloadForUser(MainWindowHost& frame) = 0;
    virtual void OnSchoolFollowed(MainWindowHost& frame) = 0;
    // A click on a control of the page or its chooser; false when the name
    // is none of theirs.
    virtual bool OnPageClick(MainWindowHost& frame, DuiLib::TNotifyUI& click) = 0;
    // Any click of the main window went by.
    virtual void AfterClick(MainWindowHost& frame, DuiLib::TNotifyUI& click) = 0;
    // The province chooser's button lost the focus.
    virtual void OnAreaButtonLostFocus(MainWindowHost& frame) = 0;
    virtual void OnRecommendedSchool(MainWindowHost& frame, int schoolId) = 0;
    virtual void OnProvinceChosen(MainWindowHost& frame, const std::wstring& province) = 0;
    // The window shows an area: the page shows with its own.
    virtual void OnAreaShown(MainWindowHost& frame, int area) = 0;
};

// The code and book search section's page and its video results.
class CodeSearchSection {
public:
    virtual ~CodeSearchSection() = default;
    // The section's tab was clicked: the page shows (built on first use).
    virtual void ShowPage(MainWindowHost& frame) = 0;
    // Another member signed in or out.
    virtual void ReloadForUser(MainWindowHost& frame) = 0;
    // The history is the current member's.
    virtual void ReloadSearchHistory(MainWindowHost& frame) = 0;
    virtual bool OnPageClick(MainWindowHost& frame, DuiLib::TNotifyUI& click) = 0;
    // The subject chooser's option (or the default) for the video list.
    virtual void ShowVideoList(MainWindowHost& frame, int option) = 0;
    // The window shows an area: the page shows with its own; the
    // answer-detail window goes.
    virtual void OnAreaShown(MainWindowHost& frame, int area) = 0;
    virtual void OnSizeChanged(MainWindowHost& frame, const std::wstring& control) = 0;
    // The subject chooser while it is open, else null.
    virtual win::HWND SubjectChooser() const = 0;
};

// Forwards each of the window's calls to the section it belongs to; a
// section that is not given is not there.
class MainNativePages final : public NativePages {
public:
    // Both borrowed; they outlive the main window.
    MainNativePages(FamousSchoolSection* famous, CodeSearchSection* search)
        : m_Famous(famous), m_Search(search) {}

    void OnFamousSchoolTab(MainWindowHost& frame) override;
    void ShowCodeSearchPage(MainWindowHost& frame) override;
    void ReloadForUser(MainWindowHost& frame) override;
    void OnSchoolFollowed(MainWindowHost& frame) override;
    bool OnPageClick(MainWindowHost& frame, DuiLib::TNotifyUI& click) override;
    void AfterClick(MainWindowHost& frame, DuiLib::TNotifyUI& click) override;
    void OnAreaButtonLostFocus(MainWindowHost& frame) override;
    void OnRecommendedSchool(MainWindowHost& frame, int school_id) override;
    void OnProvinceChosen(MainWindowHost& frame, const std::wstring& province) override;
    void ReloadSearchHistory(MainWindowHost& frame) override;
    void ShowVideoList(MainWindowHost& frame, int option) override;
    void OnAreaShown(MainWindowHost& frame, int area) override;
    void OnSizeChanged(MainWindowHost& frame, const std::wstring& control) override;
    win::HWND SubjectChooser() const override;

private:
    FamousSchoolSection* m_Famous;
    CodeSearchSection* m_Search;
};
