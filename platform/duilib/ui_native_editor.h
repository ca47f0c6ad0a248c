#pragma once

// The native GTK editor that lies over an edit or a rich edit while it has
// the focus on a display, so input methods, the clipboard and selection work
// as on any desktop: put into the window's native container over the
// control's text, moved with it, styled like it, and gone (its signals
// first) when editing ends, when the control goes, or, once the window lost
// the keyboard to another one, after the focus-out signal is over.

#include <glib-object.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/duilib/ui_manager.h"
#include "platform/glib/gobject_ptr.h"

typedef struct _GtkWidget GtkWidget;

namespace DuiLib {

class CNativeEditor {
public:
    // focus_lost runs on idle after the window lost the keyboard to another
    // window; the control ends editing there (which may delete this). Each
    // key pressed in the editor (but Enter) goes to the window's message
    // filters first, as on Windows; key(vk, alt) then says whether the
    // control uses up a key they left.
    CNativeEditor(std::function<void()> focus_lost, std::function<bool(UINT vk, bool alt)> key);
    ~CNativeEditor();
    CNativeEditor(const CNativeEditor&) = delete;
    CNativeEditor& operator=(const CNativeEditor&) = delete;

    // Whether an editor can lie over a control of the manager's window now:
    // a display and a window with a native container.
    static bool Possible(CPaintManagerUI* manager);

    // Takes the new widget (its floating reference), gives it the font and
    // text colour of the control (css adds rules of the widget's own), puts
    // it over rc of the manager's window and gives it the keyboard.
    void Start(CPaintManagerUI* manager, GtkWidget* widget, int font, DWORD text_color,
               const std::string& css, const RECT& rc);
    // A handler of the widget or of an object of it (a text buffer); it is
    // disconnected before the widget goes.
    void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data);
    GtkWidget* Widget() const { return m_widget.get(); }
    void Move(const RECT& rc);

private:
    static int OnFocusOut(GtkWidget* widget, void* event, void* self);
    static int OnIdle(void* self);
    static int OnKeyPress(GtkWidget* widget, void* event, void* self);

    struct Connection {
        glib::GObjectPtr<GObject> instance;
        gulong id;
    };
    std::function<void()> m_focusLost;
    std::function<bool(UINT vk, bool alt)> m_key;
    HWND m_hWnd = nullptr;
    glib::GObjectPtr<GtkWidget> m_widget;
    std::vector<Connection> m_connections;
    unsigned m_idle = 0;
};

// A control that edits through a native editor while it has the focus
// (CEditUI over a label, CRichEditUI over a container): the editor goes when
// the control is hidden, whichever way.
template <class Base>
class CNativelyEdited : public Base {
public:
    void SetVisible(bool bVisible = true) override {
        Base::SetVisible(bVisible);
        if (!this->IsVisible())
            EndNativeEdit();
    }
    void SetInternVisible(bool bVisible = true) override {
        Base::SetInternVisible(bVisible);
        if (!this->IsVisible())
            EndNativeEdit();
    }

protected:
    // A native editor comes with the focus (when the control can have one)
    // and goes with it; true for those two events.
    bool EditWithFocus(const TEventUI& event) {
        if (event.Type != UIEVENT_SETFOCUS && event.Type != UIEVENT_KILLFOCUS)
            return false;
        this->m_bFocused = event.Type == UIEVENT_SETFOCUS;
        if (this->m_bFocused)
            StartNativeEdit();
        else
            EndNativeEdit();
        this->Invalidate();
        return true;
    }
    virtual void StartNativeEdit() = 0;
    // The editor goes; what was typed stays with the control.
    virtual void EndNativeEdit() = 0;
    GtkWidget* NativeWidget() const { return m_editor ? m_editor->Widget() : nullptr; }

    std::unique_ptr<CNativeEditor> m_editor;  // while editing on a display
};

}  // namespace DuiLib
