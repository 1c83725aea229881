/*
 * Runs test code in a forked child inside a fresh network namespace, and plays a WS-Discovery
 * device on that child's loopback. RunInPrivateNetwork forks. The child enters the namespace,
 * brings up lo with a multicast route, runs the function and streams its returned text back
 * through a pipe. The parent reads that text to end of file and turns the child's exit status into
 * a NetworkRun. DiscoveryResponder binds the discovery port and joins the group on loopback; a
 * background thread takes one Probe and sends the scripted answers. Probe() joins that thread, so
 * the probe is read only once sending is over.
 */
#include "DiscoveryResponder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Present only in sanitizer builds: lets the child report its leaks before _exit.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

// These exit codes tell the parent that the environment, not the code under test, stopped the run;
// both map to NetworkRun::NoNamespace.
constexpr int kSkipNoNamespace = 77;
constexpr int kSkipNoMulticast = 78;

// Uses a single write call: a short write counts as failure, and so does a path that cannot be
// opened.
bool WriteText(const char* path, const std::string& text)
{
    int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// In the child: a namespace of its own, as root or through a user namespace.
bool EnterPrivateNetwork()
{
    // Plain unshare needs the privilege to make namespaces. Otherwise a user namespace is made
    // along with the network one. The uid and gid are read first because, inside the new user
    // namespace and before its maps are written, they no longer read as the caller's ids.
    if (unshare(CLONE_NEWNET) == 0) return true;
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    // An unprivileged process must deny setgroups before it may write gid_map. Each map makes the
    // caller root inside with a single id; for example, uid 1000 gives "0 1000 1".
    WriteText("/proc/self/setgroups", "deny");
    return WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

} // namespace

int OpenSockets()
{
    // fstatat with flags 0 follows each /proc link to its target. The descriptor opened for this
    // listing is a directory, so it is not counted.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISSOCK(st.st_mode)) ++count;
    }
    closedir(dir);
    return count;
}

NetworkRun RunInPrivateNetwork(const std::function<std::string()>& fn, std::string* output, std::string* why)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe";
        return NetworkRun::Failed;
    }
    // Flushes stdio buffers so that text pending in them is not written a second time by the
    // child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        *why = "fork failed";
        close(fds[0]);
        close(fds[1]);
        return NetworkRun::Failed;
    }
    if (pid == 0) {
        close(fds[0]);
        // The child leaves only through _exit, so the test process's atexit handlers and static
        // destructors never run in it. Exit code 1 marks a failed pipe write and 2 marks leaks
        // found by the sanitizer.
        if (!EnterPrivateNetwork()) _exit(kSkipNoNamespace);
        // Loopback with multicast; without the route the send fails, without src the
        // probe would leave from 0.0.0.0.
        if (std::system("ip link set lo up && ip link set lo multicast on && "
                        "ip route add 224.0.0.0/4 dev lo src 127.0.0.1") != 0)
            _exit(kSkipNoMulticast);
        std::string text = fn();
        // The weak symbol is non-null only in sanitizer builds; elsewhere the check is skipped.
        if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0) _exit(2);
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    // Closes the parent's write end so that read sees end of file once the child exits. It reads
    // everything before waiting, so a child with more output than the pipe holds cannot block
    // forever.
    close(fds[1]);
    output->clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) output->append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Retries waitpid when a signal interrupts it. A child killed by a signal gets code -1 and is
    // reported as Failed with its raw status.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) return NetworkRun::Ran;
    if (code == kSkipNoNamespace) {
        *why = "cannot create a private network namespace (unshare --net refused)";
        return NetworkRun::NoNamespace;
    }
    if (code == kSkipNoMulticast) {
        *why = "cannot set up multicast on the private loopback (ip failed)";
        return NetworkRun::NoNamespace;
    }
    *why = "the search process failed with status " + std::to_string(status);
    return NetworkRun::Failed;
}

// If any step fails, the socket is closed and left at -1, no thread starts, and Ready() reports
// false.
DiscoveryResponder::DiscoveryResponder(std::vector<std::string> answers, std::chrono::milliseconds gap)
    : m_answers(std::move(answers)), m_gap(gap)
{
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Binding to any address on the discovery port lets datagrams sent to the group arrive; the
    // membership is taken on the loopback interface.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(3702);
    ip_mreq group{};
    group.imr_multiaddr.s_addr = inet_addr("239.255.255.250");
    group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 || setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        if (m_socket >= 0) close(m_socket);
        m_socket = -1;
        return;
    }
    // The thread starts last, once every member it reads is set.
    m_thread = std::thread(&DiscoveryResponder::Run, this);
}

DiscoveryResponder::~DiscoveryResponder()
{
    // Joins before closing, because Run may still be polling or sending on the socket.
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) close(m_socket);
}

std::string DiscoveryResponder::Probe()
{
    // Joining orders the thread's write of m_probe before this read. Probe returns only after
    // every answer has gone out, or after the 15 s wait ran out with m_probe still empty.
    if (m_thread.joinable()) m_thread.join();
    return m_probe;
}

void DiscoveryResponder::Run()
{
    pollfd p{m_socket, POLLIN, 0};
    // Takes only the first datagram. A time-out or a read error leaves m_probe empty and sends
    // nothing.
    if (poll(&p, 1, 15000) <= 0) return;
    char buffer[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0) return;
    m_probe.assign(buffer, static_cast<std::size_t>(n));
    // The gap comes before each answer, the first included, and each answer goes unicast to the
    // probe's source; with 3 answers and a 30 ms gap, the last one leaves about 90 ms after the
    // probe.
    for (const std::string& answer : m_answers) {
        std::this_thread::sleep_for(m_gap);
        sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}
