#include "platform/win/tray/tray.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <map>
#include <memory>
#include <utility>

#include "platform/glib/gobject_ptr.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

// GtkStatusIcon is the XEmbed system tray's client in GTK 3, deprecated in
// favour of desktop-specific ways; it is still the one way to the
// notification area of X11 desktops that GTK 3 itself offers.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace win {

namespace {

struct TrayEntry {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callback = 0;
    std::wstring tip;
    // The file the shown picture was read from.
    std::wstring picture_path;
    // Null without a display: the icon is a record only.
    glib::GObjectPtr<GtkStatusIcon> icon;
    glib::GObjectPtr<GdkPixbuf> picture;
    // While the icon waits to be named (see ShowWhenNamed): its tray window
    // (borrowed from the icon), the handler on it and the bound of the wait.
    GtkWidget* tray_window = nullptr;
    gulong answer_handler = 0;
    guint naming_source = 0;
};

using TrayKey = std::pair<HWND, UINT>;

// Touched on the user-interface thread only.
std::map<TrayKey, std::unique_ptr<TrayEntry>>& Entries() {
    static std::map<TrayKey, std::unique_ptr<TrayEntry>> entries;
    return entries;
}

void Report(const TrayEntry& entry, UINT mouse_message) {
    if (entry.callback != 0) {
        PostMessageW(entry.hwnd, entry.callback, entry.id, static_cast<LPARAM>(mouse_message));
    }
}

UINT MouseMessage(const GdkEventButton* event) {
    const bool press = event->type == GDK_BUTTON_PRESS;
    const bool release = event->type == GDK_BUTTON_RELEASE;
    switch (event->button) {
        case 1:
            return event->type == GDK_2BUTTON_PRESS
                       ? WM_LBUTTONDBLCLK
                       : (press ? WM_LBUTTONDOWN : (release ? WM_LBUTTONUP : 0));
        case 2:
            return press ? WM_MBUTTONDOWN : (release ? WM_MBUTTONUP : 0);
        case 3:
            return press ? WM_RBUTTONDOWN : (release ? WM_RBUTTONUP : 0);
        default:
            return 0;
    }
}

gboolean OnButton(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    if (UINT message = MouseMessage(event)) {
        Report(*static_cast<TrayEntry*>(data), message);
    }
    // The icon's own activate and pop-up signals have no use here.
    return TRUE;
}

// Null with ERROR_FILE_NOT_FOUND when the picture cannot be read.
glib::GObjectPtr<GdkPixbuf> LoadPicture(const std::wstring& path) {
    glib::GErrorPtr error;
    GdkPixbuf* picture =
        gdk_pixbuf_new_from_file(ToSystemPath(path).c_str(), glib::OutError(error));
    if (!picture) {
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return glib::GObjectPtr<GdkPixbuf>::Adopt(picture);
}

std::wstring TipOf(const NOTIFYICONDATAW& data) {
    std::wstring tip(data.szTip, sizeof(data.szTip) / sizeof(data.szTip[0]));
    return tip.substr(0, tip.find(L'\0'));
}

void ShowTip(TrayEntry& entry) {
    if (entry.icon) {
        const std::string text = WideToMultiByte(CodePage::Utf8, entry.tip);
        gtk_status_icon_set_tooltip_text(entry.icon.get(), text.c_str());
        gtk_status_icon_set_title(entry.icon.get(), text.c_str());
    }
}

void MakeIcon(TrayEntry& entry) {
    if (IsHeadless()) {
        return;
    }
    // Hidden until it is named (ShowWhenNamed): the name (the window's
    // class) is the tray window's class, by which the desktop sorts and
    // finds it.
    entry.icon = glib::GObjectPtr<GtkStatusIcon>::Adopt(
        GTK_STATUS_ICON(g_object_new(GTK_TYPE_STATUS_ICON, "visible", FALSE, nullptr)));
    g_signal_connect(entry.icon.get(), "button-press-event", G_CALLBACK(OnButton), &entry);
    g_signal_connect(entry.icon.get(), "button-release-event", G_CALLBACK(OnButton), &entry);
}

// The icon's own tray window (a GtkPlug), found through its X window; null
// when it has none.
GtkWidget* TrayWindowOf(GtkStatusIcon* icon) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    const guint32 xid = gtk_status_icon_get_x11_window_id(icon);
    if (!GDK_IS_X11_DISPLAY(display) || xid == 0) {
        return nullptr;
    }
    GdkWindow* window = gdk_x11_window_lookup_for_display(display, xid);
    gpointer widget = nullptr;
    if (window) {
        gdk_window_get_user_data(window, &widget);
    }
    return widget ? GTK_WIDGET(widget) : nullptr;
#else
    (void)icon;
    return nullptr;
#endif
}

void StopWaitingToName(TrayEntry& entry) {
    if (entry.answer_handler) {
        g_signal_handler_disconnect(entry.tray_window, entry.answer_handler);
        entry.answer_handler = 0;
    }
    if (entry.naming_source) {
        g_source_remove(entry.naming_source);
        entry.naming_source = 0;
    }
    entry.tray_window = nullptr;
}

void NameAndShow(TrayEntry& entry) {
    StopWaitingToName(entry);
    const std::string name = WideToMultiByte(CodePage::Utf8, GetClassNameString(entry.hwnd));
    gtk_status_icon_set_name(entry.icon.get(), name.c_str());
    gtk_status_icon_set_visible(entry.icon.get(), TRUE);
}

gboolean NameNow(gpointer data) {
    auto& entry = *static_cast<TrayEntry*>(data);
    entry.naming_source = 0;
    NameAndShow(entry);
    return G_SOURCE_REMOVE;
}

gboolean OnTrayWindowAnswered(GtkWidget*, GdkEvent*, gpointer data) {
    auto& entry = *static_cast<TrayEntry*>(data);
    g_signal_handler_disconnect(entry.tray_window, entry.answer_handler);
    entry.answer_handler = 0;
    g_source_remove(entry.naming_source);
    // Named once GTK itself has taken the answer, after this handler.
    entry.naming_source = g_idle_add(NameNow, &entry);
    return FALSE;
}

// A status icon makes its tray window as it is made, and that window asks
// for its size; naming the icon destroys the window and makes it again.
// GTK keeps counting the first window's request, unanswered, against the
// second window, which then thaws its updates once more than they were
// frozen: a GDK critical as the tray maps or resizes it, at the latest at
// the program's exit. So the icon is named (and shown) only once its first
// window has its answer, a configure event; or after a bound, for a
// window that asked nothing.
void ShowWhenNamed(TrayEntry& entry) {
    constexpr guint kLongestWaitMs = 2000;
    GtkWidget* tray_window = TrayWindowOf(entry.icon.get());
    if (!tray_window) {
        NameAndShow(entry);
        return;
    }
    entry.tray_window = tray_window;
    entry.answer_handler =
        g_signal_connect(tray_window, "configure-event", G_CALLBACK(OnTrayWindowAnswered), &entry);
    entry.naming_source = g_timeout_add(kLongestWaitMs, NameNow, &entry);
}

// Applies what the flags name; false (with the last error set) when the
// picture cannot be read, and then nothing changes.
// A change to what shows already is none: programs that refresh their
// icon on a timer read no file and redraw nothing.
bool Apply(TrayEntry& entry, const NOTIFYICONDATAW& data) {
    if ((data.uFlags & NIF_ICON) && !(entry.picture && data.icon == entry.picture_path)) {
        glib::GObjectPtr<GdkPixbuf> picture = LoadPicture(data.icon);
        if (!picture) {
            return false;
        }
        entry.picture = std::move(picture);
        entry.picture_path = data.icon;
        if (entry.icon) {
            gtk_status_icon_set_from_pixbuf(entry.icon.get(), entry.picture.get());
        }
    }
    if (data.uFlags & NIF_MESSAGE) {
        entry.callback = data.uCallbackMessage;
    }
    if ((data.uFlags & NIF_TIP) && TipOf(data) != entry.tip) {
        entry.tip = TipOf(data);
        ShowTip(entry);
    }
    return true;
}

void Drop(std::unique_ptr<TrayEntry> entry) {
    if (entry->icon) {
        StopWaitingToName(*entry);
        g_signal_handlers_disconnect_by_data(entry->icon.get(), entry.get());
        gtk_status_icon_set_visible(entry->icon.get(), FALSE);
    }
}

BOOL Add(const NOTIFYICONDATAW& data) {
    auto& entries = Entries();
    const TrayKey key{data.hWnd, data.uID};
    if (entries.count(key)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    auto entry = std::make_unique<TrayEntry>();
    entry->hwnd = data.hWnd;
    entry->id = data.uID;
    MakeIcon(*entry);
    if (!Apply(*entry, data)) {
        Drop(std::move(entry));
        return FALSE;
    }
    if (entry->icon) {
        ShowWhenNamed(*entry);
    }
    entries.emplace(key, std::move(entry));
    return TRUE;
}

BOOL Modify(const NOTIFYICONDATAW& data) {
    auto found = Entries().find(TrayKey{data.hWnd, data.uID});
    if (found == Entries().end()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    return Apply(*found->second, data) ? TRUE : FALSE;
}

BOOL Delete(const NOTIFYICONDATAW& data) {
    auto found = Entries().find(TrayKey{data.hWnd, data.uID});
    if (found == Entries().end()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    std::unique_ptr<TrayEntry> entry = std::move(found->second);
    Entries().erase(found);
    Drop(std::move(entry));
    return TRUE;
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data) {
    if (!data || (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (message != NIM_DELETE && !IsWindow(data->hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL result = FALSE;
    RunOnUiThread([&] {
        switch (message) {
            case NIM_ADD:
                result = Add(*data);
                break;
            case NIM_MODIFY:
                result = Modify(*data);
                break;
            default:
                result = Delete(*data);
                break;
        }
    });
    return result;
}

BOOL Shell_NotifyIconGetRect(HWND hwnd, UINT id, RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    BOOL result = FALSE;
    RunOnUiThread([&] {
        auto found = Entries().find(TrayKey{hwnd, id});
        if (found == Entries().end() || !found->second->icon) {
            return;
        }
        GtkStatusIcon* icon = found->second->icon.get();
        GdkRectangle area{};
        // Not yet shown (see ShowWhenNamed), its tray window may still be
        // docked as it was made.
        if (!gtk_status_icon_get_visible(icon) || !gtk_status_icon_is_embedded(icon) ||
            !gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr)) {
            return;
        }
        *rect = RECT{area.x, area.y, area.x + area.width, area.y + area.height};
        result = TRUE;
    });
    return result;
}

std::wstring GetNotifyIconTip(HWND hwnd, UINT id) {
    std::wstring tip;
    RunOnUiThread([&] {
        auto found = Entries().find(TrayKey{hwnd, id});
        if (found != Entries().end()) {
            tip = found->second->tip;
        }
    });
    return tip;
}

}  // namespace win

G_GNUC_END_IGNORE_DEPRECATIONS
