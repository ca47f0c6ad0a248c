#pragma once

// How the layer's traffic travels between the browser process and the web
// processes: every message is an engine user message whose parameters are a
// GVariant. Process messages of the program travel under one name of their
// own, so a page can never pose as the layer's internal traffic.

#include <glib.h>

#include <cstdint>

#include "platform/cef/cef_process_message.h"
#include "platform/glib/gobject_ptr.h"

namespace cef_wire {

// A process message of the program: (name: ay, arguments: av, sender: x).
// The sender is the frame whose document sent it from a web process, 0 for
// what the render side sent as the browser's and for everything the
// browser process sends.
constexpr char kProcessMessage[] = "cef.message";
// Render to browser: a frame's document got a script context
// (frame id: x, parent id: x, is main: b, name: ay, url: ay).
constexpr char kFrameCommitted[] = "cef.frame";
// Render to browser: a frame went away (frame id: x).
constexpr char kFrameGone[] = "cef.frame-gone";
// Render to browser: a sub-frame finished loading (frame id: x, url: ay).
constexpr char kFrameLoaded[] = "cef.frame-loaded";
// Browser to render: run script in a frame (frame id: x, code: ay, url: ay, line: i).
constexpr char kExecuteScript[] = "cef.execute";
// Browser to render: load an address into a sub-frame (frame id: x, url: ay).
constexpr char kLoadUrl[] = "cef.load-url";

// Value trees deeper than this are neither sent nor accepted.
constexpr int kMaxDepth = 48;

// Floating GVariant of type "av", or null when the tree is too deep.
GVariant* EncodeList(CefListValue& list);
// The list, or null when the variant is not a well-formed encoded list.
CefRefPtr<CefListValue> DecodeList(GVariant* variant);

// Floating GVariant "(ayavx)", or null when the arguments cannot be sent.
// The last field is the sending frame's id (below 2^31), with
// kSentInUserEvent added when the frame sent it while it handled an input
// event of the user's.
GVariant* EncodeMessage(CefProcessMessage& message, int64_t sender_frame_id = 0,
                        bool in_user_event = false);
// The received message (read-only arguments, the sender's frame id, whether
// it was sent in the user's event), or null when malformed.
CefRefPtr<CefProcessMessage> DecodeMessage(GVariant* variant);
inline constexpr int64_t kSentInUserEvent = int64_t{1} << 62;

// EncodeMessage for a message about to be sent: one that cannot be sent is
// logged. The result is owned (not floating); null when it cannot be sent.
glib::GVariantPtr EncodeOutgoing(CefProcessMessage& message, int64_t sender_frame_id = 0,
                                 bool in_user_event = false);

// Strings travel as byte arrays, so any text (even with NUL) arrives whole.
GVariant* Bytes(const std::string& text);
std::string TextOf(GVariant* bytes);
// The text of the byte array at `index` of a tuple.
std::string TextAt(GVariant* tuple, gsize index);

}  // namespace cef_wire
