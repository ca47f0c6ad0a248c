#pragma once

// What the recorder takes of the main window and its pages, routed beside
// the work (desk/shell/message_routes.h). The pages' rows: "Message.CTBJ"
// (the answer's texts; the recording ends) and the record button's press
// (kRecordStartMessage, from the section page's web process; the recording
// starts on a later turn of the main window's loop, never inside the
// engine's call). The window's messages: WM_MRDK_RECORD_STOP,
// WM_MRDK_RECORD_FINISHED (the recorder's own, as it finishes a file) and
// WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER.
//
// Each works over any VoiceRecorder, so that the main window's tests route
// their stand-in recorder the way the feature routes MainVoiceRecorder.

#include "desk/browser/page_messages.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/voice_recorder_role.h"

// Adds the rows over `recorder`, working with `window` (both borrowed: the
// rows are made anew with the window's parts and go with them).
void AddVoicePageRows(PageMessageTable& rows, VoiceRecorder& recorder, MainWindowHost& window);

// Routes the window's three messages to `recorder` (borrowed as the rows
// are): the stop ends the recording (StopAndRestoreLine), the finished file
// and the browser's turn upload the answer the main browser client's pages
// described (the start values while there is no client).
void RouteVoiceWindowMessages(MessageRoutes& routes, VoiceRecorder& recorder);

// WM_MRDK_RECORD_STOP and "Message.CTBJ": a running recording ends and a
// muted or silent analog input line is switched back on.
void StopAndRestoreLine(VoiceRecorder& recorder);
