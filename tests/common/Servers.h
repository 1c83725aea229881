// Real RTSP and FTP servers for tests, each run as a child process on 127.0.0.1
// with a free port. Each object starts its server, waits until it listens and
// stops it (the whole process group) when it goes out of scope.
//
//   RtspTestServer rtsp;            ASSERT_TRUE(rtsp.ok()) << rtsp.error();
//   rtsp.url("moving720")           rtsp://127.0.0.1:PORT/moving720
//   rtsp.url("secure720", RtspTestServer::kUser, RtspTestServer::kPassword)
//   RtspTestServer slow({.fps = 1, .describeDelaySeconds = 2});
//   RtspTestServer digest({.logins = {{"us er", "p@ss"}}, .digest = true});
//   rtsp.freeze(), rtsp.thaw()      stop and continue the server process (SIGSTOP):
//                                   it still accepts connections but answers nothing
//   rtsp.describes("secure720")     when DESCRIBE requests came for a path, and
//   rtsp.tries("secure720")         the first of each connection (seconds of the
//                                   steady clock)
//
//   FtpTestServer ftp;              ASSERT_TRUE(ftp.ok()) << ftp.error();
//   ftp.port(), ftp.root() (a temporary folder), FtpTestServer::kUser/kPassword;
//   it refuses passive mode unless made with FtpTestServer(false)
//   FtpTestServer late({.port = p, .failDelaySeconds = 4, .password = "other"});
//   ftp.setPassword("...")          the password the next login must give
//   ftp.logins(), ftp.refusedLogins() the logins the server has seen so far
//
// stop() ends a server early, freeze() and thaw() stop and continue it (both kinds);
// testservers::UnusedLocalPort() gives a closed port.
//
//   SilentPort silent;              ASSERT_TRUE(silent.ok()) << silent.error();
//   silent.port()                   a port on 127.0.0.1 whose connects neither succeed
//                                   nor fail: a camera that cannot be reached
//
// RTSP paths: moving720, moving1080 (a bouncing ball), still720, still1080
// (colour bars), secure720, secure1080 (the ball, only with the credentials),
// faint720 (a dark grey ball), cam1 ... cam9 (the ball at 640x360), mjpeg720 (the
// ball as Motion JPEG) and notiming720 (H.264 without timing information): the
// last two state no frame rate. Live/Main (the ball at 640x360 under a path with
// capitals); "Live/Main?profile=Profile_1" (the same, as an ONVIF camera names a
// stream) answers only with that path and query; locked720 answers every DESCRIBE
// with 403 Forbidden.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/common/TempDir.h"

extern char** environ;

namespace testservers {

// The folder holding the server scripts: NORVANTA_FIXTURES if set, else the
// fixtures folder beside this header.
inline std::filesystem::path FixtureDir()
{
    if (const char* env = std::getenv("NORVANTA_FIXTURES"); env && *env) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
}

// 127.0.0.1:port (port 0: any free one, for bind).
inline sockaddr_in LoopbackAddress(int port = 0)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
inline int UnusedLocalPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a = LoopbackAddress();
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool CanConnect(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = LoopbackAddress(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A TCP connect to port of 127.0.0.1 that has neither succeeded nor failed after
// waitMs: the SYN went unanswered.
inline bool ConnectHangs(int port, int waitMs)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = LoopbackAddress(port);
    bool pending = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == EINPROGRESS;
    if (pending) {
        pollfd p{fd, POLLOUT, 0};
        pending = ::poll(&p, 1, waitMs) == 0;
    }
    ::close(fd);
    return pending;
}

// A server script run by /usr/bin/python3 in a process group of its own. It
// prints "PORT <n>" once it listens.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    // With quiet set, what the server says on its standard error is dropped.
    bool Start(const std::string& script, const std::vector<std::string>& args, bool quiet = false)
    {
        std::vector<std::string> argv{"/usr/bin/python3", (FixtureDir() / script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& s : argv) cargv.push_back(s.data());
        cargv.push_back(nullptr);

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return Fail("pipe: " + std::string(strerror(errno)));
        posix_spawn_file_actions_t fa;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        if (quiet) posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Nothing else of the test's: a socket it holds open (an upload's data
        // connection) must close when the test closes it, not live on in the server.
        posix_spawn_file_actions_addclosefrom_np(&fa, STDERR_FILENO + 1);
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attr, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        int rc = posix_spawn(&m_pid, cargv[0], &fa, &attr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        ::close(fds[1]);
        m_out = fds[0];
        if (rc != 0) {
            m_pid = 0;
            return Fail("cannot run " + script + ": " + strerror(rc));
        }

        // Read the port line; a server that has not listened within 15 s failed.
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_port == 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return Fail(script + " did not report its port in time");
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return Fail(script + " ended before it listened");
            text.append(buf, size_t(n));
            auto at = text.find("PORT ");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                m_port = std::atoi(text.c_str() + at + 5);
        }
        if (!CanConnect(m_port)) return Fail(script + " reported a port it does not listen on");
        return true;
    }

    // Sends a signal to the server's process group.
    void Signal(int sig)
    {
        if (m_pid > 0) ::kill(-m_pid, sig);
    }

    void Stop()
    {
        if (m_pid > 0) {
            ::kill(-m_pid, SIGCONT); // a frozen server could not act on SIGTERM
            ::kill(-m_pid, SIGTERM);
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 300 && !gone; ++i) {
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid) gone = true;
                else std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!gone) {
                ::kill(-m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
            m_pid = 0;
        }
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
        m_port = 0;
    }

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    const std::string& error() const { return m_error; }

private:
    bool Fail(const std::string& why)
    {
        m_error = why;
        Stop();
        return false;
    }

    pid_t m_pid = 0;
    int m_out = -1;
    int m_port = 0;
    std::string m_error;
};

} // namespace testservers

// GStreamer RTSP server with H.264 test patterns. With shared set, the clients of
// one path share one encoder (for many clients at once); fps sets the frame rate of
// every path; every DESCRIBE is answered describeDelaySeconds late.
class RtspTestServer {
public:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "secret";

