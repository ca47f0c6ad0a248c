#pragma once

// The provider side of one sign-in window: the invisible browser and its
// provider pop-ups (CThirdPlatformBrowserClient), the Weibo and QQ pages
// that show a pop-up, the sign-in from a Weibo code or a QQ token, the
// linking request and the registration page. Everything runs on the UI
// thread; the provider and service requests block it for their time-outs.

#include <memory>
#include <string>

#include "desk/account/provider/link_register_page.h"
#include "desk/account/provider/provider_requests.h"
#include "desk/account/provider_sign_in.h"
#include "desk/browser/third_platform_client.h"

class ProviderPagesImpl : public ProviderPages {
public:
    ProviderPagesImpl(ProviderPageHost& host, provider::ProviderConfig config);
    ~ProviderPagesImpl() override;

    void Open(SignInProvider provider) override;
    bool HandleMessage(win::UINT message) override;
    bool OnNotify(DuiLib::TNotifyUI& msg) override;
    bool IsShown() const override;
    void HideBrowsers() override;
    void CloseBrowsers() override;

    // What tests read.
    CefRefPtr<CThirdPlatformBrowserClient> Client() const { return m_Client; }
    const provider::ProviderProfile& Profile() const { return m_Profile; }
    LinkRegisterPage& RegisterPage() { return m_Register; }

    // A linking or registration reply: the member signed in on the main
    // window and the sign-in window closed (1), or nothing done (0) for a
    // reply that is not a JSON member with a non-zero id, a "loginName" and
    // a usable "authorkey".
    int ApplyThirdPartyReply(const std::string& reply);

private:
    void CreateChildBrowser();
    void ShowAuthorizePopup(SignInProvider provider);
    void BeginSignIn(SignInProvider which);
    void ShowFailure(SignInProvider provider, const wchar_t* where);
    void ThirdPartySignIn();
    bool Visible(DuiLib::CControlUI* page) const { return page && page->IsVisible(); }

    ProviderPageHost& m_Host;
    const provider::ProviderConfig m_Config;
    CefRefPtr<CThirdPlatformBrowserClient> m_Client;
    bool m_BrowserCreated = false;
    provider::ProviderProfile m_Profile;
    LinkRegisterPage m_Register;
    DuiLib::CControlUI* m_pSinaPage = nullptr;
    DuiLib::CControlUI* m_pQqPage = nullptr;
    DuiLib::CControlUI* m_pSinaArea = nullptr;
    DuiLib::CControlUI* m_pQqArea = nullptr;
};

// The installed provider sign-in: reads the settings and attaches to each
// sign-in window.
class ProviderSignInInstaller : public ProviderSignIn {
public:
    std::unique_ptr<ProviderPages> Attach(ProviderPageHost& host) override;
};
