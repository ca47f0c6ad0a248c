#pragma once

// The download routes' prompts and Save dialog on the screen, for the tests
// of the floors below that run the routes (transfer, browser) and answer
// what they show.

#include "desk/transfer_windows/download/download_prompt_windows.h"
