// The main window's notification map.

#include "desk/mainwnd/main_frame.h"

// Routes DuiLib notifications to MainFrame handlers by type; clicks on the control named
// educationSelbtn get their own row, OnEducationSelClick.
DUI_BEGIN_MESSAGE_MAP(MainFrame, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_SELECTCHANGED, OnSelectChanged)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_ON_MSGTYPE(DUI_MSGTYPE_SIZECHANGED, OnSizeChanged)
DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_CLICK, L"educationSelbtn", OnEducationSelClick)
DUI_END_MESSAGE_MAP()
