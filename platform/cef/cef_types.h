#pragma once

// Plain types, enumerations and settings of the browser layer, named as the
// embedded-browser API names them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cef/cef_base.h"
#include "platform/cef/cef_string.h"
#include "platform/win/ui/types.h"

// A browser's window, and the window a browser is created in: windows of the
// program's window layer (see cef_window_info.h).
typedef win::HWND CefWindowHandle;

enum cef_process_id_t {
    PID_BROWSER,
    PID_RENDERER,
};
typedef cef_process_id_t CefProcessId;

enum cef_thread_id_t {
    TID_UI,
    TID_DB,
    TID_FILE,
    TID_FILE_USER_BLOCKING,
    TID_PROCESS_LAUNCHER,
    TID_CACHE,
    TID_IO,
    TID_RENDERER,
};
typedef cef_thread_id_t CefThreadId;

enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
    VTYPE_BINARY,
    VTYPE_DICTIONARY,
    VTYPE_LIST,
};
typedef cef_value_type_t CefValueType;

enum cef_state_t {
    STATE_DEFAULT = 0,
    STATE_ENABLED,
    STATE_DISABLED,
};

enum cef_log_severity_t {
    LOGSEVERITY_DEFAULT,
    LOGSEVERITY_VERBOSE,
    LOGSEVERITY_INFO,
    LOGSEVERITY_WARNING,
    LOGSEVERITY_ERROR,
    LOGSEVERITY_ERROR_REPORT,
    LOGSEVERITY_DISABLE = 99,
};

enum cef_termination_status_t {
    TS_ABNORMAL_TERMINATION,
    TS_PROCESS_WAS_KILLED,
    TS_PROCESS_CRASHED,
};

// Network error codes as the load handler reports them.
enum cef_errorcode_t {
    ERR_NONE = 0,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_INVALID_ARGUMENT = -4,
    ERR_INVALID_HANDLE = -5,
    ERR_FILE_NOT_FOUND = -6,
    ERR_TIMED_OUT = -7,
    ERR_FILE_TOO_BIG = -8,
    ERR_UNEXPECTED = -9,
    ERR_ACCESS_DENIED = -10,
    ERR_NOT_IMPLEMENTED = -11,
    ERR_CONNECTION_CLOSED = -100,
    ERR_CONNECTION_RESET = -101,
    ERR_CONNECTION_REFUSED = -102,
    ERR_CONNECTION_ABORTED = -103,
    ERR_CONNECTION_FAILED = -104,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_INTERNET_DISCONNECTED = -106,
    ERR_SSL_PROTOCOL_ERROR = -107,
    ERR_ADDRESS_INVALID = -108,
    ERR_ADDRESS_UNREACHABLE = -109,
    ERR_CERT_INVALID = -207,
    ERR_INVALID_URL = -300,
    ERR_DISALLOWED_URL_SCHEME = -301,
    ERR_UNKNOWN_URL_SCHEME = -302,
    ERR_TOO_MANY_REDIRECTS = -310,
    ERR_UNSAFE_REDIRECT = -311,
    ERR_UNSAFE_PORT = -312,
    ERR_INVALID_RESPONSE = -320,
    ERR_EMPTY_RESPONSE = -324,
    ERR_CACHE_MISS = -400,
    ERR_INSECURE_RESPONSE = -501,
};

enum cef_context_menu_type_flags_t {
    CM_TYPEFLAG_NONE = 0,
    CM_TYPEFLAG_PAGE = 1 << 0,
    CM_TYPEFLAG_FRAME = 1 << 1,
    CM_TYPEFLAG_LINK = 1 << 2,
    CM_TYPEFLAG_MEDIA = 1 << 3,
    CM_TYPEFLAG_SELECTION = 1 << 4,
    CM_TYPEFLAG_EDITABLE = 1 << 5,
};

enum cef_event_flags_t {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
    EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
};

enum cef_navigation_type_t {
    NAVIGATION_LINK_CLICKED = 0,
    NAVIGATION_FORM_SUBMITTED,
    NAVIGATION_BACK_FORWARD,
    NAVIGATION_RELOAD,
    NAVIGATION_FORM_RESUBMITTED,
    NAVIGATION_OTHER,
};

// What started a navigation (CefRequest::GetTransitionType): the source in
// the low byte, qualifiers above it.
enum cef_transition_type_t : unsigned {
    TT_LINK = 0,      // a link the user clicked in the page
    TT_EXPLICIT = 1,  // the program's own load, a refresh or anything else
    TT_FORM_SUBMIT = 7,
    TT_RELOAD = 8,
    TT_SOURCE_MASK = 0xFF,
    TT_FORWARD_BACK_FLAG = 0x01000000,
};

enum cef_v8_propertyattribute_t {
    V8_PROPERTY_ATTRIBUTE_NONE = 0,
    V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
    V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
    V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};

