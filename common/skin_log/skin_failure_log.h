#pragma once

// Logs what the skin kit reports to the "DuiLib" log: a skin that builds no
// control as "Create xml= <file> filed!" at level ERROR (the window stays,
// empty, and the program goes on), and every element, attribute or value of
// a skin that the kit leaves out as one WARN line naming the skin file, the
// control and the attribute. Each program calls this once at start.
void InstallSkinFailureLog();
