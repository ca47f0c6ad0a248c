/*
 * Edits the run's UserSettings in a DuiLib window that keeps two copies of the values: m_Values
 * follows the controls, while m_Stored and m_StoredFolder hold what the file last took, so
 * WriteSettings can save only the keys that differ. The constructor reads both copies, InitWindow
 * pushes them into the controls and the main window, and the option handlers change m_Values; the
 * autorun choice is saved at once together with the desktop-session entry. "ensure" writes and
 * hides the window, and OnDestroy writes whatever is left. Two timers flag a path field left
 * empty. The object deletes itself in OnFinalMessage, and its destructor tells the owner first.
 */
#include "desk/settings/settings_wnd.h"

#include "common/logger/logger.h"
#include "common/settings/autorun.h"
#include "common/settings/settings_file.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/download_folder.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/settings/main_settings_window.h"
#include "desk/settings/open_folder.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// Shown in red in the path field once the field has stayed empty for kEmptyPathDelayMs
// (OnPathTimer).
constexpr wchar_t kInvalidPath[] = L"无效的路径";
// Name of the option group that forms the section menu; SelectSection marks the one option in it
// that matches the page's scroll position.
constexpr wchar_t kSectionGroup[] = L"2";
// Only the first window of this class gets the check request; with none open, "checkupdate" does
// nothing.
constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";
// The links of the page: underlined (font 0) under the mouse, plain (font 1)
// otherwise.
const wchar_t* const kLinks[] = {L"OpenFolder", L"restoredefualtsetting", L"restoreDefaultfolder",
                                 L"checkupdate"};
// A popup with a caption and a system menu but no sizing frame or maximise box; MessageHandler
// also swallows a double click on the caption.
constexpr DWORD kSettingsStyle =
    win::WS_POPUP | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::WS_CAPTION | win::WS_SYSMENU;

// These three helpers let every caller pass a null main window: reading gives an empty folder and
// writing does nothing.
std::wstring PageDownloadFolder(const SettingsMainWindow* main) {
    return main ? main->GetPageDownloadFolder() : std::wstring();
}

void SetPageDownloadFolder(SettingsMainWindow* main, const std::wstring& folder) {
    if (main) {
        main->SetPageDownloadFolder(folder);
    }
}

void SetMainWindowCloseChoice(SettingsMainWindow* main, unsigned char choice) {
    if (main) {
        main->SetCloseChoice(choice);
    }
}

// Cuts the text to its first 259 characters, so a 300-character folder is shown and kept as its
// first 259; shorter text is returned whole.
std::wstring Limited(std::wstring text) {
    if (text.size() > 259) {
        text.resize(259);
    }
    return text;
}

}  // namespace

// Reads the values once and copies them as the stored baseline before any control exists. A
// first-run count of 1 shows the run's saved folder. Any other count shows the default folder and
// stores the count plus one, so a count of 0 becomes 1 and the next object made shows the saved
// folder.
SettingsOprater::SettingsOprater(UserSettings& settings, MainSettingsWindow* owner)
    : m_Settings(settings), m_Owner(owner) {
    ReadSettings(m_Settings);
    m_Stored = m_Values;
    if (m_Values.first_run == 1) {
        m_FolderText = Limited(m_Settings.GetDownloadFolder());
    } else {
        m_Settings.SetFirstRunCount(m_Values.first_run + 1);
        m_FolderText = Limited(DefaultDownloadFolder());
    }
    // Read once here; InitWindow shows it and GetClientVersion hands it out.
    m_ClientVersion = ReadVersionString();
}

// Null when there is no owner or the owner was given no main window; every caller goes through the
// null-tolerant helpers above.
SettingsMainWindow* SettingsOprater::MainWindow() const {
    return m_Owner ? m_Owner->MainWindow() : nullptr;
}

// Runs from the delete in OnFinalMessage; telling the owner first lets it clear its pointer before
// the memory goes.
SettingsOprater::~SettingsOprater() {
    if (m_Owner) {
        m_Owner->WindowGone(this);
    }
}

