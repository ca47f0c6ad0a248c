#pragma once

// What the browser client knows of the section browsers: which kinds have
// been opened, which section the main window's openers made current, which
// section's page was asked for in its own browser, the kind under which the
// next pop-up browser is filed, and the pop-up browsers by kind. The main
// window and the client's handlers use it on the UI thread.

#include <cstddef>
#include <map>
#include <set>

#include "desk/browser/popup_bound.h"
#include "desk/browser/section_table.h"
#include "platform/cef/cef_browser.h"

class SectionState {
public:
    // Browser identifiers start at 1; this one names no browser.
    static constexpr int kNoBrowserId = 0;

    SectionState();

    // Pop-up browsers that pages open on their own, not asked for by the
    // program: no more of them live at once (every client's bound).
    static constexpr size_t kPagePopupsMax = ::kPagePopupsMax;

    // The kind under which the program's next pop-up browser is filed: set
    // just before the program opens one, back to kPopupNone once it has
    // been filed.
    int PendingKind() const { return m_PendingPopupKind; }
    void SetPendingKind(int kind) { m_PendingPopupKind = kind; }
    // The kind whose browser is current (shown over the others).
    int CurrentKind() const { return m_CurrentKind; }
    void SetCurrentKind(int kind) { m_CurrentKind = kind; }
    // A payment pop-up: the next payment kind (16 upwards) becomes the
    // pending kind and is marked loaded. The current kind stays.
    int NextPaymentKind();

    // The browser of the kind has been opened ([kSectionSy]: the main
    // browser's page is loaded). Kinds outside 0 to 99 are never loaded.
    bool IsLoaded(int kind) const;
    void SetLoaded(int kind, bool loaded);

    // The section that the main window's openers, or a page handed over to
    // its section's own browser, made current (0 to 9).
    bool IsActive(int section) const;
    void SetActive(int section, bool active);
    // That section active, every other not.
    void MakeOnlyActive(int section);

    // A page of the msct, grzx or mxhj section was sent to its own browser;
    // no other section has this mark.
    bool IsPending(int kind) const;
    void SetPending(int kind, bool pending);
    // The mark of that section only; any other kind clears all three.
    void SetOnlyPending(int kind);

    // A move of the msct, grzx or mxhj page into its own browser is under
    // way (0: none).
    int Redirecting(int kind) const;
    void SetRedirecting(int kind, int value);
    // The identifier of the msct, grzx or mxhj section's own browser.
    int OwnBrowserId(int kind) const;

    // Files a pop-up browser under the kind (several per kind, in creation
    // order): a section kind is marked loaded, and the msct, grzx and mxhj
    // sections learn their own browser.
    void File(int kind, CefRefPtr<CefBrowser> browser);
    // Files the program's own new pop-up browser under the pending kind,
    // which goes back to none; the kind it was filed under.
    int FilePending(CefRefPtr<CefBrowser> browser);
    // Files a pop-up that a page opened under kPopupNone, counted among
    // PagePopups until it is forgotten; the pending kind stays the
    // program's.
    void FilePagePopup(CefRefPtr<CefBrowser> browser);
    // How many pop-ups that pages opened on their own are alive.
    size_t PagePopups() const { return m_PagePopupIds.size(); }
    // Forgets a browser that has gone (its first entry, and its place among
    // the pages' pop-ups); false when it was not filed.
    bool Forget(CefRefPtr<CefBrowser> browser);
    // Takes the first browser of the kind out; null when there is none.
    CefRefPtr<CefBrowser> Remove(int kind);
    // The program asked the browser of the kind, taken out, to close; it
    // counts as closing until it is forgotten.
    void NoteClosing(int kind, CefRefPtr<CefBrowser> browser);
    // The browser's page has finished loading, or failed to (a load that a
    // newer one replaced does not count).
    void NoteMade(CefRefPtr<CefBrowser> browser);
    // The kind's browser is still on its way: the one the program opened
    // last has not finished its first page, or one it closed has not gone.
    bool IsSettling(int kind) const;
    // The first browser of the kind; null when there is none.
    CefRefPtr<CefBrowser> BrowserOf(int kind) const;
    // Every filed browser, in ascending kind order.
    const std::multimap<int, CefRefPtr<CefBrowser>>& Browsers() const { return m_PopupBrowsers; }

private:
    // The three sections whose pages move into their own browser: their
    // mark, their move flag and their own browser's identifier.
    struct OwnBrowserSection {
        SectionKind kind;
        int pending_index;
        int SectionState::*redirecting;
        int SectionState::*browser_id;
    };
    // The row of the kind; null for the other kinds.
    static const OwnBrowserSection* FindOwnBrowserSection(int kind);

    unsigned char m_SectionLoaded[kKindFlags] = {};
    // Which section was last asked for, by the openers or by a page's
    // navigation handed over to the section's own browser.
    unsigned char m_SectionRedirected[10] = {};
    unsigned char m_SectionPending[3] = {};
    int m_MsctRedirecting = 0;
    int m_GrzxRedirecting = 0;
    int m_MxhjRedirecting = 0;
    int m_PendingPopupKind = kPopupNone;
    int m_CurrentKind = kPopupNone;
    int m_PaymentCounter = kFirstPaymentKind - 1;
    int m_MsctBrowserId = kNoBrowserId;
    int m_GrzxBrowserId = kNoBrowserId;
    int m_MxhjBrowserId = kNoBrowserId;
    std::multimap<int, CefRefPtr<CefBrowser>> m_PopupBrowsers;
    // The identifiers of the live pop-ups that pages opened on their own,
    // filed or already taken out by Remove.
    std::set<int> m_PagePopupIds;
    // The program's own browsers whose first page is still loading.
    std::set<int> m_MakingIds;
    // The program's browsers closing, by identifier, with their kind.
    std::map<int, int> m_ClosingKinds;
};
