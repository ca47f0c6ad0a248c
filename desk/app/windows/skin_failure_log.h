#pragma once

// Logs every skin that builds no control to the "DuiLib" log as
// "Create xml= <file> filed!" at level ERROR; the window stays, empty, and
// the program goes on. Each program calls this once at start.
void InstallSkinFailureLog();
