#pragma once

// The skin kit, all of it: include this one header.

#include "platform/duilib/ui_base.h"
#include "platform/duilib/ui_builder.h"
#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_control.h"
#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_edit.h"
#include "platform/duilib/ui_list.h"
#include "platform/duilib/ui_manager.h"
#include "platform/duilib/ui_menu.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_report.h"
#include "platform/duilib/ui_richedit.h"
#include "platform/duilib/window_impl_base.h"