LPCTSTR SettingsOprater::GetWindowClassName() const {
    return L"MRDKsettingsWnd";
}

CDuiString SettingsOprater::GetSkinFile() {
    return L"Settings.xml";
}

void SettingsOprater::OnFinalMessage(HWND hWnd) {
    m_Values.autorun = -1;
    m_Values.close_type = -1;
    m_Values.update_hint = -1;
    WindowImplBase::OnFinalMessage(hWnd);
    // The object owns itself from creation. After this line nothing may touch a member, and the
    // destructor has already told the owner.
    delete this;
}

HWND SettingsOprater::CreateSettingsWindow(HWND owner) {
    // Created hidden: the tray menu shows it when the user asks for it.
    HWND hwnd = Create(owner, L"设置中心", kSettingsStyle, 0, 0, 0, 653, 455);
    // Create returns null on failure; the window is then not centred, and the caller reports
    // false.
    if (hwnd) {
        CenterWindow();
    }
    return hwnd;
}

void SettingsOprater::ShowCentered() {
    // Nothing happens once the window is gone.
    if (!win::IsWindow(m_hWnd)) {
        return;
    }
    HWND owner = win::GetWindowOwner(m_hWnd);
    // A minimised or hidden owner gives no useful place to centre on, so the window is centred on
    // the work area instead: in a 1920 x 1040 work area at the origin, a 653 x 455 window goes to
    // (633, 292).
    if (owner && (win::IsIconic(owner) || !win::IsWindowVisible(owner))) {
        RECT area{0, 0, 0, 0};
        RECT rc{0, 0, 0, 0};
        win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &area, 0);
        win::GetWindowRect(m_hWnd, &rc);
        const int width = rc.right - rc.left;
        const int height = rc.bottom - rc.top;
        win::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - width) / 2,
                          (area.top + area.bottom - height) / 2, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    } else {
        CenterWindow();
    }
    // Shows the window and gives it focus.
    ShowWindow(true, true);
}

void SettingsOprater::InitWindow() {
    // Runs once the skin's controls exist; a pointer stays null when the skin lacks that control,
    // and the path and version pointers are checked at each use.
    m_pVersion = m_PaintManager.FindControl(L"version");
    if (m_pVersion) {
        // Drops the version string's first character, so "V1.0" shows as "1.0"; an empty version
        // shows nothing.
        m_pVersion->SetText(m_ClientVersion.empty() ? L"" : m_ClientVersion.substr(1).c_str());
    }
    m_pCloseBtn = m_PaintManager.FindControl(L"closebtn");
    m_pMinBtn = m_PaintManager.FindControl(L"minbtn");
    m_pPath = m_PaintManager.FindControl(L"downloadpath");
    ApplySettingsToControls();
    // The folder shown now becomes the folder baseline: a later WriteSettings with all false saves
    // the folder key only when the field differs from it then.
    m_StoredFolder = m_FolderText;
}

// Autorun is kept as 1 or 0; the other three values are copied as they come.
void SettingsOprater::ReadSettings(const UserSettings& from) {
    m_Values.autorun = from.AutoRun() ? 1 : 0;
    m_Values.close_type = from.CloseButtonType();
    m_Values.update_hint = from.UpdateHint();
    m_Values.first_run = from.FirstRunCount();
}

