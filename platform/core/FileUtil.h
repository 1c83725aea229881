// Whole-file reads and crash-safe whole-file writes; POSIX.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// errno for a name that holds no regular file: a pipe, a socket or a device.
constexpr int kNotRegularFile = EINVAL;

// Opens a regular file for reading ("rb"), never waiting on what stands at its name (a
// pipe without a writer would hold a plain open for ever). nullptr with errno set when
// it cannot be opened: ENOENT there is none, EISDIR a folder is in its place,
// kNotRegularFile a pipe, a socket or a device is. With followLinks false a symbolic
// link at the name is not followed: ELOOP.
FILE* OpenRegularFile(const char* path, bool followLinks = true);

// Reads the whole file; false when it cannot be opened or read, with errno saying why
// (as OpenRegularFile, and EFBIG: it is longer than maxSize bytes, and nothing of it was
// read).
bool ReadWholeFile(const char* path, std::string& out, size_t maxSize = size_t(-1));

// Leaves a file mode as the process's umask makes it for any new file (0666 less the
// umask), rather than setting it.
constexpr unsigned kUmaskMode = ~0u;

// How WriteFileAtomic writes; the defaults are the data files' way.
struct WholeFileWrite {
    // Mode of the written file; the data files hold passwords, so owner-only.
    unsigned mode = 0600;
    // The file and its rename reach the disk before the write counts as done.
    bool durable = true;
    // The temporary copy is hidden (".<name>.<pid>-<n>.part") instead of lying beside
    // the file as "<name>.tmp-XXXXXX", so that nobody browsing or searching the folder
    // for its kind of file meets it.
    bool hidden = false;
    // Copies of this file that interrupted writes left are removed first (which reads
    // the whole folder).
    bool removeLeftovers = true;
    // A symbolic link at the name is written through (its final target is replaced and
    // the link stays), as the owner of a data file may keep it elsewhere. Off, the
    // link itself is replaced: for a folder others can write, where a planted link
    // would have the program create or replace a file anywhere it may write.
    bool followLinks = true;
    // Only a regular file (or nothing) at the name is replaced: a pipe, a socket or a
    // device there is no copy of the data but something the user put there, and the
    // write fails with kNotRegularFile (a folder: EISDIR). Off, it is replaced too.
    bool onlyOverFiles = true;
};

// Tells one file from another that was put at the same path later: a link, a copy
// renamed over it, or a new file that got the inode number of a removed one.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0; // 0: no file
    long long size = -1;
    long long modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; an empty one (inode 0) when it cannot be read.
FileIdentity IdentityOf(int fd);

// Writes the data into a temporary copy beside the file and renames that over the
// file, so a crash leaves either the old or the new contents, never a mix. The copy
// never follows a link in its place. False, with errno set, when nothing was written;
// the copy is gone then. written, when given, gets the identity of the file written.
bool WriteFileAtomic(const char* path, const void* data, size_t size, const WholeFileWrite& how = {},
                     FileIdentity* written = nullptr);

// Removes the temporary copies of this file that interrupted writes left beside it
// (or beside its link target).
void RemoveLeftoverCopies(const char* path);

// Removes the temporary copies that interrupted writes left in the folder for the
// files whose names ofFile accepts. The copies of writes still under way in this
// process are kept.
void RemoveLeftoverCopiesIn(const char* folder, const std::function<bool(std::string_view name)>& ofFile);

// The file a path names once symbolic links are followed (the path itself when it is
// no link); a dangling link gives the missing target's path.
std::string ResolveLinks(const std::string& path);

// True when a new file can be made in the folder (tried, not guessed from the mode).
bool CanWriteFolder(const char* folder);

} // namespace platform
