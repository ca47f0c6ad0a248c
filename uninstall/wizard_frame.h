#pragma once

// The uninstall wizard (skin "UninstallPackages.xml"): the confirmation page
// with its cancel and uninstall buttons, the progress page fed by the
// worker's flags every 10 ms, and the finish page, which tells of a removal
// that stopped as a failure with what stayed, never as a success. Once the
// uninstall has started, the wizard can be left only through its finish
// page. A wizard with nothing to do (no pages, or the removal has ended)
// closes on any close request.

#include <memory>
#include <string>

#include "platform/duilib/ui_lib.h"

namespace mirel::uninstall {

class UninstallRun;

// Runs the last removal steps on the wizard's thread and marks the
// uninstall done.
inline constexpr DuiLib::UINT WM_MRDK_UNINSTALL_FINISH = 9217;
inline constexpr DuiLib::UINT_PTR kProgressTimerId = 16;
// The progress bar's values: full, the wait for the program folder, the
// wait for the last steps.
inline constexpr int kProgressFull = 29999;
inline constexpr int kProgressFolderWait = 28500;
inline constexpr int kProgressLastWait = 29900;
// The finish page's title when the removal stopped; its text then says why
// and what stayed.
inline constexpr wchar_t kFailedTitle[] = L"MirelDesk未能卸载。";

// The wizard of one run: the run's plan names the product folder whose
// programs it ends; the worker it starts gets a share of the run.
class MainFrame : public DuiLib::WindowImplBase {
public:
    explicit MainFrame(std::shared_ptr<UninstallRun> run);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // The uninstall button: asks to close running programs, moves to the
    // progress page and starts the worker with the progress timer.
    void StartUninstall();
    void OnProgressTimer(DuiLib::UINT_PTR id);

    bool AllowsClose() const { return m_nAllowClose != 0; }
    // Whether the skin gave the wizard its pages and buttons: without them
    // there is nothing it could do.
    bool HasPages();

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    // Ends the product's programs, opens the service's web site and closes.
    void Finish();
    // The finish page tells of a removal that stopped instead of a success.
    void ShowFailure();
    void SelectNextPage();
    bool IsControlVisible(const wchar_t* name);
    bool HasNothingToDo();

    const std::shared_ptr<UninstallRun> m_Run;
    int m_nAllowClose = 0;
    DuiLib::CProgressUI* m_pProgress = nullptr;
};

// Ends every running process of each product program, in the list's order.
void KillProductPrograms(const std::string& productFolder);

}  // namespace mirel::uninstall