enum cef_drag_operations_mask_t : unsigned {
    DRAG_OPERATION_NONE = 0,
    DRAG_OPERATION_COPY = 1,
    DRAG_OPERATION_LINK = 2,
    DRAG_OPERATION_GENERIC = 4,
    DRAG_OPERATION_PRIVATE = 8,
    DRAG_OPERATION_MOVE = 16,
    DRAG_OPERATION_DELETE = 32,
    DRAG_OPERATION_EVERY = 0xFFFFFFFFu,
};

struct CefRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    CefRect() = default;
    CefRect(int x_, int y_, int width_, int height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

struct CefTime {
    int year = 0;
    int month = 0;
    int day_of_week = 0;
    int day_of_month = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Process start-up arguments. The browser process passes its argc/argv; the
// render side, which runs inside the engine's web processes, is started with
// the engine's module handle and start-up data instead (cef_render_entry.h).
struct CefMainArgs {
    CefMainArgs() = default;
    CefMainArgs(int argc_, char** argv_) : argc(argc_), argv(argv_) {}

    int argc = 0;
    char** argv = nullptr;
    void* web_extension = nullptr;              // render side only
    const void* extension_user_data = nullptr;  // render side only
};

// Settings of the whole browser runtime (CefInitialize). Fields the engine
// has no use for are kept so start-up code reads as written.
struct CefSettings {
    bool single_process = false;
    bool no_sandbox = false;
    CefString browser_subprocess_path;
    // The engine runs its loop on the thread that calls CefRunMessageLoop;
    // a loop of its own on another thread is not offered.
    bool multi_threaded_message_loop = false;
    bool command_line_args_disabled = false;
    // Folder of the browser's cache, cookies and storage; empty keeps them
    // in memory for the run only.
    CefString cache_path;
    bool persist_session_cookies = false;
    CefString user_agent;
    CefString product_version;
    CefString locale;
    CefString log_file;
    cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
    CefString javascript_flags;
    CefString resources_dir_path;
    CefString locales_dir_path;
    bool pack_loading_disabled = false;
    int remote_debugging_port = 0;
    // Uncaught script errors are reported to the render-process handler only
    // when this is above 0.
    int uncaught_exception_stack_size = 0;
    bool ignore_certificate_errors = false;
    // Folder with the render side's web-process module; empty: "webext"
    // beside the program's executable.
    CefString web_extensions_dir;
};

// Settings of one browser.
struct CefBrowserSettings {
    CefString standard_font_family;
    CefString fixed_font_family;
    CefString serif_font_family;
    CefString sans_serif_font_family;
    int default_font_size = 0;
    int default_fixed_font_size = 0;
    int minimum_font_size = 0;
    CefString default_encoding;
    cef_state_t remote_fonts = STATE_DEFAULT;
    cef_state_t javascript = STATE_DEFAULT;
    cef_state_t javascript_open_windows = STATE_DEFAULT;
    cef_state_t javascript_close_windows = STATE_DEFAULT;
    cef_state_t javascript_access_clipboard = STATE_DEFAULT;
    cef_state_t javascript_dom_paste = STATE_DEFAULT;
    cef_state_t caret_browsing = STATE_DEFAULT;
    cef_state_t java = STATE_DEFAULT;
    cef_state_t plugins = STATE_DEFAULT;
    cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
    cef_state_t file_access_from_file_urls = STATE_DEFAULT;
    cef_state_t web_security = STATE_DEFAULT;
    cef_state_t image_loading = STATE_DEFAULT;
    cef_state_t image_shrink_standalone_to_fit = STATE_DEFAULT;
    cef_state_t text_area_resize = STATE_DEFAULT;
    cef_state_t tab_to_links = STATE_DEFAULT;
    cef_state_t author_and_user_styles = STATE_DEFAULT;
    // The user style sheet of every page the browser shows, as a data URL
    // ("data:text/css;charset=utf-8;base64,..." or percent-encoded); empty:
    // none. The page's own styles win over it, as the cascade has it.
    CefString user_style_sheet_location;
    cef_state_t local_storage = STATE_DEFAULT;
    cef_state_t databases = STATE_DEFAULT;
    cef_state_t application_cache = STATE_DEFAULT;
    cef_state_t webgl = STATE_DEFAULT;
    cef_state_t accelerated_compositing = STATE_DEFAULT;
};

// Window features a page asked for with window.open.
struct CefPopupFeatures {
    int x = 0;
    bool xSet = false;
    int y = 0;
    bool ySet = false;
    int width = 0;
    bool widthSet = false;
    int height = 0;
    bool heightSet = false;
    bool menuBarVisible = true;
    bool statusBarVisible = true;
    bool toolBarVisible = true;
    bool locationBarVisible = true;
    bool scrollbarsVisible = true;
    bool resizable = true;
    bool fullscreen = false;
    bool dialog = false;
    // The page asked while handling the user's action (a click, a key); a
    // script that opens windows on its own, on a timer or as it loads,
    // asks without one.
    bool userGesture = false;
};
