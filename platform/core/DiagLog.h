// A diagnostic log on the standard error, over stdio: one line for each failure that the
// program otherwise passes over (a stream that does not open, a snapshot not saved, an
// FTP or ONVIF error), so that a user can see why a camera does not record or an upload
// fails. Off unless the environment variable NORVANTA_LOG is set to a value other than
// "" and "0". Nothing is written to files.
//
// Every line is "yyyy-mm-dd hh:mm:ss.mmm <area>: <message>" in local time, written with
// one call, so lines of different threads never mix. No line shows the user information
// of an address ("rtsp://user:password@host" reads "rtsp://***@host") or the value of
// an Authorization header. No line holds a control character but the tab: a camera
// name or a server's reply could otherwise drive the terminal; each is shown as "\x1b".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether NORVANTA_LOG turns the log on; read at the first call.
bool IsDiagLogOn();

// A line in the log when it is on; when it is off, nothing is formatted.
void DiagLog(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// DiagLog for a catch block: the message, then ": " and the caught exception's text
// ("unknown exception" for one that is no std::exception).
void DiagLogException(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// A line written whether the log is on or not: for the losses that the user must hear of.
void DiagWarn(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// The text with every whole item that equals one of logins replaced by "***": a login
// as it stands in a path segment, a query value or a message of its own ("hostname u:"),
// never a piece of another word, so a short login leaves the words around it whole.
// An item is bounded by the text's ends or by characters that cannot go on a word
// (a dot or dash goes on one only when a letter or digit follows it: "u.sdp" is one item,
// the "u" of "hostname u." stands alone).
std::string DiagHideLogins(std::string text, std::vector<std::string> logins);

// strerror's text of an error number, safe on any thread.
std::string DiagErrnoText(int err);

// The text with every control character but the tab shown as "\xNN": the C0 ones, DEL,
// and the C1 ones whether UTF-8 (U+0080 to U+009F) or stray bytes 0x80 to 0x9F, which
// a terminal in an 8-bit mode obeys. Other bytes, UTF-8 or not, are kept.
std::string DiagEscapeControls(std::string_view text);

// Writes the text as one line on the standard error, its control characters escaped:
// the one way out for every line the program writes there (the log's own lines and the
// toolkit's messages).
void DiagWriteLine(std::string_view text) noexcept;
