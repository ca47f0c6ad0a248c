/*
 * Shows the desktop's GTK dialogs behind Windows-style calls: message boxes, modal open and save
 * file choosers, a non-modal save chooser, and a folder chooser. MessageBoxW, the file calls and
 * SHBrowseForFolderW initialise the UI when needed and do their work through RunOnUiThread, where
 * a modal dialog waits in RunDialog's nested loop until it answers or is destroyed. Each shown
 * dialog is pushed onto g_open under g_lock with a rising id and popped by that id when it ends,
 * while g_last keeps the latest record, shown or not. GetOpenDialog, GetLastDialog,
 * PresentOpenDialog and EndOpenDialog read these records under the lock, and the last two reach
 * the widget through a posted task. Without a display, or with a quit pending, a dialog is only
 * recorded and the call returns without showing it.
 */
#include "platform/win/ui/dialogs.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

namespace win {

namespace {

// A dialog on the screen, innermost last.
struct OpenDialog {
    // Unique while the dialog is open and taken from g_next_id, which starts at 1, so 0 never
    // names a dialog.
    std::uint64_t id = 0;
    DialogRecord record;
    GtkWidget* widget = nullptr;
    UINT buttons = 0;     // message boxes: MB_OK, MB_OKCANCEL, ...
    bool chosen = false;  // file dialogs: answered by code with `file`
    std::wstring file;
};

// The response of a file dialog that code answered with a file: the chooser
// would check its own selection for GTK_RESPONSE_ACCEPT, and has none.
constexpr int kChosenByCode = 1000;

std::mutex g_lock;  // guards what other threads read: the records below
// Pushed on show and erased by id, so its back is always the innermost dialog, the one
// GetOpenDialog and EndOpenDialog act on.
std::vector<OpenDialog> g_open;
// Set by every dialog call, including those only recorded without showing, so what was last asked
// stays readable without a display.
DialogRecord g_last;
std::uint64_t g_next_id = 1;

std::wstring Text(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

// Makes the record both the last and the innermost open one under a single lock, and returns the
// id that Pop later needs.
std::uint64_t Push(const DialogRecord& record, GtkWidget* widget, UINT buttons) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_last = record;
    OpenDialog open;
    open.id = g_next_id++;
    open.record = record;
    open.widget = widget;
    open.buttons = buttons;
    g_open.push_back(open);
    return open.id;
}

void RememberOnly(const DialogRecord& record) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_last = record;
}

// Removes the dialog; hands back what code answered for it.
OpenDialog Pop(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto it = g_open.begin(); it != g_open.end(); ++it) {
        if (it->id == id) {
            OpenDialog gone = *it;
            g_open.erase(it);
            return gone;
        }
    }
    // An id popped already yields a default OpenDialog whose chosen is false; e.g. AnswerAside
    // popping after OnAsideResponse has popped the same id.
    return OpenDialog();
}

