// Whole-file reads and crash-safe whole-file writes; POSIX.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads the whole file; false when it cannot be opened or read, with errno saying why
// (ENOENT: there is no such file; EISDIR: a folder is in its place; EFBIG: it is longer
// than maxSize bytes, and nothing of it was read).
bool ReadWholeFile(const char* path, std::string& out, size_t maxSize = size_t(-1));

// Writes a temporary file beside the file and renames it over the file, flushed to
// disk, so a crash leaves either the old or the new contents. A symbolic link is
// written through: its final target is replaced and the link stays. The file gets the
// mode given (owner read/write by default: the data files hold passwords). Leftover
// temporary copies of this file from an interrupted save are removed first. False,
// with errno set, when nothing was written.
bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned mode = 0600);

// Removes the temporary copies of this file that interrupted saves left beside it
// (or beside its link target).
void RemoveLeftoverCopies(const char* path);

// The file a path names once symbolic links are followed (the path itself when it is
// no link); a dangling link gives the missing target's path.
std::string ResolveLinks(const std::string& path);

// True when a new file can be made in the folder (tried, not guessed from the mode).
bool CanWriteFolder(const char* folder);

} // namespace platform
