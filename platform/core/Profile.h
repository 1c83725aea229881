// Private-profile (INI file) calls with the Windows rules; own reader and writer over stdio.
//
// Missing file, section or key gives the default; a text read copies at most
// size - 1 characters; an integer read takes the number at the start of the value;
// section and key names match without regard to case; blanks around names and values
// are ignored; CRLF and LF files both read. A write replaces one value, creates what
// is missing and leaves every other line as it was; a NULL value deletes the key.
// Writes replace the file atomically (mode 0600).
#pragma once

#include "platform/core/Types.h"

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int nDefault, LPCSTR fileName);
// Returns the number of characters copied, without the terminating NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPTSTR buffer,
                               DWORD size, LPCSTR fileName);
// FALSE when the file cannot be read or written (a missing file is created), or when a
// name or value holds a line break (it would change other lines of the file).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