bool SettingsOprater::WriteSettings(bool all) {
    const std::wstring folder = m_pPath ? m_pPath->GetText().GetData() : std::wstring();
    unsigned keys = UserSettings::kAllKeys;
    if (!all) {
        // With all false, each key goes in only when its value differs from the baseline. If
        // close_type changed from 1 to 0 and everything else is as stored, keys is kCloseKey
        // alone.
        keys = (m_Values.autorun != m_Stored.autorun ? UserSettings::kAutoRunKey : 0u) |
               (folder != m_StoredFolder ? UserSettings::kFolderKey : 0u) |
               (m_Values.close_type != m_Stored.close_type ? UserSettings::kCloseKey : 0u) |
               (m_Values.update_hint != m_Stored.update_hint ? UserSettings::kUpdateHintKey : 0u);
    }
    // A failed save leaves both baselines alone, so a retry writes the same keys again; callers
    // read the error with GetLastError right after.
    if (!m_Settings.Save(m_Values, folder, keys)) {
        return false;
    }
    m_Stored = m_Values;
    // The folder baseline moves only for a savable folder, so an unsavable one still counts as
    // changed at the next save.
    if (IsSavableDownloadFolder(folder)) {
        m_StoredFolder = folder;
    }
    return true;
}

void SettingsOprater::ShowSaveFailure(const wchar_t* what, win::DWORD error) {
    // Every message names what failed. Two of the three also name the settings file, while a
    // rejected folder replaces the text with one that names the folder instead.
    std::wstring text = std::wstring(what) + L"设置文件“" + m_Settings.Path() + L"”";
    if (error == win::ERROR_INVALID_PARAMETER) {
        // The folder is the one value of the user's own text.
        text = std::wstring(what) + L"下载路径“" +
               (m_pPath ? std::wstring(m_pPath->GetText().GetData()) : std::wstring()) +
               L"”中有设置文件无法原样保存的字符（如换行），设置没有改变。请选择其他文件夹。";
    } else if (error == win::ERROR_FILE_TOO_LARGE) {
        // The size limit in the message comes from kMaxSettingsFileBytes, so the text follows that
        // constant.
        text += L"写入这些设置后将超过 " + std::to_wstring(kMaxSettingsFileBytes) +
                L" 字节的上限，无法写入，其中的设置没有改变。请删去其中多余的内容（或将它删除），"
                L"然后重试。";
    } else {
        text += L"无法写入，其中的设置没有改变。请确认该文件可以修改（或将它删除），然后重试。";
    }
    win::MessageBoxW(m_hWnd, text.c_str(), L"提示", win::MB_OK | win::MB_ICONWARNING);
}

void SettingsOprater::OpenDownloadFolder() {
    // The folder opened is the main window's page-download folder, which the chooser, the restore
    // link and the controls set, not the field's text as typed.
    const std::wstring folder = PageDownloadFolder(MainWindow());
    // Without a file manager the opener fails later, on its own thread: the
    // user is told here, on the UI thread, while this window still stands.
    const HWND window = m_hWnd;
    // Holds the handle and a copy of the folder, never this: the opener's thread may report after
    // the window and this object are gone.
    auto told = [window, folder](const mirel::OpenEnd& end) {
        if (end.opened) {
            return;
        }
        const std::wstring why = end.failure == mirel::OpenFailure::kNoFileManager
                                     ? L"”无法打开：系统中没有可以打开文件夹的程序（文件管理器）。"
                                     : L"”无法打开：文件管理器没能打开它，请检查目录是否存在。";
        // The box is posted to the UI thread and shown only if the window still exists by then,
        // owned by that window.
        win::PostTask([window, text = L"文件夹“" + folder + why] {
            if (win::IsWindow(window)) {
                win::MessageBoxW(window, text.c_str(), L"提示", win::MB_OK | win::MB_ICONWARNING);
            }
        });
    };
    // False comes at once for a folder that fails the check or when there is no opener; a failure
    // inside the file manager arrives later through told.
    if (!OpenFolderInFileManager(folder, told)) {
        win::MessageBoxW(m_hWnd, L"文件夹打开失败，请检查目录是否存在！", L"提示",
                         win::MB_OK | win::MB_ICONWARNING);
    }
}

void SettingsOprater::SelectOption(const wchar_t* name, bool selected) {
    // A missing control, or one that is not an option, is passed over. Selecting without a report
    // keeps ApplySettingsToControls and ChooseAutoRun's rollback from re-entering OnSelectChanged.
    if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(name))) {
        // The window sets its own state here; the options report nothing.
        option->Selected(selected, false);
    }
}

