#pragma once

// The shared free functions of the desk program: text conversion, the data
// folder and folder tests, system version queries, the updater's end and
// work that nobody joins.
#include "desk/core/sysutil/app_folders.h"
#include "desk/core/sysutil/detached_work.h"
#include "desk/core/sysutil/download_folder.h"
#include "desk/core/sysutil/folder_utils.h"
#include "desk/core/sysutil/system_info.h"
#include "desk/core/sysutil/text_conversion.h"
#include "desk/core/sysutil/update_process.h"
