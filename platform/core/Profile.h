// Private-profile (INI file) calls with the Windows rules; own reader and writer over stdio.
//
// Missing file, section or key gives the default; a text read copies at most
// size - 1 characters; an integer read takes the number at the start of the value;
// section and key names match without regard to case; blanks around names and values
// are ignored; CRLF and LF files both read. A write replaces one value, creates what
// is missing and leaves every other line as it was; a NULL value deletes the key.
// A UTF-8 byte-order mark in front (a Windows editor's) is skipped and kept.
// Writes replace the file atomically (mode 0600), through a symbolic link. A link
// whose target is missing is a file that cannot be read: it is neither read nor
// written.
// A file longer than PROFILE_MAX_SIZE is no settings file: it is neither read nor
// written (reads give the defaults, writes fail).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Types.h"

constexpr size_t PROFILE_MAX_SIZE = 1 << 20;

// Returns the number of characters copied, without the terminating NUL.
// leadingSection: see WritePrivateProfileKeys.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPTSTR buffer,
                               DWORD size, LPCSTR fileName, LPCSTR leadingSection = nullptr);
// FALSE when the file cannot be read or written (a missing file is created), or when a
// name or value holds a line break (it would change other lines of the file).
// bAdoptLeading: see WritePrivateProfileKeys.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName,
                                BOOL bAdoptLeading = FALSE);

// Several keys of one section written in one atomic replacement of the file: after a
// crash the file holds all of them or none. Each key follows the rules of
// WritePrivateProfileStringA; when one is refused, nothing is written.
struct PROFILEKEY {
    LPCSTR key;
    LPCSTR value;
};
//
// Keys before a file's first section line belong to no section by the Windows rules;
// they are what is left when that line was damaged. A reader given leadingSection
// takes them as that section's when the file has no line for it, and a write to it
// with bAdoptLeading puts the line back in front of them.
BOOL WritePrivateProfileKeys(LPCSTR section, const PROFILEKEY* keys, size_t count, LPCSTR fileName,
                             BOOL bAdoptLeading = FALSE);

// One read of a private-profile file, for several lookups under the same rules as the
// calls above.
class CProfileFile {
public:
    // FALSE when the file exists but cannot be read (errno says why: EISDIR, EACCES,
    // EFBIG for a file over PROFILE_MAX_SIZE, ENOENT for a link to a missing file,
    // ...); a missing file reads as empty. leadingSection: see WritePrivateProfileKeys.
    BOOL Read(LPCSTR fileName, LPCSTR leadingSection = nullptr);
    // TRUE when the last Read found a file (one it could read).
    BOOL Exists() const { return m_bExists; }
    BOOL HasKey(LPCSTR section, LPCSTR key) const;
    DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPTSTR buffer, DWORD size) const;
    UINT GetInt(LPCSTR section, LPCSTR key, int nDefault) const;
    // The whole value, however long, for a reader that must know it did not fit its
    // buffer; FALSE (and value empty) when the key is missing.
    BOOL GetText(LPCSTR section, LPCSTR key, std::string& value) const;

private:
    bool Find(LPCSTR section, LPCSTR key, std::string& value) const;
    std::vector<std::string> m_lines;  // without their line ends
    std::string m_strLeading;          // the section that takes keys before any section line
    BOOL m_bExists = FALSE;
};