    struct Options {
        bool shared = false;
        int fps = 30;
        double describeDelaySeconds = 0;
        // More logins (user name, password) for the protected paths, and whether the
        // server asks for Digest instead of Basic authentication.
        std::vector<std::pair<std::string, std::string>> logins = {};
        bool digest = false;
        // Keeps the server's own messages off the test's standard error, for tests
        // that read what the program writes there.
        bool quiet = false;
    };

    explicit RtspTestServer(bool shared = false) : RtspTestServer(Options{.shared = shared}) {}
    explicit RtspTestServer(const Options& o)
    {
        std::vector<std::string> args{"--port", "0", "--user", kUser, "--password", kPassword,
                                      "--fps", std::to_string(o.fps), "--events", m_events.string()};
        if (o.shared) args.push_back("--shared");
        if (o.describeDelaySeconds > 0)
            args.insert(args.end(), {"--describe-delay", std::to_string(o.describeDelaySeconds)});
        for (const auto& [user, password] : o.logins) args.insert(args.end(), {"--login", user, password});
        if (o.digest) args.insert(args.end(), {"--auth", "digest"});
        m_proc.Start("rtsp_server.py", args, o.quiet);
    }

    bool ok() const { return m_proc.ok(); }
    const std::string& error() const { return m_proc.error(); }
    int port() const { return m_proc.port(); }
    std::string host() const { return "127.0.0.1"; }
    // Ends the server now (a camera that goes away); port() is then 0.
    void stop() { m_proc.Stop(); }
    // Stops and continues the server process: a frozen camera keeps its connections
    // and accepts new ones (through the backlog) but answers nothing.
    void freeze() { m_proc.Signal(SIGSTOP); }
    void thaw() { m_proc.Signal(SIGCONT); }
    // rtsp://[user:password@]127.0.0.1:PORT/path
    std::string url(const std::string& path, const std::string& user = "",
                    const std::string& password = "") const
    {
        std::string cred = user.empty() ? "" : user + ":" + password + "@";
        return "rtsp://" + cred + host() + ":" + std::to_string(port()) + "/" + path;
    }
    // When DESCRIBE requests came for path, all of them or only the first of each
    // connection (a camera's try): seconds of std::chrono::steady_clock, as the
    // server saw them, before it checked any login.
    std::vector<double> describes(const std::string& path) const { return Describes(path, false); }
    std::vector<double> tries(const std::string& path) const { return Describes(path, true); }

private:
    std::vector<double> Describes(const std::string& path, bool firstOfConnection) const
    {
        std::vector<double> times;
        std::vector<std::string> seen;
        if (FILE* f = fopen(m_events.c_str(), "r")) {
            char line[512], where[400], client[32];
            double t = 0;
            while (fgets(line, sizeof line, f)) {
                if (sscanf(line, "describe %399s %31s %lf", where, client, &t) != 3 || where != "/" + path) continue;
                if (firstOfConnection) {
                    if (std::find(seen.begin(), seen.end(), client) != seen.end()) continue;
                    seen.push_back(client);
                }
                times.push_back(t);
            }
            fclose(f);
        }
        return times;
    }

