/*
 * Keeps the bookkeeping of the section browsers in flag arrays, in a multimap of browsers by kind
 * and in sets of identifiers. The flag setters ignore kinds outside their arrays, so callers need
 * no range checks. The program's own pop-up is filed in two steps: SetPendingKind or
 * NextPaymentKind names the kind, then FilePending files the new browser under it, marks it as
 * still making and resets the pending kind. NoteMade, NoteClosing and Forget then move its
 * identifier through the sets that IsSettling reads.
 */
#include "desk/browser/section_state.h"

#include <algorithm>
#include <iterator>

SectionState::SectionState() {
    // The home section's page is the main browser's, loaded from the start.
    m_SectionLoaded[kSectionSy] = 1;
}

int SectionState::NextPaymentKind() {
    // The counter starts one below kFirstPaymentKind, so the first call gives kFirstPaymentKind
    // and each later call the next kind up. SetLoaded drops the mark once a kind passes
    // kKindFlags.
    m_PendingPopupKind = ++m_PaymentCounter;
    SetLoaded(m_PendingPopupKind, true);
    return m_PendingPopupKind;
}

bool SectionState::IsLoaded(int kind) const {
    // Bounds are checked before indexing, so any kind out of range reads as not loaded.
    return kind >= 0 && kind < kKindFlags && m_SectionLoaded[kind] != 0;
}

void SectionState::SetLoaded(int kind, bool loaded) {
    if (kind >= 0 && kind < kKindFlags) {
        m_SectionLoaded[kind] = loaded;
    }
}

bool SectionState::IsActive(int section) const {
    return section >= 0 && section < static_cast<int>(std::size(m_SectionRedirected)) &&
           m_SectionRedirected[section] != 0;
}

void SectionState::SetActive(int section, bool active) {
    if (section >= 0 && section < static_cast<int>(std::size(m_SectionRedirected))) {
        m_SectionRedirected[section] = active;
    }
}

void SectionState::MakeOnlyActive(int section) {
    // With a section out of range, every section ends up inactive, because SetActive then does
    // nothing.
    std::fill(std::begin(m_SectionRedirected), std::end(m_SectionRedirected), 0);
    SetActive(section, true);
}

const SectionState::OwnBrowserSection* SectionState::FindOwnBrowserSection(int kind) {
    // Each row links one of the three kinds to its pending slot and to member pointers for its
    // move flag and browser identifier, so one lookup serves every getter and setter.
    static const OwnBrowserSection kOwnBrowserSections[] = {
        {kSectionMsct, 0, &SectionState::m_MsctRedirecting, &SectionState::m_MsctBrowserId},
        {kSectionGrzx, 1, &SectionState::m_GrzxRedirecting, &SectionState::m_GrzxBrowserId},
        {kSectionMxhj, 2, &SectionState::m_MxhjRedirecting, &SectionState::m_MxhjBrowserId},
    };
    for (const OwnBrowserSection& row : kOwnBrowserSections) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

bool SectionState::IsPending(int kind) const {
    const OwnBrowserSection* own = FindOwnBrowserSection(kind);
    return own && m_SectionPending[own->pending_index] != 0;
}

void SectionState::SetPending(int kind, bool pending) {
    if (const OwnBrowserSection* own = FindOwnBrowserSection(kind)) {
        m_SectionPending[own->pending_index] = pending;
    }
}

void SectionState::SetOnlyPending(int kind) {
    std::fill(std::begin(m_SectionPending), std::end(m_SectionPending), 0);
    // A kind without a row leaves all three marks cleared, because SetPending then does nothing.
    SetPending(kind, true);
}

int SectionState::Redirecting(int kind) const {
    const OwnBrowserSection* own = FindOwnBrowserSection(kind);
    // this->* reads the member that the row points at; kinds without a row read 0.
    return own ? this->*own->redirecting : 0;
}

void SectionState::SetRedirecting(int kind, int value) {
    if (const OwnBrowserSection* own = FindOwnBrowserSection(kind)) {
        this->*own->redirecting = value;
    }
}

int SectionState::OwnBrowserId(int kind) const {
    const OwnBrowserSection* own = FindOwnBrowserSection(kind);
    return own ? this->*own->browser_id : kNoBrowserId;
}

void SectionState::File(int kind, CefRefPtr<CefBrowser> browser) {
    // Browsers already filed under the same kind stay filed, and the new one joins them.
    m_PopupBrowsers.emplace(kind, browser);
    // m_SectionLoaded is indexed directly, so only section kinds are marked here.
    if (IsSectionKind(kind)) {
        m_SectionLoaded[kind] = 1;
    }
    if (const OwnBrowserSection* own = FindOwnBrowserSection(kind)) {
        // Each newly filed browser of these sections replaces the identifier recorded before it.
        this->*own->browser_id = browser->GetIdentifier();
    }
}

int SectionState::FilePending(CefRefPtr<CefBrowser> browser) {
    // The kind is read first, because resetting the pending kind below would lose it.
    const int kind = m_PendingPopupKind;
    File(kind, browser);
    // The browser stays in the making set until NoteMade, NoteClosing or Forget erases it.
    m_MakingIds.insert(browser->GetIdentifier());
    SetPendingKind(kPopupNone);
    return kind;
}

void SectionState::FilePagePopup(CefRefPtr<CefBrowser> browser) {
    m_PagePopupIds.insert(browser->GetIdentifier());
    File(kPopupNone, browser);
}

bool SectionState::Forget(CefRefPtr<CefBrowser> browser) {
    // The identifier sets are cleared even for a browser that Remove already took out of the map.
    m_PagePopupIds.erase(browser->GetIdentifier());
    m_MakingIds.erase(browser->GetIdentifier());
    m_ClosingKinds.erase(browser->GetIdentifier());
    for (auto it = m_PopupBrowsers.begin(); it != m_PopupBrowsers.end(); ++it) {
        if (it->second->IsSame(browser)) {
            // Only the first entry that is the same browser is erased, and the method returns at
            // once, so the loop never uses the erased iterator.
            m_PopupBrowsers.erase(it);
            return true;
        }
    }
    return false;
}

CefRefPtr<CefBrowser> SectionState::Remove(int kind) {
    auto it = m_PopupBrowsers.find(kind);
    if (it == m_PopupBrowsers.end()) {
        return nullptr;
    }
    CefRefPtr<CefBrowser> browser = it->second;
    // The identifier sets keep the browser, so PagePopups still counts it until Forget runs.
    m_PopupBrowsers.erase(it);
    return browser;
}

CefRefPtr<CefBrowser> SectionState::BrowserOf(int kind) const {
    auto it = m_PopupBrowsers.find(kind);
    return it == m_PopupBrowsers.end() ? nullptr : it->second;
}

void SectionState::NoteClosing(int kind, CefRefPtr<CefBrowser> browser) {
    m_MakingIds.erase(browser->GetIdentifier());
    // The browser leaves the making set and enters the closing map under its identifier, with the
    // kind it was closed under.
    m_ClosingKinds[browser->GetIdentifier()] = kind;
}

void SectionState::NoteMade(CefRefPtr<CefBrowser> browser) {
    m_MakingIds.erase(browser->GetIdentifier());
}

bool SectionState::IsSettling(int kind) const {
    // A kind is settling while any browser closed under it is still in the closing map, or while
    // the browser BrowserOf finds is still making.
    for (const auto& [id, closing_kind] : m_ClosingKinds) {
        if (closing_kind == kind) {
            return true;
        }
    }
    const CefRefPtr<CefBrowser> browser = BrowserOf(kind);
    return browser && m_MakingIds.count(browser->GetIdentifier()) != 0;
}
