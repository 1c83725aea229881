#include "platform/core/FileUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Copies beside the file are "<name>.tmp-XXXXXX", hidden ones ".<name>.<pid>-<n>.part".
constexpr std::string_view kBesideMark = ".tmp-";
constexpr size_t kBesideRandom = 6;
constexpr std::string_view kHiddenEnd = ".part";

// The copies of writes under way in this process, by path: a clean-up never takes
// one of them for a leftover. A write enters its copy before it makes the file and
// leaves it once the copy is renamed or removed. Never destroyed: a capture thread
// may still save while the program's statics are torn down.
struct CopiesInFlight {
    std::mutex lock;
    std::set<std::string> paths;
};

CopiesInFlight& Copies()
{
    static auto* copies = new CopiesInFlight;
    return *copies;
}

bool EnterCopy(const std::string& copy)
{
    std::lock_guard<std::mutex> l(Copies().lock);
    return Copies().paths.insert(copy).second;
}

void LeaveCopy(const std::string& copy)
{
    std::lock_guard<std::mutex> l(Copies().lock);
    Copies().paths.erase(copy);
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CopyName(const std::string& name, bool hidden)
{
    if (hidden) {
        static std::atomic<unsigned> counter{0};
        return "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + std::string(kHiddenEnd);
    }
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string copy = name + std::string(kBesideMark);
    for (size_t i = 0; i < kBesideRandom; ++i) copy += kChars[pick(random)];
    return copy;
}

// The name of the file whose temporary copy this folder entry is, in either form;
// empty when it is none.
std::string_view CopiedName(std::string_view entry)
{
    if (entry.size() > kBesideMark.size() + kBesideRandom) {
        const std::string_view head = entry.substr(0, entry.size() - kBesideRandom);
        const std::string_view tail = entry.substr(head.size());
        if (head.ends_with(kBesideMark) && std::all_of(tail.begin(), tail.end(), IsAsciiAlnum))
            return head.substr(0, head.size() - kBesideMark.size());
    }
    if (entry.size() > 1 + kHiddenEnd.size() && entry[0] == '.' && entry.ends_with(kHiddenEnd)) {
        const std::string_view inner = entry.substr(1, entry.size() - 1 - kHiddenEnd.size());
        const size_t dot = inner.rfind('.');
        if (dot != std::string_view::npos && dot > 0) {
            const std::string_view unique = inner.substr(dot + 1);
            const size_t dash = unique.find('-');
            if (dash != std::string_view::npos && IsDigits(unique.substr(0, dash)) && IsDigits(unique.substr(dash + 1)))
                return inner.substr(0, dot);
        }
    }
    return {};
}

bool WriteAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InFolder(const std::string& folder, std::string_view entry)
{
    return (folder == "/" ? std::string() : folder) + "/" + std::string(entry);
}

void RemoveCopies(const std::string& folder, const std::function<bool(std::string_view)>& ofFile)
{
    const int saved = errno;
    std::vector<std::string> found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string_view name = CopiedName(e->d_name);
            if (!name.empty() && ofFile(name)) found.push_back(InFolder(folder, e->d_name));
        }
        ::closedir(dir);
    }
    if (!found.empty()) {
        std::lock_guard<std::mutex> l(Copies().lock);
        for (const std::string& copy : found)
            if (!Copies().paths.count(copy)) ::unlink(copy.c_str());
    }
    errno = saved;
}

// Makes the copy, entered as under way; -1 with errno set when none could be made.
int CreateCopy(const std::string& folder, const std::string& name, const WholeFileWrite& how, std::string& copy)
{
    const mode_t perm = how.mode == kUmaskMode ? 0666 : 0600;
    for (int attempt = 0; attempt < 100; ++attempt) {
        copy = InFolder(folder, CopyName(name, how.hidden));
        if (!EnterCopy(copy)) continue;
        // A link planted at the copy's name is never followed: the next name is tried.
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm);
        if (fd >= 0) return fd;
        const int err = errno;
        LeaveCopy(copy);
        errno = err;
        if (err != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The copies of the file (once its links are followed) that interrupted writes left.
void RemoveCopiesOf(const std::string& target)
{
    const std::string name = NameOf(target);
    RemoveCopies(FolderOf(target), [&name](std::string_view copied) { return copied == name; });
}

} // namespace

FILE* OpenRegularFile(const char* path, bool followLinks)
{
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) return nullptr;
    struct stat st{};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    // A regular file's reads never wait; stdio gets the descriptor as a plain open's.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

bool ReadWholeFile(const char* path, std::string& out, size_t maxSize)
{
    out.clear();
    if (!path) {
        errno = EINVAL;
        return false;
    }
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    struct stat st{};
    if (::fstat(::fileno(f), &st) == 0 && uint64_t(st.st_size) > maxSize) {
        std::fclose(f);
        errno = EFBIG;
        return false;
    }
    char buf[8192];
    size_t n;
    bool tooBig = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxSize) {  // grew while read
            tooBig = true;
            break;
        }
        out.append(buf, n);
    }
    bool ok = !tooBig && !std::ferror(f);
    int err = tooBig ? EFBIG : errno;
    std::fclose(f);
    if (!ok) {
        out.clear();
        errno = err ? err : EIO;
    }
    return ok;
}

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[4096];
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0) return current;  // no link (or nothing there): this is the file
        std::string link(buf, size_t(n));
        current = !link.empty() && link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    return current;  // a loop: the write fails on it as the open would
}

void RemoveLeftoverCopies(const char* path)
{
    if (path && *path) RemoveCopiesOf(ResolveLinks(path));
}

void RemoveLeftoverCopiesIn(const char* folder, const std::function<bool(std::string_view name)>& ofFile)
{
    if (folder && *folder) RemoveCopies(folder, ofFile);
}

FileIdentity IdentityOf(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0) return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool WriteFileAtomic(const char* path, const void* data, size_t size, const WholeFileWrite& how,
                     FileIdentity* written)
{
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    const std::string target = how.followLinks ? ResolveLinks(path) : std::string(path);
    const std::string folder = FolderOf(target);
    struct stat st{};
    // A link left at the name (not followed) is replaced like a file.
    if (how.onlyOverFiles && ::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return false;
    }
    if (how.removeLeftovers) RemoveCopiesOf(target);
    std::string copy;
    const int fd = CreateCopy(folder, NameOf(target), how, copy);
    if (fd < 0) return false;
    bool ok = (how.mode == kUmaskMode || ::fchmod(fd, mode_t(how.mode)) == 0)
              && WriteAll(fd, static_cast<const char*>(data), size) && (!how.durable || ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (ok && written) *written = IdentityOf(fd); // renaming keeps all of it
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(copy.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) ::unlink(copy.c_str());
    LeaveCopy(copy);
    if (!ok) {
        errno = err ? err : EIO;
        return false;
    }
    if (how.durable) {
        // Makes the rename itself durable.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool CanWriteFolder(const char* folder)
{
    if (!folder || !*folder) return false;
    std::string probe = std::string(folder);
    if (probe.back() != '/') probe += '/';
    probe += ".norvanta-probe-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace platform