// Uses the owner's top-level ancestor, so a dialog owned by a child control is still transient for
// its frame; null for no owner, a dead handle or a top that is not a GtkWindow.
GtkWindow* ParentWindow(HWND owner) {
    if (!owner || !IsWindow(owner)) {
        return nullptr;
    }
    GtkWidget* widget = GetNativeWidget(detail::GetAncestorTop(owner));
    return widget && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

// Only these two button sets have Cancel, which also decides what closing the box returns.
bool HasCancel(UINT buttons) {
    return buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL;
}

// Filters answers to the buttons this box shows; e.g. MB_YESNO takes IDYES or IDNO but not IDOK,
// so ShowMessageBox returns 0 for it and EndOpenDialog refuses it.
bool IsButtonOf(UINT buttons, int result) {
    switch (buttons) {
        case MB_OK:
            return result == static_cast<int>(IDOK);
        case MB_OKCANCEL:
            return result == static_cast<int>(IDOK) || result == static_cast<int>(IDCANCEL);
        case MB_YESNO:
            return result == IDYES || result == IDNO;
        case MB_YESNOCANCEL:
            return result == IDYES || result == IDNO || result == static_cast<int>(IDCANCEL);
        default:
            return false;
    }
}

// Any other button set is never shown: ShowMessageBox records it and returns 0.
bool IsSupported(UINT buttons) {
    return buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNO ||
           buttons == MB_YESNOCANCEL;
}

// Both the default button and the answer without a display: IDYES for the yes/no sets, IDOK
// otherwise.
int FirstButton(UINT buttons) {
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : static_cast<int>(IDOK);
}

// The labels the desktop's own dialogs use, in the user's language.
const char* Label(const char* text) {
    // Looks the mnemonic label up in GTK's own translation domain; an untranslated label comes
    // back as given.
    return g_dgettext("gtk30", text);
}

// Runs the dialog until it answers, is destroyed (its parent went) or a
// quit arrives. GTK_RESPONSE_NONE for the last two.
int RunDialog(GtkWidget* dialog, bool refuseClose) {
    // Each call waits on its own loop, so an inner dialog's answer ends only its own wait.
    glib::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    struct Wait {
        GMainLoop* loop;
        int response;
        bool refuseClose;
    } wait{loop.get(), GTK_RESPONSE_NONE, refuseClose};
    // Kept until the end here, whatever destroys the dialog meanwhile.
    auto keep = glib::GObjectPtr<GtkWidget>::Ref(dialog);
    gulong on_response = g_signal_connect(
        dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            // With refuseClose, a close from the window manager is no answer and the loop keeps
            // running until a button is pressed.
            if (response == GTK_RESPONSE_DELETE_EVENT && w->refuseClose) {
                return;
            }
            w->response = response;
            g_main_loop_quit(w->loop);
        }),
        &wait);
    // A dialog destroyed elsewhere ends the wait with the response still GTK_RESPONSE_NONE.
    gulong on_destroy =
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             g_main_loop_quit(static_cast<Wait*>(data)->loop);
                         }),
                         &wait);
    if (refuseClose) {
        // The dialog's own handler would destroy it after asking to close.
        g_signal_connect(dialog, "delete-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
                         nullptr);
    }
    gtk_window_present(GTK_WINDOW(dialog));
    detail::RunNestedLoop(wait.loop);
    // A dialog destroyed meanwhile has dropped its handlers already.
    for (gulong handler : {on_response, on_destroy}) {
        if (g_signal_handler_is_connected(dialog, handler)) {
            g_signal_handler_disconnect(dialog, handler);
        }
    }
    // The reference taken above keeps the pointer valid here even when the dialog was destroyed
    // during the wait.
    gtk_widget_destroy(dialog);
    return wait.response;
}

// Returns the ID of the pressed button, or 0 when the box is not shown or ends with something
// outside its buttons.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    DialogRecord record{DialogKind::kMessageBox, owner, caption, text, type};
    // The low four bits pick the buttons and the next four the icon; e.g. MB_OKCANCEL |
    // MB_ICONWARNING gives buttons MB_OKCANCEL and a warning dialog.
    const UINT buttons = type & 0x0F;
    if (!IsSupported(buttons)) {
        RememberOnly(record);
        return 0;
    }
    // Without a display the default button is the answer, so callers carry on as if it had been
    // pressed.
    if (IsHeadless()) {
        RememberOnly(record);
        return FirstButton(buttons);
    }
    // No new modal loop starts while a quit is pending; 0 tells the caller that nothing was
    // chosen.
    if (IsQuitPending()) {
        RememberOnly(record);
        return 0;
    }
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    switch (type & 0xF0) {
        case MB_ICONERROR:
            kind = GTK_MESSAGE_ERROR;
            break;
        case MB_ICONQUESTION:
            kind = GTK_MESSAGE_QUESTION;
            break;
        case MB_ICONWARNING:
            kind = GTK_MESSAGE_WARNING;
            break;
        case MB_ICONINFORMATION:
            kind = GTK_MESSAGE_INFO;
            break;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(ParentWindow(owner), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL),
                               kind, GTK_BUTTONS_NONE, "%s", utf8::Encode(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), utf8::Encode(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog),
                            owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // Each button's response id is the Windows ID itself, so a GTK response can be returned
    // unchanged once IsButtonOf accepts it.
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), Label("_Yes"), IDYES);
        gtk_dialog_add_button(GTK_DIALOG(dialog), Label("_No"), IDNO);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), Label("_OK"), static_cast<int>(IDOK));
    }
    if (HasCancel(buttons)) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), Label("_Cancel"), static_cast<int>(IDCANCEL));
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), FirstButton(buttons));

    // Pushed before running, so EndOpenDialog on another thread can find and answer it while the
    // nested loop waits.
    std::uint64_t id = Push(record, dialog, buttons);
    // Only MB_YESNO refuses closing, as it has no button that a close could stand for.
    int response = RunDialog(dialog, buttons == MB_YESNO);
    Pop(id);
    // Closing counts as Cancel where there is one and as OK otherwise; e.g. MB_OKCANCEL gives
    // IDCANCEL and MB_OK gives IDOK.
    if (response == GTK_RESPONSE_DELETE_EVENT) {
        return HasCancel(buttons) ? static_cast<int>(IDCANCEL) : static_cast<int>(IDOK);
    }
    return IsButtonOf(buttons, response) ? response : 0;
}

