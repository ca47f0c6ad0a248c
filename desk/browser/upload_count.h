#pragma once

// The number of entries of the upload list, kept by the upload window; the
// browser client tells the famous-teacher teaching page about it when that
// page has loaded.

#include <atomic>

extern std::atomic<int> g_UploadItemCount;
