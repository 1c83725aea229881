// The test servers themselves: they listen, serve their paths and stop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "tests/common/Servers.h"

namespace {

// Sends one RTSP DESCRIBE and returns the status line of the answer.
std::string Describe(int port, const std::string& url)
{
    // Only the loopback address is dialled, at the port the server reported.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    // A five-second receive timeout keeps a server that never answers from hanging the test; recv
    // then fails, and the answer stays empty.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        // One request with CSeq 1 and no credentials, so the secure path is expected to answer 401
        // rather than 200.
        std::string req = "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n";
        if (::send(fd, req.data(), req.size(), 0) == ssize_t(req.size())) {
            char buf[512];
            // One recv of up to 512 bytes is made; only the status line at the start of the answer
            // is used.
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) answer.assign(buf, size_t(n));
        }
    }
    ::close(fd);
    // Cuts at the first carriage return, so "RTSP/1.0 200 OK\r\n..." gives "RTSP/1.0 200 OK"; with
    // no answer, find returns npos and the result is empty.
    return answer.substr(0, answer.find('\r'));
}

} // namespace

TEST(TestServers, RtspServesOpenPathsAndAsksForCredentialsOnTheSecureOne)
{
    // Declared outside the server's scope so the port can be probed after the destructor has run.
    int port;
    {
        RtspTestServer rtsp;
        ASSERT_TRUE(rtsp.ok()) << rtsp.error();
        port = rtsp.port();
        EXPECT_EQ(Describe(port, rtsp.url("moving720")), "RTSP/1.0 200 OK");
        EXPECT_EQ(Describe(port, rtsp.url("still1080")), "RTSP/1.0 200 OK");
        EXPECT_EQ(Describe(port, rtsp.url("secure720")), "RTSP/1.0 401 Unauthorized");
        EXPECT_EQ(Describe(port, rtsp.url("nothing")), "RTSP/1.0 404 Not Found");
    }
    // With rtsp destroyed, its port must refuse connections, showing that the destructor stopped
    // the server.
    EXPECT_FALSE(testservers::CanConnect(port));
}

TEST(TestServers, FtpListensWithATemporaryRootAndStops)
{
    int port;
    std::filesystem::path root;
    {
        FtpTestServer ftp;
        ASSERT_TRUE(ftp.ok()) << ftp.error();
        port = ftp.port();
        // Copied out so the directory can be checked after the server is gone.
        root = ftp.root();
        EXPECT_TRUE(std::filesystem::is_directory(root));
        EXPECT_EQ(ftp.url(), "ftp://127.0.0.1:" + std::to_string(port) + "/");
    }
    EXPECT_FALSE(testservers::CanConnect(port));
    // The temporary root is removed together with the server.
    EXPECT_FALSE(std::filesystem::exists(root));
}
