#pragma once

// The pages' file choices, uploads and downloads, rows of the transfer
// windows' own (desk/shell/message_routes.h): "selectVedio",
// "selectExercise", "removeExerciseFile", "submitAddVedio",
// "cancelAddVedio", "uploadManager", "selectCourseware",
// "submitAddCourseware" and "downloadObject". Each reads the page's values
// as sent and hands them to the transfer windows at once; every row answers
// false.

#include "desk/browser/page_messages.h"
#include "desk/shell/transfer_windows_role.h"

// Adds the rows over `transfers` (borrowed: the rows are made anew with the
// main window's parts and go with them).
void AddTransferPageRows(PageMessageTable& rows, TransferWindows& transfers);