    TempDir m_conf;
    std::filesystem::path m_events = m_conf.path() / "events";
    testservers::ServerProcess m_proc;
};

// pyftpdlib server with one user whose home is a fresh temporary folder; a bad
// password is refused at once unless failDelaySeconds says otherwise.
class FtpTestServer {
public:
    static constexpr const char* kUser = "camera";
    static constexpr const char* kPassword = "upload";

    struct Options {
        int port = 0; // 0: a free one
        // The server refuses passive mode, so a working transfer shows that the client
        // used active mode.
        bool activeOnly = true;
        double failDelaySeconds = 0; // a bad password is refused this late
        std::string password = kPassword;
        std::string refuseFiles{}; // when set, every upload is refused with "550 <this>"
    };

    explicit FtpTestServer(bool activeOnly = true) : FtpTestServer(Options{.activeOnly = activeOnly}) {}
    explicit FtpTestServer(const Options& o)
    {
        // The server reads the password at every login, so setPassword applies at once.
        setPassword(o.password);
        std::vector<std::string> args{"--port", std::to_string(o.port), "--root", m_root.path().string(),
                                      "--user", kUser, "--password-file", m_passwordFile.string(),
                                      "--events", m_events.string()};
        if (o.activeOnly) args.push_back("--active-only");
        if (o.failDelaySeconds > 0) args.insert(args.end(), {"--fail-delay", std::to_string(o.failDelaySeconds)});
        if (!o.refuseFiles.empty()) args.insert(args.end(), {"--refuse-files", o.refuseFiles});
        m_proc.Start("ftp_server.py", args);
    }

    bool ok() const { return m_proc.ok(); }
    const std::string& error() const { return m_proc.error(); }
    int port() const { return m_proc.port(); }
    std::string host() const { return "127.0.0.1"; }
    // Ends the server now, keeping its root folder; port() is then 0.
    void stop() { m_proc.Stop(); }
    // A stalled server: keeps its connections and answers nothing until thawed.
    void freeze() { m_proc.Signal(SIGSTOP); }
    void thaw() { m_proc.Signal(SIGCONT); }
    // The password that the next login must give.
    void setPassword(const std::string& password)
    {
        const std::filesystem::path tmp = m_passwordFile.string() + ".new";
        if (FILE* f = fopen(tmp.c_str(), "w")) {
            fputs(password.c_str(), f);
            fclose(f);
        }
        std::error_code ec;
        std::filesystem::rename(tmp, m_passwordFile, ec);
    }
    // The server's root folder (the user's home) on the local disk.
    const std::filesystem::path& root() const { return m_root.path(); }
    // Logins the server has accepted and refused so far.
    int logins() const { return CountEvents("login"); }
    int refusedLogins() const { return CountEvents("login refused"); }
    std::string url() const { return "ftp://" + host() + ":" + std::to_string(port()) + "/"; }

private:
    int CountEvents(const std::string& what) const
    {
        int n = 0;
        if (FILE* f = fopen(m_events.c_str(), "r")) {
            char line[64];
            while (fgets(line, sizeof line, f))
                if (line == what + "\n") ++n;
            fclose(f);
        }
        return n;
    }

    TempDir m_root; // made before the server starts, removed after it stops
    TempDir m_conf;
    std::filesystem::path m_passwordFile = m_conf.path() / "password";
    std::filesystem::path m_events = m_conf.path() / "events";
    testservers::ServerProcess m_proc;
};

// A port on 127.0.0.1 where a connect waits and never completes, as with a camera
// whose packets are lost on the way. It listens with no room in its accept queue
// and one connection of its own fills that queue, never accepted: the kernel then
// drops every further SYN, so a client neither connects nor is refused until its
// own timeout.
class SilentPort {
public:
    SilentPort()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0 || m_filler < 0) {
            Fail("socket");
            return;
        }
        sockaddr_in a = testservers::LoopbackAddress();
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            Fail("bind");
            return;
        }
        if (::listen(m_listen, 0) != 0) {
            Fail("listen");
            return;
        }
        if (::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Fail("connect");
            return;
        }
        const int port = ntohs(a.sin_port);
        // A connect must stay in progress: neither accepted nor refused.
        if (!testservers::ConnectHangs(port, 1000)) {
            Fail("a connect to the full queue was answered", false);
            return;
        }
        m_port = port;
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    ~SilentPort()
    {
        if (m_filler >= 0) ::close(m_filler);
        if (m_listen >= 0) ::close(m_listen);
    }

    bool ok() const { return m_port > 0; }
    const std::string& error() const { return m_error; }
    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1"; }

private:
    void Fail(const std::string& what, bool withErrno = true)
    {
        m_error = "silent port: " + what + (withErrno ? std::string(": ") + strerror(errno) : std::string());
    }

    int m_listen = -1;
    int m_filler = -1;
    int m_port = 0;
    std::string m_error;
};
