// The message box, the file dialogs and the folder chooser on a display: what they show,
// what each answer returns, closing, quitting; and without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "tests/support/test_home.h"

using namespace win;

namespace {

// Waits on a thread of its own for the next dialog, looks at it on the UI
// thread, then answers it, while the UI thread sits in the dialog's loop.
// It waits as long as the dialog takes, with no clock of its own: the first
// file chooser of a process can take many seconds to build on a busy machine
// under the sanitizers, and an answerer that gave up left that dialog open
// with nobody to answer it. A dialog that never shows is caught when the call
// returns without it (or by the test runner's limit, which catches a hang).
class Answerer {
public:
    // `ready`, when given, is asked on the UI thread until it answers true
    // before the dialog is inspected: GTK fills some dialogs in after they
    // show (a file chooser's folder and selection come from an asynchronous
    // query).
    Answerer(std::function<void(GtkWidget*)> inspect, std::function<void()> answer,
             std::function<bool(GtkWidget*)> ready = nullptr)
        : thread_([this, inspect, answer, ready] {
              // The thread checks every 10 ms for an open dialog. Once the showing call has
              // returned (the destructor set `returned_`), it stops waiting and leaves `seen_` at
              // kNone, which the destructor reports.
              while (GetOpenDialog().kind == DialogKind::kNone) {
                  if (returned_) {
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              // The record is copied before the answer ends the dialog, because GetOpenDialog goes
              // back to kNone afterwards, as the tests check once the call returns.
              seen_ = GetOpenDialog();
              // With no `ready` predicate the dialog counts as ready at once. Otherwise the
              // predicate runs on the UI thread, where GTK widgets may be touched, every 20 ms and
              // with no limit.
              bool is_ready = !ready;
              while (!is_ready) {
                  RunOnUiThread([&] {
                      GtkWidget* dialog = TopDialog();
                      // TopDialog can be null between the record appearing and GTK mapping the
                      // window; that counts as not ready yet.
                      is_ready = dialog && ready(dialog);
                  });
                  if (!is_ready) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
              }
              // `inspect` runs on the UI thread because it reads and may act on GTK widgets.
              // `answer` runs on this thread afterwards, so it may sleep or call RunOnUiThread
              // itself without blocking the dialog's loop.
              RunOnUiThread([&] { inspect(TopDialog()); });
              answer();
          }) {}
    // Runs once the call that shows the dialog has returned.
    ~Answerer() {
        // Must be set before the join: a thread still polling for a dialog that never showed would
        // otherwise never end.
        returned_ = true;
        thread_.join();
        // A dialog that never appeared is caught here, after the showing call has returned and the
        // thread has ended.
        EXPECT_NE(seen_.kind, DialogKind::kNone) << "the call returned without showing a dialog";
    }
    const DialogRecord& seen() const { return seen_; }

    // The newest visible GtkDialog.
    static GtkWidget* TopDialog() {
        // The last visible GtkDialog in the toplevel list is taken as the newest. Only the list is
        // freed; the windows in it are not unreferenced.
        GtkWidget* found = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            if (GTK_IS_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
                found = GTK_WIDGET(it->data);
            }
        }
        g_list_free(all);
        return found;
    }

private:
    std::atomic<bool> returned_{false};
    DialogRecord seen_;
    std::thread thread_;
};

// The file chooser inside a chooser dialog.
GtkWidget* FileChooserWidgetIn(GtkWidget* widget) {
    // Depth-first search that stops at the first match. A widget that is neither a chooser widget
    // nor a container ends its branch.
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
        return widget;
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* it = children; it && !found; it = it->next) {
        found = FileChooserWidgetIn(GTK_WIDGET(it->data));
    }
    g_list_free(children);
    return found;
}

std::string Title(GtkWidget* w) {
    // A null widget or a window with no title gives the empty string.
    const char* title = w ? gtk_window_get_title(GTK_WINDOW(w)) : nullptr;
    return title ? title : "";
}

std::string Property(GtkWidget* w, const char* name) {
    gchar* value = nullptr;
    // g_object_get hands back a copy of a string property, which is freed here; an unset property
    // gives null and so "".
    g_object_get(G_OBJECT(w), name, &value, nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips when GTK cannot be set up or the process runs headless, since these tests need
        // real GTK dialogs.
        if (!InitUi(UiMode::Gtk) || IsHeadless()) {
            GTEST_SKIP() << "no display";
        }
    }
};

TEST_F(Dialogs, MessageBoxShowsItsTextsAndReturnsThePressedButton) {
    // Each box type is paired with the button the answer presses, covering each of the four button
    // sets.
    struct Case {
        UINT type;
        int press;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
                 {MB_YESNO | MB_ICONQUESTION, IDNO},
                 {MB_YESNOCANCEL, IDYES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string title, text;
        bool refused = true;
        int result = 0;
        {
            Answerer answerer(
                [&](GtkWidget* dialog) {
                    ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(dialog));
                    title = Title(dialog);
                    text = Property(dialog, "text");
                },
                [&] {
                    // A button the box lacks must be refused (false) and must leave the box open,
                    // so the real press that follows still ends it.
                    refused = EndOpenDialog(-1);  // no such button
                    EndOpenDialog(c.press);
                });
            result =
                MessageBoxW(nullptr, L"Ostrel阅读器无法打开/tmp/a.mr", L"Ostrel阅读器", c.type);
            // Checked inside the block, while the answerer still exists; its destructor at the
            // closing brace joins the thread.
            EXPECT_EQ(answerer.seen().kind, DialogKind::kMessageBox);
            EXPECT_EQ(answerer.seen().caption, L"Ostrel阅读器");
            EXPECT_EQ(answerer.seen().text, L"Ostrel阅读器无法打开/tmp/a.mr");
            EXPECT_EQ(answerer.seen().flags, c.type);
        }
        EXPECT_EQ(result, c.press);
        EXPECT_FALSE(refused);
        EXPECT_EQ(title, "Ostrel阅读器");
        EXPECT_EQ(text, "Ostrel阅读器无法打开/tmp/a.mr");
        // After the call no dialog is open, but the last-dialog record keeps what was shown.
        EXPECT_EQ(GetOpenDialog().kind, DialogKind::kNone);
        EXPECT_EQ(GetLastDialog().caption, L"Ostrel阅读器");
    }
}

TEST_F(Dialogs, ClosingABoxAnswersCancelOrOkButAYesNoBoxStays) {
    struct Case {
        UINT type;
        int closed;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Answerer answerer([](GtkWidget* dialog) { gtk_window_close(GTK_WINDOW(dialog)); }, [] {});
        EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.closed);
    }
    // A YES/NO box has no cancel, so closing it must not end it. The answer waits 300 ms, records
    // whether the box is still open, then presses Yes.
    std::atomic<bool> still_open{false};
    Answerer answerer([](GtkWidget* dialog) { gtk_window_close(GTK_WINDOW(dialog)); },
                      [&] {
                          std::this_thread::sleep_for(std::chrono::milliseconds(300));
                          still_open = GetOpenDialog().kind == DialogKind::kMessageBox;
                          EndOpenDialog(IDYES);
                      });
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", MB_YESNO), IDYES);
    EXPECT_TRUE(still_open);
}

