/*
 * Hosts a GTK widget as an editor inside a paint window, styled in the skin's font and text
 * colour. Start keeps a reference to the widget, styles it, connects focus-out and key-press
 * handlers, adds it as a native child and focuses it; Move repositions it. A key press becomes a
 * virtual key and goes to the manager's pre-filters unless it is Return, then to the key callback.
 * Focus loss is deferred to an idle callback that calls the focus-lost callback, which may delete
 * the editor. The destructor cancels that idle callback, disconnects the handlers and destroys the
 * widget.
 */
#include "platform/duilib/ui_native_editor.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/duilib/ui_text.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"

namespace DuiLib {

namespace {

// Alpha is dropped: 0xFF336699 gives "#336699".
std::string CssColor(DWORD argb) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "#%02x%02x%02x", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
                  argb & 0xFF);
    return buf;
}

// The widget in the skin font and text colour of the control under it.
void Style(GtkWidget* widget, CPaintManagerUI* pm, int font, DWORD text, const std::string& css) {
    TFontInfo* info = pm->GetFontInfo(font);
    // The skin font comes first, then the fallbacks; the extra css is appended inside the same
    // rule.
    std::string rules =
        "* { font-family: \"" + ToUtf8(info->sFontName) +
        "\", \"WenQuanYi Zen Hei\", sans-serif; font-size: " + std::to_string(info->iSize) +
        "px; font-weight: " + (info->bBold ? "bold" : "normal") + "; color: " + CssColor(text) +
        "; " + css + " }";
    auto provider = glib::GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), rules.c_str(), -1, nullptr);
    // One level above application priority, so these rules win over ones added at that priority.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

}  // namespace

CNativeEditor::CNativeEditor(std::function<void()> focus_lost,
                             std::function<bool(UINT vk, bool alt)> key)
    : m_focusLost(std::move(focus_lost)), m_key(std::move(key)) {}

CNativeEditor::~CNativeEditor() {
    // The pending idle source is removed so OnIdle never runs for a deleted editor.
    if (m_idle)
        g_source_remove(m_idle);
    // A widget the window destroyed has dropped its handlers already.
    for (const Connection& connection : m_connections) {
        if (g_signal_handler_is_connected(connection.instance.get(), connection.id))
            g_signal_handler_disconnect(connection.instance.get(), connection.id);
    }
    // The window may have destroyed the widget already; the reference held
    // keeps it an object until here.
    if (m_widget)
        gtk_widget_destroy(m_widget.get());
}

bool CNativeEditor::Possible(CPaintManagerUI* manager) {
    return manager && !win::IsHeadless() && win::GetNativeContainer(manager->GetPaintWindow());
}

void CNativeEditor::Start(CPaintManagerUI* manager, GtkWidget* widget, int font, DWORD text_color,
                          const std::string& css, const RECT& rc) {
    m_widget = glib::GObjectPtr<GtkWidget>::RefSink(widget);
    m_hWnd = manager->GetPaintWindow();
    Style(widget, manager, font, text_color, css);
    Connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    Connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
    win::AddNativeChild(m_hWnd, widget, rc);
    gtk_widget_grab_focus(widget);
}

void CNativeEditor::Connect(gpointer instance, const char* signal, GCallback callback,
                            gpointer data) {
    gulong id = g_signal_connect(instance, signal, callback, data);
    // The held reference keeps the instance an object, so the destructor's handler check runs on
    // it even after the window has destroyed the widget.
    m_connections.push_back(Connection{glib::GObjectPtr<GObject>::Ref(G_OBJECT(instance)), id});
}

void CNativeEditor::Move(const RECT& rc) {
    if (m_widget)
        win::MoveNativeChild(m_hWnd, m_widget.get(), rc);
}

int CNativeEditor::OnFocusOut(GtkWidget*, void*, void* self) {
    // Not during the signal: ending destroys the widget that sends it.
    auto* editor = static_cast<CNativeEditor*>(self);
    // One idle callback at a time, however often focus is lost.
    if (!editor->m_idle)
        editor->m_idle = g_idle_add(reinterpret_cast<GSourceFunc>(OnIdle), editor);
    // FALSE lets GTK go on with its own focus-out handling.
    return FALSE;
}

int CNativeEditor::OnKeyPress(GtkWidget*, void* event, void* self) {
    auto* editor = static_cast<CNativeEditor*>(self);
    auto* key = static_cast<GdkEventKey*>(event);
    UINT vk = win::VirtualKeyFromGdk(key->keyval);
    if (!vk)
        return FALSE;
    bool alt = (key->state & GDK_MOD1_MASK) != 0;
    LRESULT result = 0;
    // Return skips the pre-filters so it reaches the key callback; any other key the filters take,
    // such as Tab moving focus, is stopped here. Alt picks WM_SYSKEYDOWN.
    if (vk != win::VK_RETURN &&
        CPaintManagerUI::RunPreFilters(editor->m_hWnd, alt ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN,
                                       vk, 1, result)) {
        return TRUE;
    }
    // True from the callback stops GTK's own handling of the key; with no callback the widget
    // handles it.
    return editor->m_key && editor->m_key(vk, alt);
}

int CNativeEditor::OnIdle(void* self) {
    auto* editor = static_cast<CNativeEditor*>(self);
    // Cleared first so the destructor does not remove a source that is finishing; the callback is
    // copied because deleting the editor would destroy the member in mid-call.
    editor->m_idle = 0;
    std::function<void()> focus_lost = editor->m_focusLost;
    focus_lost();  // may delete the editor
    // FALSE removes the idle source after this one run.
    return FALSE;
}

}  // namespace DuiLib
