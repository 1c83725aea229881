// A diagnostic log on the standard error, over stdio: one line for each failure that the
// program otherwise passes over (a stream that does not open, a snapshot not saved, an
// FTP or ONVIF error), so that a user can see why a camera does not record or an upload
// fails. Off unless the environment variable NORVANTA_LOG is set to a value other than
// "" and "0". Nothing is written to files.
//
// Every line is "yyyy-mm-dd hh:mm:ss.mmm <area>: <message>" in local time, written with
// one call, so lines of different threads never mix.
#pragma once

#include <string>

// Whether NORVANTA_LOG turns the log on; read at the first call.
bool IsDiagLogOn();

// A line in the log when it is on; when it is off, nothing is formatted.
void DiagLog(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// DiagLog for a catch block: the message, then ": " and the caught exception's text
// ("unknown exception" for one that is no std::exception).
void DiagLogException(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// A line written whether the log is on or not: for the losses that the user must hear of.
void DiagWarn(const char* area, const char* fmt, ...) noexcept __attribute__((format(printf, 2, 3)));

// strerror's text of an error number, safe on any thread.
std::string DiagErrnoText(int err);