TEST_F(Dialogs, AQuitEndsAnOpenBoxAndStaysPendingForTheProgramsLoop) {
    int result = -1;
    // The box is shown from a task inside RunMessageLoop, so the quit arrives while the box's own
    // loop runs. The box is expected to return 0, and the quit code 7 stays pending for the outer
    // loop.
    PostTask([&] { result = MessageBoxW(nullptr, L"text", L"caption", MB_OK); });
    // Made after the task is posted. It only starts answering once the box is open, and its
    // destructor runs after RunMessageLoop has returned.
    Answerer answerer([](GtkWidget*) {}, [] { QuitMessageLoop(7); });
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_EQ(result, 0);
}

class OpenFile : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so the skip is checked
        // again here before the files are made.
        if (IsSkipped()) {
            return;
        }
        // a.mr matches the filter, B.MR tests that the pattern ignores case, and c.txt must not
        // match.
        folder_ = home_.Tmp() + "/papers";
        g_mkdir_with_parents(folder_.c_str(), 0755);
        for (const char* name : {"a.mr", "B.MR", "c.txt"}) {
            mirel::test::WriteFile(folder_ + "/" + name, "x");
        }
        std::wstring start = Wide(folder_ + "/a.mr");
        // wstring::copy writes no terminator; file_ starts zeroed, so it is terminated as long as
        // the path is shorter than 512.
        start.copy(file_, start.size());
        // Win32-style filter: a name and a pattern, each NUL-terminated, and an empty string to
        // end the list.
        ofn_.lpstrFilter = L"Mirel文件(*.mr)\0*.mr\0\0";
        ofn_.lpstrFile = file_;
        // Counted in wchar_t, matching the size of file_ and title_.
        ofn_.nMaxFile = 512;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = 512;
        ofn_.lpstrTitle = L"打开试题";
        ofn_.Flags = OFN_EXPLORER;
    }

    // Each byte becomes one wchar_t, so this is only right for ASCII text.
    static std::wstring Wide(const std::string& text) {
        return std::wstring(text.begin(), text.end());
    }

    mirel::test::TestHome home_;
    std::string folder_;
    wchar_t file_[512] = {};
    wchar_t title_[512] = {};
    OPENFILENAMEW ofn_;
};

