#pragma once

// Builds a control tree from a skin: an XML file (or XML text) whose root
// "Window" carries the window's attributes, fonts, pictures and default
// attribute lists, and whose first control element is the root control.

#include <memory>

#include "platform/duilib/ui_control.h"

namespace DuiLib {

class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    // A control for a tag the kit does not know, or null to skip the element.
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

// A skin named by file (relative to the resource folder), by XML text
// (starting with "<") or by a resource number (see SetResourceFile).
class STRINGorID {
public:
    STRINGorID(LPCTSTR lpString) : m_lpstr(lpString ? lpString : L"") {}  // NOLINT
    STRINGorID(UINT nID);                                                 // NOLINT
    LPCTSTR m_lpstr;

private:
    CDuiString m_storage;
};

class CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // Reads the skin and builds its controls; null when the skin cannot be
    // read or parsed or holds no control (GetLastErrorMessage tells why).
    CControlUI* Create(STRINGorID xml, LPCTSTR type = nullptr,
                       IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    // Builds again from the skin read by the last Create.
    CControlUI* Create(IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);

    const CDuiString& GetLastErrorMessage() const { return m_sError; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    CDuiString m_sError;
};

}  // namespace DuiLib