void SettingsOprater::ApplySettingsToControls() {
    // Pushes m_Values and m_FolderText into the controls and tells the main window the folder and
    // close choice; nothing is saved here.
    SelectOption(m_Values.autorun != 0 ? L"checkautorun" : L"checknoautorun", true);
    SetPathText(m_FolderText);
    SetPageDownloadFolder(MainWindow(), m_FolderText);
    // The two numbers run opposite ways: close_type 1 selects "showhide" and gives the main window
    // choice 0 (hide to the tray), while close_type 0 gives choice 1 (exit).
    if (m_Values.close_type != 0) {
        SelectOption(L"showhide", true);
        SetMainWindowCloseChoice(MainWindow(), 0);
    } else {
        SelectOption(L"exitProgram", true);
        SetMainWindowCloseChoice(MainWindow(), 1);
    }
    // Unlike the two pairs, this single option is set both ways: selected for any nonzero hint,
    // cleared for zero.
    SelectOption(L"autoupdate", m_Values.update_hint != 0);
}

void SettingsOprater::SetPathText(const std::wstring& text) {
    if (m_pPath) {
        m_pPath->SetText(text.c_str());
    }
}

void SettingsOprater::CheckDownloadPathLater() {
    // An empty field starts the empty-path timer, and a SetTimer on the same id restarts its
    // count; any text kills it, so typing within the delay cancels the warning.
    if (m_pPath && m_pPath->GetText().empty()) {
        win::SetTimer(m_hWnd, kEmptyPathTimer, kEmptyPathDelayMs, nullptr);
    } else {
        win::KillTimer(m_hWnd, kEmptyPathTimer);
    }
}

// Each timer fires once and kills itself. The empty-path timer paints the field red, takes focus
// off it, shows kInvalidPath and starts the restore timer. The restore timer paints the field grey
// and shows the run's download folder, not the text that was there before.
void SettingsOprater::OnPathTimer(UINT_PTR id) {
    // Without a path control there is nothing to flag, so the timer is stopped and does not fire
    // again.
    if (!m_pPath) {
        win::KillTimer(m_hWnd, id);
        return;
    }
    if (id == kEmptyPathTimer) {
        m_pPath->ApplyAttributeList(L"textcolor=\"#FFFF0000\"");
        win::SetFocus(m_hWnd);
        m_pPath->SetText(kInvalidPath);
        win::SetTimer(m_hWnd, kRestorePathTimer, kRestorePathDelayMs, nullptr);
        win::KillTimer(m_hWnd, kEmptyPathTimer);
    } else {
        m_pPath->ApplyAttributeList(L"textcolor=\"#FF888888\"");
        m_pPath->SetText(m_Settings.GetDownloadFolder().c_str());
        win::SetFocus(m_hWnd);
        win::KillTimer(m_hWnd, kRestorePathTimer);
    }
}

void SettingsOprater::Notify(TNotifyUI& msg) {
    // A notification without a sender gives an empty name, which matches no handler here.
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Order matters: handled clicks and option changes stop here. Anything else, including clicks
    // that OnClickNamed declines, reaches the base class, which passes clicks on to OnClick.
    if (msg.sType == DUI_MSGTYPE_CLICK && OnClickNamed(name)) {
        return;
    }
    if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && OnSelectChanged(msg)) {
        return;
    }
    // Every edit of the path field re-checks it for emptiness.
    if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == L"downloadpath") {
        CheckDownloadPathLater();
    }
    WindowImplBase::Notify(msg);
}