std::string SelectedFile(GtkWidget* dialog) {
    // Returns a newly allocated path, or null when nothing is selected; both end as a string here.
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    std::string path = file ? file : "";
    g_free(file);
    return path;
}

bool Matches(GtkFileFilter* filter, const char* name) {
    // Only the display name is filled in and declared in `contains`, so the filter is tested on
    // the name pattern alone.
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info);
}

TEST_F(OpenFile, StartsFromThePreviousFileAndReturnsTheChosenOne) {
    std::string title, filter_name, selected;
    // Starts opposite to the expected values, so an inspection that never ran fails the checks.
    bool mr_upper = false, txt = true;
    Answerer answerer(
        [&](GtkWidget* dialog) {
            ASSERT_TRUE(GTK_IS_FILE_CHOOSER(dialog));
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            title = Title(dialog);
            GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
            ASSERT_NE(filter, nullptr);
            filter_name = gtk_file_filter_get_name(filter);
            mr_upper = Matches(filter, "B.MR");
            txt = Matches(filter, "c.txt");
            selected = SelectedFile(dialog);
            // The answer is given from inside `inspect` with a GTK response, so `answer` is left
            // empty.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        },
        [] {},
        // The chooser selects the start file once its folder is read.
        [](GtkWidget* dialog) { return !SelectedFile(dialog).empty(); });
    EXPECT_TRUE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(answerer.seen().kind, DialogKind::kOpenFile);
    EXPECT_EQ(answerer.seen().caption, L"打开试题");
    // The record's text is the start file that was passed in.
    EXPECT_EQ(answerer.seen().text, Wide(folder_ + "/a.mr"));
    EXPECT_EQ(title, "打开试题");
    EXPECT_EQ(filter_name, "Mirel文件(*.mr)");
    EXPECT_TRUE(mr_upper);
    EXPECT_FALSE(txt);
    EXPECT_EQ(selected, folder_ + "/a.mr");
    EXPECT_EQ(std::wstring(file_), Wide(folder_ + "/a.mr"));
    EXPECT_EQ(std::wstring(title_), L"a.mr");
}

// A cancel writes nothing. title_ was never set, so it stays empty while file_ keeps the start
// path.
TEST_F(OpenFile, CancelAndAPathTooLongForTheBufferLeaveTheBuffersAlone) {
    {
        Answerer answerer([](GtkWidget*) {}, [] { EndOpenDialog(IDCANCEL); });
        EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    }
    EXPECT_EQ(std::wstring(file_), Wide(folder_ + "/a.mr"));
    EXPECT_EQ(std::wstring(title_), L"");

    std::wstring longer = Wide(folder_ + "/B.MR");
    // For example, a path of 20 characters with nMaxFile 20 leaves no slot for the NUL, so the
    // call fails and file_ is left untouched.
    ofn_.nMaxFile = static_cast<DWORD>(longer.size());  // no room for the NUL
    {
        Answerer answerer([](GtkWidget*) {}, [&] { EndOpenDialog(IDOK, longer); });
        EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    }
    EXPECT_EQ(std::wstring(file_), Wide(folder_ + "/a.mr"));

    ofn_.nMaxFile = 512;
    {
        Answerer answerer([](GtkWidget*) {}, [&] { EndOpenDialog(IDOK, longer); });
        EXPECT_TRUE(GetOpenFileNameW(&ofn_));
    }
    EXPECT_EQ(std::wstring(file_), longer);
    EXPECT_EQ(std::wstring(title_), L"B.MR");
}

TEST_F(OpenFile, SaveProposesTheNameAndGivesAnUntypedNameTheDefaultExtension) {
    // A bare name with no folder; the chooser is expected to propose it as the current name.
    wchar_t file[512] = L"试卷.mr";
    OPENFILENAMEW ofn;
    ofn.lpstrFilter = L"Mirel文件(*.mr)\0*.mr\0\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 512;
    ofn.lpstrInitialDir = nullptr;
    ofn.lpstrTitle = L"保存为";
    ofn.lpstrDefExt = L"mr";
    // OFN_OVERWRITEPROMPT is expected to turn on GTK's overwrite confirmation, which is checked
    // below.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    std::string proposed, title;
    bool confirms = false;
    {
        Answerer answerer(
            [&](GtkWidget* dialog) {
                ASSERT_TRUE(GTK_IS_FILE_CHOOSER(dialog));
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
                title = Title(dialog);
                gchar* name = gtk_file_chooser_get_current_name(chooser);
                proposed = name ? name : "";
                g_free(name);
                confirms = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
            },
            [&] { EndOpenDialog(IDOK, Wide(folder_ + "/answers")); });
        EXPECT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(answerer.seen().kind, DialogKind::kSaveFile);
    }
    EXPECT_EQ(title, "保存为");
    EXPECT_EQ(proposed, "试卷.mr");
    EXPECT_TRUE(confirms);
    // A typed name without an extension gets the default one; one with its
    // own keeps it; a cancel leaves the buffer as it was.
    EXPECT_EQ(std::wstring(file), Wide(folder_ + "/answers.mr"));
    {
        Answerer answerer([](GtkWidget*) {},
                          [&] { EndOpenDialog(IDOK, Wide(folder_ + "/x.txt")); });
        EXPECT_TRUE(GetSaveFileNameW(&ofn));
    }
    EXPECT_EQ(std::wstring(file), Wide(folder_ + "/x.txt"));
    {
        Answerer answerer([](GtkWidget*) {}, [] { EndOpenDialog(IDCANCEL); });
        EXPECT_FALSE(GetSaveFileNameW(&ofn));
    }
    EXPECT_EQ(std::wstring(file), Wide(folder_ + "/x.txt"));
}

TEST_F(OpenFile, TheFolderChooserGivesTheFolderItsNameAndNothingOnCancel) {
    // Expected to become the chosen folder's base name.
    wchar_t name[MAX_PATH] = L"unchanged";
    BROWSEINFOW info;
    info.pszDisplayName = name;
    info.lpszTitle = L"选择存储路径";
    info.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_BROWSEFILEJUNCTIONS;
    std::string title;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    ItemIdList item;
    {
        Answerer answerer(
            [&](GtkWidget* dialog) {
                title = Title(dialog);
                action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog));
            },
            [&] { EndOpenDialog(IDOK, Wide(folder_ + "/")); });
        item = SHBrowseForFolderW(&info);
        EXPECT_EQ(answerer.seen().kind, DialogKind::kFolder);
        EXPECT_EQ(answerer.seen().caption, L"选择存储路径");
    }
    EXPECT_EQ(title, "选择存储路径");
    EXPECT_EQ(action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    ASSERT_TRUE(item);
    wchar_t path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListW(item.get(), path));
    EXPECT_EQ(std::wstring(path), Wide(folder_));  // no trailing "/"
    EXPECT_EQ(std::wstring(name), L"papers");
    // Four slots cannot hold the path, so the call is expected to fail and leave an empty string.
    wchar_t small[4];
    EXPECT_FALSE(SHGetPathFromIDListEx(item.get(), small, 4));
    EXPECT_EQ(small[0], L'\0');

    {
        // The root alone keeps its "/": only a trailing slash after a name is dropped.
        Answerer answerer([](GtkWidget*) {}, [] { EndOpenDialog(IDOK, L"/"); });
        item = SHBrowseForFolderW(&info);
    }
    ASSERT_TRUE(item);
    EXPECT_TRUE(SHGetPathFromIDListW(item.get(), path));
    EXPECT_EQ(std::wstring(path), L"/");
    {
        Answerer answerer([](GtkWidget*) {}, [] { EndOpenDialog(IDCANCEL); });
        EXPECT_FALSE(SHBrowseForFolderW(&info));
    }
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
}