// "Description\0*.a;*.b\0...\0\0" as (description, patterns) pairs.
std::vector<std::pair<std::wstring, std::wstring>> ParseFilter(const wchar_t* filter) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (!filter) {
        return pairs;
    }
    const wchar_t* p = filter;
    // Reads pairs until the empty string that ends the list; e.g. Text\0*.txt\0\0 gives one pair,
    // and a description with nothing after it ends the parse without being added.
    while (*p) {
        std::wstring description = p;
        p += description.size() + 1;
        if (!*p) {
            break;
        }
        std::wstring patterns = p;
        p += patterns.size() + 1;
        pairs.emplace_back(description, patterns);
    }
    return pairs;
}

// A filter that matches display names against its patterns without regard
// to case, as the desktop the programs were written for does.
GtkFileFilter* MakeFilter(const std::wstring& description, const std::wstring& patterns) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, utf8::Encode(description).c_str());
    // Owned by the filter: the destroy notify passed with the custom rule deletes it when the
    // filter goes.
    auto* folded = new std::vector<std::string>();
    std::string all = utf8::Encode(patterns);
    glib::GStrvPtr parts(g_strsplit(all.c_str(), ";", -1));
    // Patterns are split on ';', trimmed and casefolded, and empty ones dropped; e.g. "*.PNG;
    // *.jpg;" keeps "*.png" and "*.jpg".
    for (gchar** part = parts.get(); *part; ++part) {
        gchar* stripped = g_strstrip(*part);
        if (*stripped) {
            folded->push_back(glib::GCharPtr(g_utf8_casefold(stripped, -1)).get());
        }
    }
    gtk_file_filter_add_custom(
        filter, GTK_FILE_FILTER_DISPLAY_NAME,
        +[](const GtkFileFilterInfo* info, gpointer data) -> gboolean {
            auto* wanted = static_cast<std::vector<std::string>*>(data);
            if (!info->display_name) {
                return FALSE;
            }
            // The display name is casefolded the same way before matching, so Photo.JPG matches
            // *.jpg.
            glib::GCharPtr name(g_utf8_casefold(info->display_name, -1));
            for (const std::string& pattern : *wanted) {
                if (g_pattern_match_simple(pattern.c_str(), name.get())) {
                    return TRUE;
                }
            }
            return FALSE;
        },
        folded, +[](gpointer data) { delete static_cast<std::vector<std::string>*>(data); });
    return filter;
}

// An existing file is selected; otherwise its folder when absolute and existing; otherwise
// initialDir when given.
void StartFrom(GtkFileChooser* chooser, const std::wstring& file, const wchar_t* initialDir) {
    std::string path = ToSystemPath(file);
    if (!path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
        return;
    }
    // A bare name such as report.txt has the folder ".", which is not absolute, so the initial
    // directory is used instead.
    glib::GCharPtr folder(path.empty() ? nullptr : g_path_get_dirname(path.c_str()));
    if (folder && g_path_is_absolute(folder.get()) &&
        g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, folder.get());
    } else if (initialDir && *initialDir) {
        gtk_file_chooser_set_current_folder(chooser, ToSystemPath(initialDir).c_str());
    }
}