// The clicks this window handles itself; false for those the kit's click
// handling (OnClick) takes.
bool SettingsOprater::OnClickNamed(const CDuiString& name) {
    // The four menu items map by position to sections 0 to 3: "downloads" scrolls to section 1,
    // the second entry of kSectionOffsets.
    for (int i = 0; i < 4; ++i) {
        static const wchar_t* const kMenu[] = {L"settings", L"downloads", L"close", L"update"};
        if (name == kMenu[i]) {
            ScrollToSection(i);
            return true;
        }
    }
    if (name == L"closebtn") {
        // The close button only hides the window: the window and its unconfirmed values stay until
        // "ensure" or the window's destruction.
        ShowWindow(false, true);
    } else if (name == L"OpenFolder") {
        OpenDownloadFolder();
    } else if (name == L"SelectFolder") {
        SelectFolder();
    } else if (name == L"restoreDefaultfolder") {
        // Puts back m_FolderText, the folder chosen when the object was made, in the field and in
        // the main window; nothing is saved until "ensure".
        SetPathText(m_FolderText);
        SetPageDownloadFolder(MainWindow(), m_FolderText);
    } else if (name == L"restoredefualtsetting") {
        RestoreDefaults();
    } else if (name == L"ensure") {
        Ensure();
    } else if (name == L"checkupdate") {
        // With no updater window open, the click does nothing.
        if (HWND updater = win::FindWindowW(kUpdaterWindowClass, nullptr)) {
            win::PostMessageW(updater, WM_MRDK_UPDATER_CHECK, 0, 0);
        }
    } else {
        // Unknown names go back to Notify, which hands them to the base class.
        return false;
    }
    return true;
}

void SettingsOprater::ScrollToSection(int section) {
    // A missing page, or one that is not a container, leaves the scroll position as it is.
    if (auto* page = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(L"switch"))) {
        page->SetScrollPos(SIZE{0, kSectionOffsets[section]});
    }
}

void SettingsOprater::SelectFolder() {
    win::BROWSEINFOW info;
    info.hwndOwner = m_hWnd;
    info.lpszTitle = L"选择存储路径";
    info.ulFlags = win::BIF_RETURNONLYFSDIRS | win::BIF_EDITBOX | win::BIF_NEWDIALOGSTYLE |
                   win::BIF_BROWSEFORCOMPUTER;
    // The chooser starts from the folder the window shows.
    const std::wstring current = m_pPath ? m_pPath->GetText().GetData() : std::wstring();
    info.lpszInitialFolder = current.c_str();
    win::ItemIdList item = win::SHBrowseForFolderW(&info);
    wchar_t path[win::MAX_PATH] = {};
    // A cancelled chooser, a choice with no file-system path, or a missing path field leaves
    // everything unchanged.
    if (!item || !win::SHGetPathFromIDListW(item.get(), path) || !m_pPath) {
        return;
    }
    // A chosen folder takes effect at once in three places: the field, the main window's next page
    // download and the run's download folder.
    SetPathText(path);
    SetPageDownloadFolder(MainWindow(), path);
    m_Settings.SetDownloadFolder(path);
    // The field now holds a path, so this stops any pending empty-path timer.
    CheckDownloadPathLater();
}

void SettingsOprater::RestoreDefaults() {
    // The values shown are kept so that a failed save can put them back.
    const SettingsValues shown = m_Values;
    // The defaults come from the program's configdefault.ini, read through a temporary
    // UserSettings.
    ReadSettings(UserSettings(ProgramConfigFile(L"configdefault.ini")));
    // A restore always starts the program with the desktop session, and the
    // file's mark tells what the entry does.
    m_Values.autorun = 1;
    // As the failure says, neither the window nor the run's choices change
    // when the entry or the file could not take the defaults.
    if (!SaveWithAutoRunEntry(true, L"未能恢复默认设置：",
                              [this] { return WriteSettings(true); })) {
        m_Values = shown;
        return;
    }
    // Only after both writes succeed do the controls and the main window take the defaults. The
    // folder written to the file is the text the field showed at that moment, while the field
    // itself is reset to m_FolderText.
    ApplySettingsToControls();
    win::MessageBoxW(m_hWnd, L"已成功恢复为默认设置", L"提示", win::MB_OK);
}

