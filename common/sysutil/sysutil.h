#pragma once

// The shared free functions of the desk program: text conversion, the data
// folder and folder tests, system version queries, the updater's end and
// work that nobody joins.
#include "common/sysutil/app_folders.h"
#include "common/sysutil/detached_work.h"
#include "common/sysutil/download_folder.h"
#include "common/sysutil/folder_utils.h"
#include "common/sysutil/system_info.h"
#include "common/sysutil/text_conversion.h"
#include "common/sysutil/update_process.h"
