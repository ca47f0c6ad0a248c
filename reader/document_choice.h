#pragma once

#include <mutex>
#include <string>

namespace mirel::reader {

// The document the page shows: the command-line path while it holds, else
// the file last chosen in the open dialog. The window changes it on the UI
// thread and the page build reads it on the IO thread, so it sits behind a
// lock of its own; the window and its browser client each hold a share,
// since the client can outlive the window by a posted task.
class DocumentChoice {
public:
    // The first command-line argument: shown until the user opens another.
    void SetCommandLinePath(const std::wstring& path);
    // A file the user chose in the open dialog: shown from now on.
    void SetDialogPath(const std::wstring& path);
    // The file last chosen in the dialog, which the dialog starts from.
    std::wstring DialogPath() const;
    // The document the page shows; empty for none.
    std::wstring Current() const;

private:
    mutable std::mutex m_Lock;
    bool m_bCommandLineDocument = false;
    std::wstring m_CommandLinePath;
    std::wstring m_DialogPath;
};

}  // namespace mirel::reader