bool SettingsOprater::SaveWithAutoRunEntry(bool on, const wchar_t* what,
                                           const std::function<bool()>& save) {
    // The copy of the entry is taken before anything changes, so PutBack can restore it if the
    // file write fails.
    const AutoRunEntryCopy entry;
    // When no copy could be held or the entry could not be set, nothing was written and the caller
    // gets false.
    if (!entry.IsHeld() || !SetAutoRun(on)) {
        const std::wstring text = std::wstring(what) + L"开机自动启动项“" + AutoRunEntryPath() +
                                  L"”无法写入，设置没有改变。请确认该文件可以修改（或将它删除），"
                                  L"然后重试。";
        win::MessageBoxW(m_hWnd, text.c_str(), L"提示", win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    if (!save()) {
        // The error is read before PutBack, whose own calls may replace the thread's last error.
        const win::DWORD error = win::GetLastError();
        entry.PutBack();
        ShowSaveFailure(what, error);
        return false;
    }
    return true;
}

void SettingsOprater::ChooseAutoRun(bool on) {
    // The entry takes effect at once, and the file's mark goes with it, so
    // that the window, the file and the entry tell one state however the
    // window is left; the file's other values still wait for "ensure".
    SettingsValues chosen = m_Stored;
    // Starts from the stored values, not the shown ones, and writes the autorun key alone with an
    // empty folder, so unconfirmed choices stay out of the file.
    chosen.autorun = on ? 1 : 0;
    const bool saved = SaveWithAutoRunEntry(on, L"设置未能保存：", [&] {
        return m_Settings.Save(chosen, std::wstring(), UserSettings::kAutoRunKey);
    });
    if (!saved) {
        // On failure the option matching the previous m_Values.autorun is selected again without a
        // report, so the pair shows the state that still holds.
        SelectOption(m_Values.autorun != 0 ? L"checkautorun" : L"checknoautorun", true);
        return;
    }
    // Both copies move, so the next WriteSettings does not count autorun as changed.
    m_Values.autorun = chosen.autorun;
    m_Stored.autorun = chosen.autorun;
}

void SettingsOprater::Ensure() {
    // The check uses the field's text, the folder the user sees.
    const std::wstring folder = m_pPath ? m_pPath->GetText().GetData() : std::wstring();
    if (!IsSavableDownloadFolder(folder)) {
        // Nothing is saved over the folder downloads go to; the user picks
        // another one first.
        LogWarn(GetLogger(L"MirelDesk"), L"the download folder \"%ls\" is no folder, not saved",
                folder.c_str());
        win::MessageBoxW(m_hWnd, L"下载路径不正确，请重新选择下载路径！", L"提示",
                         win::MB_OK | win::MB_ICONWARNING);
        return;
    }
    // The run's download folder changes before the file is written, and it stays changed even if
    // the write below fails.
    m_Settings.SetDownloadFolder(folder);
    if (!WriteSettings()) {
        // The window stays, so the user can try again once the file is mended.
        ShowSaveFailure(L"设置未能保存：", win::GetLastError());
        return;
    }
    // Only a successful write hides the window.
    ShowWindow(false, true);
}

bool SettingsOprater::OnSelectChanged(TNotifyUI& msg) {
    // A sender that is not an option goes back to Notify and on to the base class.
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    if (!option) {
        return false;
    }
    const CDuiString name = option->GetName();
    const bool selected = option->IsSelected();
    if (name == L"checkautorun" || name == L"checknoautorun") {
        // Of the pair, the option that became selected decides.
        if (selected) {
            ChooseAutoRun(name == L"checkautorun");
        }
    } else if (name == L"showhide" || name == L"exitProgram") {
        if (selected) {
            // The main window follows at once; the file waits for "ensure".
            const bool hide = name == L"showhide";
            m_Values.close_type = hide ? 1 : 0;
            SetMainWindowCloseChoice(MainWindow(), hide ? 0 : 1);
        }
    } else if (name == L"autoupdate") {
        // The hint follows the option both ways.
        m_Values.update_hint = selected ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

void SettingsOprater::OnClick(TNotifyUI& msg) {
    // The close button is handled in OnClickNamed; only the minimise button acts here, as a system
    // minimise command.
    if (msg.pSender && msg.pSender->GetName() == L"minbtn") {
        SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    }
}

LRESULT SettingsOprater::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // Both path timers stop first, so neither fires on a window that is being destroyed.
    win::KillTimer(m_hWnd, kEmptyPathTimer);
    win::KillTimer(m_hWnd, kRestorePathTimer);
    m_FolderText = Limited(m_Settings.GetDownloadFolder());
    // What the user changed and did not confirm; a failure is logged by the
    // settings, the program is ending.
    WriteSettings();
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

LRESULT SettingsOprater::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;  // no hover tips
    return 0;
}

LRESULT SettingsOprater::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // A backspace character (8) is marked handled and goes no further; every other character
    // passes on.
    bHandled = wParam == 8 ? TRUE : FALSE;
    return 0;
}

LRESULT SettingsOprater::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The low four bits of a system command are the system's own, so they are masked off before
    // the comparison.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        // The desktop's close is the window's own close button: hidden,
        // never the program's end.
        bHandled = TRUE;
        ShowWindow(false, true);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT SettingsOprater::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    // The move is left unhandled so the kit still processes it; this code only changes fonts.
    bHandled = FALSE;
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    CControlUI* control = m_PaintManager.FindControl(pt);
    CLabelUI* link = nullptr;
    if (control) {
        // Only a label named in kLinks counts as a link. The last link entered is remembered, and
        // every move over anything else sets that link back to font 1.
        for (const wchar_t* name : kLinks) {
            if (control->GetName() == name) {
                link = dynamic_cast<CLabelUI*>(control);
            }
        }
    }
    if (link) {
        m_pHoveredLink = link;
        link->SetFont(0);
    } else if (m_pHoveredLink) {
        m_pHoveredLink->SetFont(1);
    }
    return 0;
}

bool SettingsOprater::IsOwnPageSection(WPARAM section) {
    auto* page = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(L"switch"));
    // The reported section counts only when it equals the section index of this window's own
    // vertical scroll position.
    return page &&
           static_cast<WPARAM>(CScrollBarUI::GetSectionIndex(page->GetScrollPos().cy)) == section;
}

