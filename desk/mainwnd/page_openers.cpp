// The section page openers that several callers share: the question
// selection, a province's famous teachers, a school's papers, and the
// address the personal centre handed over for later navigation, with its
// page row.

#include "common/logger/logger.h"
#include "common/net/url_encode.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/main_sections.h"
#include "platform/win/utf8.h"

namespace {

// The areas of the pages that are no section's own.
constexpr int kTeacherPagesArea = 8;
constexpr int kSchoolPapersArea = 9;

// A page's address is followed only on the service itself.
bool FollowsToService(const std::wstring& url) {
    if (IsServiceAddress(url)) {
        return true;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"refused an address outside the service: %ls", url.c_str());
    return false;
}

}  // namespace

void MainSections::OpenXtSection() {
    const Section& xt = kSections[kSectionTx];
    HideAllBrowsers();
    ShowArea(xt.area);
    LayoutCurrentBrowser();
    if (m_WebClient) {
        m_WebClient->Sections().MakeOnlyActive(kSectionTx);
        m_WebClient->Sections().SetPending(kSectionMsct, true);
    }
    NavigateTab(SectionPageUrl(xt, m_Account.EducationLevel()), kSectionTx);
}

namespace {

std::wstring TeachersOfAreaUrl(const std::wstring& id, const std::wstring& name) {
    return ServiceRootW() + L"/html/msct/teacher/allTeacher.html?id=" + QueryText(id) +
           L"&areaName=" + QueryText(name);
}

}  // namespace

void MainSections::OpenAllTeachersPage(const std::wstring& id, const std::wstring& name) {
    ShowArea(kTeacherPagesArea);
    LayoutCurrentBrowser();
    if (!m_WebClient) {
        return;
    }
    const std::wstring url = TeachersOfAreaUrl(id, name);
    SectionState& sections = m_WebClient->Sections();
    const bool kept_area = !m_KeptAreaId.empty() && !m_KeptAreaName.empty() && id == m_KeptAreaId &&
                           name == m_KeptAreaName;
    if (kept_area) {
        if (CefRefPtr<CefBrowser> msct = sections.BrowserOf(kSectionMsct)) {
            // The same province again: its list is still there.
            HideAllBrowsers();
            win::ShowWindow(msct->GetHost()->GetWindowHandle(), win::SW_SHOW);
            sections.MakeOnlyActive(kSectionMsct);
            sections.SetPending(kSectionMsct, true);
            sections.SetPendingKind(kSectionMsct);
            return;
        }
    }
    // The famous-teacher section is the one asked for, so the list loads
    // in its browser as it is and is never handed over on its way.
    sections.MakeOnlyActive(kSectionMsct);
    sections.SetPending(kSectionMsct, true);
    if (!kept_area || !sections.IsLoaded(kSectionMsct)) {
        WatchPageLoad(kSectionMsct, url);
    }
    NavigateTab(url, kSectionMsct);
    m_Navigator.SetCurrentTab(kSectionMsct);
}

void MainSections::SetKeptArea(const std::wstring& id, const std::wstring& name) {
    m_KeptAreaId = id;
    m_KeptAreaName = name;
    SetTabFlag(kSections[kSectionMsct].key, true);
}

void MainSections::OpenSchoolPaperPage(int school_id) {
    const Section& mxhj = kSections[kSectionMxhj];
    ShowArea(kSchoolPapersArea);
    LayoutCurrentBrowser();
    const std::wstring url = ServiceRootW() + L"/html/mxhj/SchoolPaper.html?flag=1&schoolId=" +
                             std::to_wstring(school_id);
    if (m_WebClient) {
        SectionState& sections = m_WebClient->Sections();
        sections.MakeOnlyActive(kSectionMxhj);
        if (m_Account.IsSignedIn()) {
            sections.SetOnlyPending(kSectionMxhj);
        }
        if (m_Navigator.CurrentTab() == kSectionMxhj || !sections.IsLoaded(kSectionMxhj)) {
            WatchPageLoad(kSectionMxhj, url);
        }
    }
    NavigateTab(url, mxhj.kind);
}

bool MainSections::TakeReturnUrl(std::wstring& url) {
    if (!m_ReturnUrlSet) {
        return false;
    }
    m_ReturnUrlSet = 0;
    url = win::utf8::Decode(m_ReturnUrlText);
    return FollowsToService(url);
}

// The personal centre opens, and the address it hands over (UTF-8, whole)
// is kept for TakeReturnUrl.
void MainSections::SetReturnUrl(const std::string& url) {
    OpenGrzxPage(false);
    m_ReturnUrlText = url;
    m_ReturnUrlSet = 1;
}

void MainSections::RouteReturnUrl(MessageRoutes& routes) {
    routes.AddPageRows([this](PageMessageTable& rows) {
        rows.Add(
            "grzxReturnUrl", "|s",
            LaterWithMainWindow(*this, WM_MRDK_GRZX_RETURN_URL, [this](const PageMessage& page) {
                return [this, url = page_values::Utf8(page, 0)](MainWindowHost&) {
                    SetReturnUrl(url);
                };
            }));
    });
}
