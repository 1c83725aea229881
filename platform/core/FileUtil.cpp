#include "platform/core/FileUtil.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// One save at a time in this process: a save's clean-up must never take another
// save's temporary file for a leftover.
std::mutex g_saveLock;

// Temporary copies are "<name>.tmp-XXXXXX", XXXXXX from mkstemp.
const char kTempMark[] = ".tmp-";
constexpr size_t kTempSuffix = 6;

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

bool IsTempCopyOf(const char* entry, const std::string& name)
{
    size_t len = std::strlen(entry);
    size_t head = name.size() + sizeof kTempMark - 1;
    if (len != head + kTempSuffix || name.compare(0, name.size(), entry, name.size()) != 0
        || std::strncmp(entry + name.size(), kTempMark, sizeof kTempMark - 1) != 0)
        return false;
    for (size_t i = head; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(entry[i]);
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

void RemoveLeftoversOf(const std::string& target)
{
    std::string folder = FolderOf(target);
    std::string name = NameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    int saved = errno;
    while (dirent* e = ::readdir(dir)) {
        if (IsTempCopyOf(e->d_name, name)) ::unlink((folder + "/" + e->d_name).c_str());
    }
    ::closedir(dir);
    errno = saved;
}

} // namespace

bool ReadWholeFile(const char* path, std::string& out, size_t maxSize)
{
    out.clear();
    if (!path) {
        errno = EINVAL;
        return false;
    }
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    struct stat st{};
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > maxSize) {
        std::fclose(f);
        errno = EFBIG;
        return false;
    }
    char buf[8192];
    size_t n;
    bool tooBig = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxSize) {  // grew while read, or no regular file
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
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(g_saveLock);
    RemoveLeftoversOf(ResolveLinks(path));
}

bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned mode)
{
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    std::lock_guard<std::mutex> lock(g_saveLock);
    std::string target = ResolveLinks(path);
    RemoveLeftoversOf(target);
    std::string tmp = target + kTempMark + std::string(kTempSuffix, 'X');
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode_t(mode)) == 0 && WriteAll(fd, static_cast<const char*>(data), size)
              && ::fsync(fd) == 0;
    int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        ok = ::rename(tmp.c_str(), target.c_str()) == 0;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = err ? err : EIO;
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
