// Whole-file reads and crash-safe whole-file writes; POSIX.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads the whole file; false when it cannot be opened or read, with errno saying why
// (ENOENT: there is no such file).
bool ReadWholeFile(const char* path, std::string& out);

// Writes a temporary file in the same folder, flushes it to disk and renames it over
// path, so a crash leaves either the old or the new contents. The file gets the mode
// given (owner read/write by default: the data files hold passwords).
bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned mode = 0600);

} // namespace platform