// GTK learns a chooser's folder from an asynchronous query after it shows.
bool KnowsItsFolder(GtkWidget* dialog) {
    // Null until the folder query has finished.
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    const bool known = current != nullptr;
    g_free(current);
    return known;
}

// The chooser opens on the folder it is given (the home folder without
// one), and a name typed there names a folder inside it.
TEST_F(OpenFile, TheFolderChooserOpensOnItsFolderAndTakesATypedName) {
    const std::wstring folder = Wide(folder_);
    struct Case {
        const wchar_t* initial;
        std::string opens_on;
    };
    // A folder that does not exist falls back to the home folder, as a null one does.
    const Case cases[] = {{folder.c_str(), folder_},
                          {nullptr, g_get_home_dir()},
                          {L"/no/such/folder", g_get_home_dir()}};
    for (const Case& c : cases) {
        BROWSEINFOW info;
        info.lpszTitle = L"选择存储路径";
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
        info.lpszInitialFolder = c.initial;
        std::string opened;
        Answerer answerer(
            [&](GtkWidget* dialog) {
                gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
                // A placeholder, so a chooser with no folder fails the comparison instead of
                // matching an empty expectation.
                opened = current ? current : "(not a folder)";
                g_free(current);
            },
            [] { EndOpenDialog(IDCANCEL); }, KnowsItsFolder);
        EXPECT_FALSE(SHBrowseForFolderW(&info));
        EXPECT_EQ(opened, c.opens_on);
    }

    // A name typed into the chooser's location and chosen.
    BROWSEINFOW info;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpszInitialFolder = folder.c_str();
    GtkWidget* shown = nullptr;
    ItemIdList item;
    {
        Answerer answerer(
            [&](GtkWidget* dialog) {
                shown = dialog;
                GtkWidget* chooser = FileChooserWidgetIn(dialog);
                ASSERT_TRUE(chooser);
                // GTK's location-popup signal opens the location entry filled in with the given
                // text, as if the name had been typed.
                g_signal_emit_by_name(chooser, "location-popup", "新建文件夹");
            },
            [&] {
                // The accept button is clicked on the UI thread instead of calling EndOpenDialog,
                // so the dialog's own code reads the typed name.
                RunOnUiThread([&] {
                    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(
                        GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT)));
                });
            },
            // A typed name is taken inside the folder the chooser knows.
            KnowsItsFolder);
        item = SHBrowseForFolderW(&info);
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, Wide(folder_) + L"/新建文件夹");
}

