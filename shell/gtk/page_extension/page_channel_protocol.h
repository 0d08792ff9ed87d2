#pragma once
// What the UI process and the web-process extension say to each other about page calls. Both
// sides include this, and nothing else crosses between them.

namespace shell::gtk::page_channel {

// The pages that get the page API: what the extension is handed as it starts, and what it is told
// of a window that opens while it runs. Per page: its id, the page API's script (a function of the
// send function), then the other page scripts in order.
inline constexpr const char* kOwnPagesType = "a(tsas)";
inline constexpr const char* kOwnPageMessage = "own-page";
inline constexpr const char* kOwnPageType = "(tsas)";

// A call, sent by the extension to the view of the page whose page API made it: the command's
// name and its arguments as JSON text, or as the bytes of a buffer.
inline constexpr const char* kCallMessage = "page-call";
inline constexpr const char* kCallType = "(ss)";
inline constexpr const char* kBytesCallMessage = "page-call-bytes";
inline constexpr const char* kBytesCallType = "(say)";

// The answer: resolved or rejected, with the value (or the rejection) as JSON text.
inline constexpr const char* kAnswerMessage = "page-answer";
inline constexpr const char* kAnswerType = "(bs)";

// The address of each document that a frame just below a window's own page starts (the
// application's frame, or what took its place), sent to that page's view; no answer.
inline constexpr const char* kFrameDocumentMessage = "frame-document";
inline constexpr const char* kFrameDocumentType = "(s)";

// A page's alert, confirm or prompt, sent to the view of a window's own page: the origin of the
// frame that is about to ask, just before its dialog, and that its dialog is over (shown or not),
// just after (with the origin again). The word is sent on the way in to the dialog the frame asks;
// no answer to either.
inline constexpr const char* kDialogFromMessage = "dialog-from";
inline constexpr const char* kDialogFromType = "(s)";
inline constexpr const char* kDialogOverMessage = "dialog-over";

// A frame's request for camera, microphone, screen or device names, sent likewise: the origin of
// the frame as its request starts, and again as its promise settles. A permission request that
// arrives meanwhile is one of those under way.
inline constexpr const char* kMediaFromMessage = "media-from";
inline constexpr const char* kMediaOverMessage = "media-over";
inline constexpr const char* kMediaWordType = "(s)";

// The module's file, looked for in the extension folder.
inline constexpr const char* kModuleFile = "libshell-page-channel.so";

}  // namespace shell::gtk::page_channel
