#pragma once

// The pages' messages of the spoken answer, rows of the recorder's own
// (desk/shell/message_routes.h): "Message.CTBJ" (the answer's texts; the
// recording ends) and the record button's press (kRecordStartMessage, from
// the section page's web process; the recording starts on a later turn of
// the main window's loop, never inside the engine's call).

#include "desk/browser/page_messages.h"
#include "desk/shell/voice_recorder.h"

// Adds the rows over `recorder`, working with `window` (both borrowed: the
// rows are made anew with the window's parts and go with them).
void AddVoicePageRows(PageMessageTable& rows, VoiceRecorder& recorder, MainWindowHost& window);