TEST(HeadlessDialogs, BoxAnswersItsFirstButtonAndFileDialogCancelsAtOnce) {
    // Headless mode. It is skipped when an earlier test in this process has already set up GTK.
    ASSERT_TRUE(InitUi(UiMode::Headless));
    if (!IsHeadless()) {
        GTEST_SKIP() << "this process already shows windows on a display";
    }
    // Headless boxes answer their first button: IDOK for OK/Cancel, IDYES for Yes/No.
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", MB_OKCANCEL), static_cast<int>(IDOK));
    EXPECT_EQ(MessageBoxW(nullptr, L"question", L"caption", MB_YESNO), IDYES);
    EXPECT_EQ(GetLastDialog().kind, DialogKind::kMessageBox);
    EXPECT_EQ(GetLastDialog().text, L"question");

    wchar_t file[64] = L"/nowhere/a.mr";
    OPENFILENAMEW ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 64;
    ofn.lpstrTitle = L"打开试题";
    // Headless file dialogs fail at once and leave the buffer alone, but still record their kind
    // and caption.
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(file), L"/nowhere/a.mr");
    EXPECT_EQ(GetLastDialog().kind, DialogKind::kOpenFile);
    EXPECT_EQ(GetLastDialog().caption, L"打开试题");
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(GetLastDialog().kind, DialogKind::kSaveFile);
    BROWSEINFOW info;
    info.lpszTitle = L"选择存储路径";
    EXPECT_FALSE(SHBrowseForFolderW(&info));
    EXPECT_EQ(GetLastDialog().kind, DialogKind::kFolder);
    EXPECT_EQ(GetOpenDialog().kind, DialogKind::kNone);
}

}  // namespace