void SettingsOprater::SelectSection(WPARAM section, LRESULT& result) {
    // Without the group nothing is selected, and the result stays 1.
    CStdPtrArray* group = m_PaintManager.GetOptionGroup(kSectionGroup);
    if (!group) {
        return;
    }
    for (int i = 0; i < group->GetSize(); ++i) {
        auto* option = static_cast<COptionUI*>(group->GetAt(i));
        // A null entry stops the loop and makes the result -1; options before it have already
        // changed.
        if (!option) {
            result = -1;
            return;
        }
        // Only the option at the section's index is selected, each without a report: for section 2
        // the third option is selected and the rest are cleared.
        option->Selected(static_cast<WPARAM>(i) == section, false);
    }
}

LRESULT SettingsOprater::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // 1 is the answer for a scroll report even when the report belonged to another page.
    LRESULT result = 1;
    if (uMsg == WM_MRDK_SETTINGS_SCROLL_SECTION) {
        // Every container of the program reports its scrolling here: the
        // menu follows this window's page only, not a list scrolled in
        // another window while this one waited hidden.
        if (IsOwnPageSection(wParam)) {
            SelectSection(wParam, result);
        }
        bHandled = TRUE;
        return result;
    }
    // Only the two path timers are taken here; other timers stay unhandled.
    if (uMsg == win::WM_TIMER && (wParam == kEmptyPathTimer || wParam == kRestorePathTimer)) {
        OnPathTimer(wParam);
        bHandled = TRUE;
        return 0;
    }
    // Every other message passes on to the kit.
    bHandled = FALSE;
    return result;
}

LRESULT SettingsOprater::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg == win::WM_NCLBUTTONDBLCLK) {
        bHandled = true;  // a double click on the caption does not maximise
        return 0;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}
