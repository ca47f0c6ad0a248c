/*
 * DocumentChoice keeps two candidate paths and a flag, all under one mutex, and the flag records
 * which setter was called last. Current returns the chosen path, and DialogPath always returns the
 * dialog's own path.
 */
#include "reader/document_choice.h"

namespace mirel::reader {

void DocumentChoice::SetCommandLinePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_CommandLinePath = path;
    m_bCommandLineDocument = true;
}

void DocumentChoice::SetDialogPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_DialogPath = path;
    m_bCommandLineDocument = false;
}

std::wstring DocumentChoice::DialogPath() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_DialogPath;
}

std::wstring DocumentChoice::Current() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    // The latest setter decides the result: after SetDialogPath, the command-line path is never
    // returned again.
    return m_bCommandLineDocument ? m_CommandLinePath : m_DialogPath;
}

}  // namespace mirel::reader
