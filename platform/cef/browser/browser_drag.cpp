// Dragging onto a browser's view: the client's drag handler sees what is
// dragged when it enters and may refuse it.

#include "platform/cef/browser/browser_impl.h"

namespace cef_browser {

namespace {

// Drag data given to the handler on entry. Only its kind is known, decided from the offered
// targets; its contents stay empty.
class DragDataImpl : public CefDragData {
public:
    DragDataImpl(bool link, bool file) : link_(link), file_(file) {}
    bool IsLink() override { return link_; }
    // Neither link nor file counts as a fragment. Since the caller passes file only when there is
    // no link, each drag reports exactly one kind.
    bool IsFragment() override { return !link_ && !file_; }
    bool IsFile() override { return file_; }
    // The dragged content itself is known only at the drop.
    CefString GetLinkURL() override { return CefString(); }
    CefString GetFragmentText() override { return CefString(); }
    CefString GetFileName() override { return CefString(); }

private:
    bool link_;
    bool file_;
    IMPLEMENT_REFCOUNTING(DragDataImpl);
};

// Translates GDK action bits to CEF operation bits one by one. For example, COPY|MOVE gives
// DRAG_OPERATION_COPY|DRAG_OPERATION_MOVE, and no actions gives DRAG_OPERATION_NONE.
unsigned MaskOf(GdkDragAction actions) {
    unsigned mask = DRAG_OPERATION_NONE;
    if (actions & GDK_ACTION_COPY) {
        mask |= DRAG_OPERATION_COPY;
    }
    if (actions & GDK_ACTION_LINK) {
        mask |= DRAG_OPERATION_LINK;
    }
    if (actions & GDK_ACTION_MOVE) {
        mask |= DRAG_OPERATION_MOVE;
    }
    if (actions & GDK_ACTION_PRIVATE) {
        mask |= DRAG_OPERATION_PRIVATE;
    }
    return mask;
}

}  // namespace

gboolean BrowserImpl::OnDragMotion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time,
                                   gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    // The handler is asked once per drag even though motion events repeat. Leave and drop clear
    // drag_asked_, so the next drag asks again.
    if (!self->drag_asked_) {
        self->drag_asked_ = true;
        self->drag_refused_ = false;
        CefRefPtr<CefDragHandler> handler =
            self->client_ ? self->client_->GetDragHandler() : nullptr;
        if (handler) {
            bool link = false;
            bool file = false;
            // A URL target makes the drag a link even when text/uri-list is offered too; file is
            // kept only when no link target exists.
            for (GList* t = gdk_drag_context_list_targets(drag); t; t = t->next) {
                glib::GCharPtr name(gdk_atom_name(GDK_POINTER_TO_ATOM(t->data)));
                const char* target = name.get();
                link = link || g_strcmp0(target, "_NETSCAPE_URL") == 0 ||
                       g_strcmp0(target, "text/x-moz-url") == 0;
                file = file || g_strcmp0(target, "text/uri-list") == 0;
            }
            CefRefPtr<CefDragData> drag_data = new DragDataImpl(link, file && !link);
            // A true answer from OnDragEnter refuses the drag, and that answer holds for the rest
            // of this drag. Without a handler the drag is never refused.
            self->drag_refused_ =
                handler->OnDragEnter(self, drag_data,
                                     static_cast<cef_drag_operations_mask_t>(
                                         MaskOf(gdk_drag_context_get_actions(drag))));
        }
    }
    // A refused drag is answered with no action on every motion and the event is consumed; FALSE
    // leaves the view's own drag handling in place.
    if (self->drag_refused_) {
        gdk_drag_status(drag, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    return FALSE;
}

void BrowserImpl::OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    static_cast<BrowserImpl*>(data)->drag_asked_ = false;
}

gboolean BrowserImpl::OnDragDrop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time,
                                 gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    self->drag_asked_ = false;
    // A refused drop is finished as failed without deleting the source's data, and is consumed.
    if (self->drag_refused_) {
        gtk_drag_finish(drag, FALSE, FALSE, time);
        return TRUE;
    }
    return FALSE;
}

}  // namespace cef_browser