// Copies text and its NUL into a buffer of `room` characters.
bool CopyOut(const std::wstring& text, wchar_t* buffer, DWORD room) {
    // Needs room for the NUL as well; e.g. room 5 takes "abcd" but refuses "abcde" and leaves the
    // buffer untouched.
    if (text.size() + 1 > room) {
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return true;
}

// Runs a chooser made by the caller until it answers: the chosen path, or
// empty when it was cancelled (or answered with nothing).
std::wstring RunChooser(GtkWidget* dialog, const DialogRecord& record) {
    // Pushed with no buttons, so EndOpenDialog treats it as a file dialog.
    std::uint64_t id = Push(record, dialog, 0);
    std::wstring path;
    struct Chosen {
        std::wstring* path;
    } chosen{&path};
    // The chooser's selection is read while the dialog still exists.
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         if (response != GTK_RESPONSE_ACCEPT) {
                             return;
                         }
                         glib::GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
                         if (file) {
                             *static_cast<Chosen*>(data)->path = FromSystemPath(file.get());
                         }
                     }),
                     &chosen);
    // A close from the window manager is allowed here and ends with an empty path, like Cancel.
    int response = RunDialog(dialog, false);
    // The popped entry carries what EndOpenDialog stored, so a file answered by code wins over the
    // chooser's empty selection.
    OpenDialog answered = Pop(id);
    if (response == kChosenByCode && answered.chosen) {
        return answered.file;
    }
    return response == GTK_RESPONSE_ACCEPT ? path : std::wstring();
}

GtkWidget* NewChooser(const wchar_t* title, HWND owner, GtkFileChooserAction action,
                      const char* accept) {
    std::string text = utf8::Encode(Text(title));
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        text.empty() ? nullptr : text.c_str(), ParentWindow(owner), action, Label("_Cancel"),
        GTK_RESPONSE_CANCEL, Label(accept), GTK_RESPONSE_ACCEPT, nullptr);
    // Modal, unlike the aside chooser, which turns this off again after creation.
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Over the window that asked, as the message boxes are.
    gtk_window_set_position(GTK_WINDOW(dialog),
                            owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    return dialog;
}

void AddFilters(GtkFileChooser* chooser, const OPENFILENAMEW* ofn) {
    auto filters = ParseFilter(ofn->lpstrFilter);
    for (size_t i = 0; i < filters.size(); ++i) {
        GtkFileFilter* filter = MakeFilter(filters[i].first, filters[i].second);
        gtk_file_chooser_add_filter(chooser, filter);
        // nFilterIndex counts from 1 and 0 means the first; e.g. 2 selects the second filter, and
        // an index past the list selects none here.
        if (i + 1 == (ofn->nFilterIndex ? ofn->nFilterIndex : 1)) {
            gtk_file_chooser_set_filter(chooser, filter);
        }
    }
}

