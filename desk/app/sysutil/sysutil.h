#pragma once

// The shared free functions of the desk program: text conversion, the data
// folder and folder tests, system version queries, the updater's end and
// work that nobody joins.
#include "desk/app/sysutil/app_folders.h"
#include "desk/app/sysutil/detached_work.h"
#include "desk/app/sysutil/download_folder.h"
#include "desk/app/sysutil/folder_utils.h"
#include "desk/app/sysutil/system_info.h"
#include "desk/app/sysutil/text_conversion.h"
#include "desk/app/sysutil/update_process.h"
