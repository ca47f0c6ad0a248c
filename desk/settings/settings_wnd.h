#pragma once

// The settings window ("设置中心", class "MRDKsettingsWnd"): start with the
// desktop session, the download folder, what the main window's close button
// does and the update hint, on one scrolling page with a menu on the left.
// It reads and writes the user's settings through the run's UserSettings,
// and its constructor reads the client version and hands it to the main
// window.
// Start-up makes the one instance through MainSettingsWindow (its
// m_SettingsWnd) with its window, hidden; the tray menu shows it with
// ShowCentered. Its close button and "ensure" only hide it.

#include <functional>
#include <string>

#include "common/settings/user_settings.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/last_error.h"

class MainSettingsWindow;
class SettingsMainWindow;

class SettingsOprater : public SkinWindow {
public:
    // An emptied path field shows the placeholder after the first timer and
    // the download folder again after the second.
    static constexpr DuiLib::UINT_PTR kEmptyPathTimer = 99;
    static constexpr DuiLib::UINT kEmptyPathDelayMs = 2000;
    static constexpr DuiLib::UINT_PTR kRestorePathTimer = 100;
    static constexpr DuiLib::UINT kRestorePathDelayMs = 500;
    // The scroll positions of the page's four sections.
    static constexpr int kSectionOffsets[4] = {0, 120, 290, 430};

    // `settings` (borrowed) outlives the window; `owner` (borrowed, may be
    // null) is told when the object goes.
    explicit SettingsOprater(UserSettings& settings, MainSettingsWindow* owner = nullptr);
    ~SettingsOprater() override;
    void SetOwner(MainSettingsWindow* owner) { m_Owner = owner; }

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // The window as start-up makes it: owned by the main window, 653 x 455,
    // centred, hidden until the tray menu shows it.
    DuiLib::HWND CreateSettingsWindow(DuiLib::HWND owner);
    // The tray menu's "settings": centred over the main window (on the
    // screen while that is minimised or hidden), shown and activated.
    void ShowCentered();

    // The values of a settings file (the user's or the installation's
    // defaults; the autorun mark from the autostart entry), and saving the
    // window's values with the path field's folder.
    void ReadSettings(const UserSettings& from);
    // Writes the values the user changed since they were read or last
    // written (all of them with `all`); false when one could not be written.
    bool WriteSettings(bool all = false);
    void ApplySettingsToControls();
    // An empty path field arms the placeholder timer; any other text
    // disarms it.
    void CheckDownloadPathLater();

    // The main window's download folder changed: the path field shows it.
    void ShowDownloadPath(const std::wstring& path) { SetPathText(path); }

    const SettingsValues& GetValues() const { return m_Values; }
    // The client version of config/clientversion.ini, read by the constructor.
    const std::wstring& GetClientVersion() const { return m_ClientVersion; }
    const std::wstring& GetFolderText() const { return m_FolderText; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnDestroy(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                              DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnMouseHover(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnChar(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                           DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnMouseMove(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;

private:
    bool OnClickNamed(const DuiLib::CDuiString& name);
    bool OnSelectChanged(DuiLib::TNotifyUI& msg);
    void ScrollToSection(int section);
    void SelectFolder();
    void RestoreDefaults();
    // The autostart entry set or removed and the settings file written by
    // `save`, whole or nothing: the entry first; a file that cannot take
    // `save` gets the entry put back, an entry that cannot be written
    // leaves the file alone. A failure is told (`what` failed) and answers
    // false; nothing changed then.
    bool SaveWithAutoRunEntry(bool on, const wchar_t* what, const std::function<bool()>& save);
    // An autostart option chosen: the entry and the file's mark at once.
    void ChooseAutoRun(bool on);
    void Ensure();
    void SelectOption(const wchar_t* name, bool selected);
    // The box that tells the user the settings could not be saved: `what`
    // failed, the settings file could not be written for `error` (the last
    // error of the save), and none of its settings changed.
    void ShowSaveFailure(const wchar_t* what, win::DWORD error);
    // "OpenFolder": the download folder in the file manager, or why not.
    void OpenDownloadFolder();
    void SetPathText(const std::wstring& text);
    void OnPathTimer(DuiLib::UINT_PTR id);
    // Whether a reported section is the one of this window's page position.
    bool IsOwnPageSection(DuiLib::WPARAM section);
    void SelectSection(DuiLib::WPARAM section, DuiLib::LRESULT& result);

    UserSettings& m_Settings;
    MainSettingsWindow* m_Owner = nullptr;
    // The main window the settings serve (its owner's), or null.
    SettingsMainWindow* MainWindow() const;
    SettingsValues m_Values;
    // The values and the path field's folder as the user's file holds them
    // (read at the start, or written since): what the user did not change
    // is not written.
    SettingsValues m_Stored;
    std::wstring m_StoredFolder;
    std::wstring m_ClientVersion;
    std::wstring m_FolderText;
    DuiLib::CControlUI* m_pCloseBtn = nullptr;
    DuiLib::CControlUI* m_pMinBtn = nullptr;
    DuiLib::CControlUI* m_pPath = nullptr;
    DuiLib::CControlUI* m_pVersion = nullptr;
    DuiLib::CLabelUI* m_pHoveredLink = nullptr;
};