// Splits on '/' only: a path without one is its own base name, and a trailing slash gives an empty
// name.
std::wstring BaseName(const std::wstring& path) {
    std::wstring::size_type slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Hands the chosen path back through the caller's buffers, or leaves them
// alone when it does not fit.
BOOL ReturnFile(OPENFILENAMEW* ofn, const std::wstring& path) {
    // An empty path is a cancel and leaves the buffers alone.
    if (path.empty()) {
        return FALSE;
    }
    std::wstring name = BaseName(path);
    // Both sizes are checked before either copy, so a title that does not fit leaves the path
    // buffer unchanged too.
    if (path.size() + 1 > ofn->nMaxFile ||
        (ofn->lpstrFileTitle && name.size() + 1 > ofn->nMaxFileTitle)) {
        return FALSE;
    }
    CopyOut(path, ofn->lpstrFile, ofn->nMaxFile);
    if (ofn->lpstrFileTitle) {
        CopyOut(name, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
    }
    return TRUE;
}

bool UsableFileDialog(const OPENFILENAMEW* ofn) {
    return ofn && ofn->lpstrFile && ofn->nMaxFile > 0;
}

BOOL ShowOpenFile(OPENFILENAMEW* ofn) {
    if (!UsableFileDialog(ofn)) {
        return FALSE;
    }
    // The buffer's current text, cut at its NUL or at nMaxFile, is the starting file.
    std::wstring start(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    DialogRecord record{DialogKind::kOpenFile, ofn->hwndOwner, Text(ofn->lpstrTitle), start,
                        ofn->Flags};
    // Recorded but not shown; FALSE reads to the caller as cancelled.
    if (IsHeadless() || IsQuitPending()) {
        RememberOnly(record);
        return FALSE;
    }
    GtkWidget* dialog =
        NewChooser(ofn->lpstrTitle, ofn->hwndOwner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    AddFilters(chooser, ofn);
    StartFrom(chooser, start, ofn->lpstrInitialDir);
    return ReturnFile(ofn, RunChooser(dialog, record));
}

// The default extension goes on a name that has none of its own.
std::wstring WithDefaultExtension(const std::wstring& path, const wchar_t* extension) {
    // Nothing is added for no extension, an empty path or a folder path ending in '/'.
    if (!extension || !*extension || path.empty() || path.back() == L'/') {
        return path;
    }
    const std::wstring name = BaseName(path);
    const std::wstring::size_type dot = name.rfind(L'.');
    // A dot counts only when it is not the first character and has text after it; e.g.
    // /a/report.pdf is kept, while /a/.profile becomes /a/.profile.txt for txt.
    if (dot != std::wstring::npos && dot > 0 && dot + 1 < name.size()) {
        return path;
    }
    std::wstring ext = extension;
    if (!ext.empty() && ext.front() == L'.') {
        ext.erase(0, 1);
    }
    // A name already ending in a dot gets the extension straight after it; e.g. /a/report. and
    // /a/report both give /a/report.txt for ".txt" or "txt".
    return (name.size() && name.back() == L'.' ? path : path + L".") + ext;
}

// The save-file chooser of the caller's settings, not shown yet.
GtkWidget* NewSaveChooser(const OPENFILENAMEW& ofn, const std::wstring& start) {
    GtkWidget* dialog =
        NewChooser(ofn.lpstrTitle, ofn.hwndOwner, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, (ofn.Flags & OFN_OVERWRITEPROMPT) != 0);
    AddFilters(chooser, &ofn);
    // The start text names a file to save: its folder (when it has one that
    // exists) is opened and its name proposed.
    StartFrom(chooser, start, ofn.lpstrInitialDir);
    // e.g. a start of /home/u/out.csv proposes out.csv; an empty start proposes nothing.
    const std::wstring name = BaseName(start);
    if (!name.empty()) {
        gtk_file_chooser_set_current_name(chooser, utf8::Encode(name).c_str());
    }
    return dialog;
}

BOOL ShowSaveFile(OPENFILENAMEW* ofn) {
    if (!UsableFileDialog(ofn)) {
        return FALSE;
    }
    std::wstring start(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    DialogRecord record{DialogKind::kSaveFile, ofn->hwndOwner, Text(ofn->lpstrTitle), start,
                        ofn->Flags};
    if (IsHeadless() || IsQuitPending()) {
        RememberOnly(record);
        return FALSE;
    }
    GtkWidget* dialog = NewSaveChooser(*ofn, start);
    // The extension is added before the fit check in ReturnFile, so its length counts against
    // nMaxFile.
    return ReturnFile(ofn, WithDefaultExtension(RunChooser(dialog, record), ofn->lpstrDefExt));
}

// What an aside dialog keeps until it is answered: its id in the list of
// open dialogs, the caller's default extension and its answer.
struct Aside {
    std::uint64_t id = 0;
    std::wstring default_extension;
    // Cleared once it has run or when code closes the dialog, which is how AnswerAside knows not
    // to answer twice.
    std::function<void(const std::wstring&)> answered;
};

constexpr char kAsideKey[] = "mirel-aside";

Aside* AsideOf(gpointer widget) {
    return static_cast<Aside*>(g_object_get_data(G_OBJECT(widget), kAsideKey));
}

// Runs the dialog's answer once: its response, or cancelled when it goes
// first.
void AnswerAside(GtkWidget* widget, const std::wstring& path) {
    Aside* aside = AsideOf(widget);
    if (!aside || !aside->answered) {
        return;
    }
    // Moved out and cleared before the call, so the destroy that follows a response finds nothing
    // left to answer.
    auto answered = std::move(aside->answered);
    aside->answered = nullptr;
    // Takes the dialog off the open list when it was only destroyed; after OnAsideResponse has
    // popped it, this finds nothing.
    Pop(aside->id);
    answered(path.empty() ? path : WithDefaultExtension(path, aside->default_extension.c_str()));
}

void OnAsideResponse(GtkDialog* dialog, gint response, gpointer) {
    std::wstring path;
    // A code answer: the file EndOpenDialog stored on the entry, read back by popping it.
    if (response == kChosenByCode) {
        Aside* aside = AsideOf(dialog);
        OpenDialog answered = aside ? Pop(aside->id) : OpenDialog();
        path = answered.chosen ? answered.file : std::wstring();
    } else if (response == GTK_RESPONSE_ACCEPT) {
        glib::GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        path = file ? FromSystemPath(file.get()) : std::wstring();
    }
    // Answered before the destroy, so the destroy handler finds the answer already used.
    AnswerAside(GTK_WIDGET(dialog), path);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void OnAsideDestroy(GtkWidget* widget, gpointer) {
    AnswerAside(widget, std::wstring());
}

std::uint64_t ShowAside(const OPENFILENAMEW& ofn,
                        std::function<void(const std::wstring&)> answered) {
    std::wstring start = ofn.lpstrFile ? std::wstring(ofn.lpstrFile) : std::wstring();
    DialogRecord record{DialogKind::kSaveFile, ofn.hwndOwner, Text(ofn.lpstrTitle), start,
                        ofn.Flags};
    // Returns 0, which never names an open dialog, when only recorded; answered is then never
    // called.
    if (IsHeadless() || IsQuitPending()) {
        RememberOnly(record);
        return 0;
    }
    GtkWidget* dialog = NewSaveChooser(ofn, start);
    // Beside the program's windows: they stay the user's to use, and the
    // dialog comes up without taking the keyboard from them.
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(dialog), FALSE);
    // Freed with the dialog: the object data's destroy notify deletes the Aside when the dialog
    // object goes.
    auto* aside = new Aside{Push(record, dialog, 0), Text(ofn.lpstrDefExt), std::move(answered)};
    g_object_set_data_full(G_OBJECT(dialog), kAsideKey, aside,
                           [](gpointer data) { delete static_cast<Aside*>(data); });
    g_signal_connect(dialog, "response", G_CALLBACK(OnAsideResponse), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(OnAsideDestroy), nullptr);
    // No nested loop: this returns at once and the answer arrives later through answered, from the
    // dialog's signal handlers.
    gtk_widget_show(dialog);
    return aside->id;
}

ItemIdList ShowFolderChooser(BROWSEINFOW* info) {
    DialogRecord record{DialogKind::kFolder, info->hwndOwner, Text(info->lpszTitle),
                        Text(info->lpszInitialFolder), info->ulFlags};
    if (IsHeadless() || IsQuitPending()) {
        RememberOnly(record);
        return nullptr;
    }
    GtkWidget* dialog = NewChooser(info->lpszTitle, info->hwndOwner,
                                   GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
    // Left alone, GTK opens on "Recent", which is no folder: a name typed
    // there leads nowhere.
    std::string start = ToSystemPath(Text(info->lpszInitialFolder));
    // A missing start, or one that is not a folder, falls back to the home folder.
    if (start.empty() || !g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
        start = g_get_home_dir();
    }
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
    std::wstring folder = RunChooser(dialog, record);
    if (folder.empty()) {
        return nullptr;
    }
    // Trailing slashes are trimmed but the root stays "/"; e.g. /home/u/docs/ becomes /home/u/docs
    // with the display name docs.
    while (folder.size() > 1 && folder.back() == L'/') {
        folder.pop_back();
    }
    if (info->pszDisplayName) {
        std::wstring name = folder == L"/" ? folder : BaseName(folder);
        // A name too long for MAX_PATH characters leaves an empty display name.
        if (!CopyOut(name, info->pszDisplayName, MAX_PATH)) {
            info->pszDisplayName[0] = L'\0';
        }
    }
    return std::make_unique<ITEMIDLIST>(ITEMIDLIST{folder});
}

}  // namespace

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (!IsUiInitialised()) {
        InitUi();
    }
    int result = 0;
    std::wstring body = Text(text);
    std::wstring title = Text(caption);
    RunOnUiThread([&] { result = ShowMessageBox(owner, body, title, type); });
    return result;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    if (!IsUiInitialised()) {
        InitUi();
    }
    BOOL result = FALSE;
    RunOnUiThread([&] { result = ShowOpenFile(ofn); });
    return result;
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
    if (!IsUiInitialised()) {
        InitUi();
    }
    BOOL result = FALSE;
    RunOnUiThread([&] { result = ShowSaveFile(ofn); });
    return result;
}

std::uint64_t ShowSaveFileAside(const OPENFILENAMEW& ofn,
                                std::function<void(const std::wstring&)> answered) {
    if (!IsUiInitialised()) {
        InitUi();
    }
    std::uint64_t id = 0;
    RunOnUiThread([&] { id = ShowAside(ofn, std::move(answered)); });
    return id;
}

void CloseSaveFileAside(std::uint64_t id) {
    // 0 is what ShowSaveFileAside returns for an aside that was never shown.
    if (!id) {
        return;
    }
    RunOnUiThread([id] {
        GtkWidget* widget = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            for (const OpenDialog& open : g_open) {
                widget = open.id == id ? open.widget : widget;
            }
        }
        if (!widget) {
            return;
        }
        if (Aside* aside = AsideOf(widget)) {
            // Cleared first so the destroy below does not call the answer: a dialog closed by code
            // reports nothing.
            aside->answered = nullptr;
        }
        // Popped here, because the destroy handler, finding no answer, does not pop it.
        Pop(id);
        gtk_widget_destroy(widget);
    });
}

ItemIdList SHBrowseForFolderW(BROWSEINFOW* info) {
    if (!info) {
        return nullptr;
    }
    if (!IsUiInitialised()) {
        InitUi();
    }
    ItemIdList item;
    RunOnUiThread([&] { item = ShowFolderChooser(info); });
    return item;
}

BOOL SHGetPathFromIDListEx(const ITEMIDLIST* item, wchar_t* path, DWORD room) {
    if (!path || room == 0) {
        return FALSE;
    }
    // On any failure the buffer is left an empty string; e.g. a path that needs more than room
    // characters with its NUL.
    if (!item || item->path.empty() || !CopyOut(item->path, path, room)) {
        path[0] = L'\0';
        return FALSE;
    }
    return TRUE;
}

BOOL SHGetPathFromIDListW(const ITEMIDLIST* item, wchar_t* path) {
    return SHGetPathFromIDListEx(item, path, MAX_PATH);
}

DialogRecord GetOpenDialog() {
    std::lock_guard<std::mutex> lock(g_lock);
    // The innermost open dialog's record, or a default record when none is open.
    return g_open.empty() ? DialogRecord() : g_open.back().record;
}

DialogRecord GetLastDialog() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_last;
}

bool PresentOpenDialog(DialogKind kind) {
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Newest first, so the innermost dialog of that kind is chosen.
        for (auto it = g_open.rbegin(); it != g_open.rend() && !id; ++it) {
            id = it->record.kind == kind ? it->id : 0;
        }
    }
    if (!id) {
        return false;
    }
    // The widget is looked up again by id inside the task, as the dialog may end before the task
    // runs; true only means a task was posted.
    PostTask([id] {
        GtkWidget* widget = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            for (const OpenDialog& open : g_open) {
                widget = open.id == id ? open.widget : widget;
            }
        }
        if (widget) {
            gtk_window_present(GTK_WINDOW(widget));
        }
    });
    return true;
}

bool EndOpenDialog(int result, const std::wstring& file) {
    std::uint64_t id = 0;
    int response = GTK_RESPONSE_NONE;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_open.empty()) {
            return false;
        }
        // Only the innermost dialog can be answered.
        OpenDialog& open = g_open.back();
        if (open.record.kind == DialogKind::kMessageBox) {
            if (!IsButtonOf(open.buttons, result)) {
                return false;
            }
            response = result;
        } else if (result == static_cast<int>(IDOK) && !file.empty()) {
            // Stored under the lock on the entry, where RunChooser or OnAsideResponse read it back
            // through Pop.
            open.chosen = true;
            open.file = file;
            response = kChosenByCode;
        } else if (result == static_cast<int>(IDCANCEL)) {
            response = GTK_RESPONSE_CANCEL;
        } else {
            return false;
        }
        id = open.id;
    }
    // Posted rather than run here, so the calling thread never touches GTK; a dialog gone by then
    // gets nothing.
    PostTask([id, response] {
        GtkWidget* widget = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            for (const OpenDialog& open : g_open) {
                if (open.id == id) {
                    widget = open.widget;
                }
            }
        }
        if (widget) {
            gtk_dialog_response(GTK_DIALOG(widget), response);
        }
    });
    return true;
}

}  // namespace win
