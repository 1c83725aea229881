// The FTP client against a real FTP server that only allows active mode.
#include "platform/media/InternetSession.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "tests/common/Servers.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

// Writes the data in blocks of 10240 bytes, as the snapshot upload does.
void Upload(CFtpConnection& conn, const char* name, const std::string& data)
{
    std::unique_ptr<CInternetFile> file(conn.OpenFile(name, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1));
    for (size_t at = 0; at < data.size(); at += 10240)
        file->Write(data.data() + at, UINT(std::min<size_t>(10240, data.size() - at)));
    file->Close();
}

class FtpClient : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ok()) << ftp.error();
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000);
    }
    std::unique_ptr<CFtpConnection> Connect(const char* password = FtpTestServer::kPassword)
    {
        return std::unique_ptr<CFtpConnection>(session.GetFtpConnection(
            ftp.host().c_str(), FtpTestServer::kUser, password, INTERNET_PORT(ftp.port()), FALSE));
    }

    FtpTestServer ftp;
    CInternetSession session;
};

} // namespace

TEST_F(FtpClient, UploadsArriveByteForByteOverOneConnection)
{
    fs::create_directory(ftp.root() / "pics");
    auto conn = Connect();
    ASSERT_TRUE(conn->SetCurrentDirectory("/pics"));

    // Sizes around the block size, one far past the write queue, and an empty file.
    const size_t sizes[] = {0, 1, 10240, 10241, 1'500'000};
    for (size_t n : sizes) {
        const std::string name = "Camera1_Front_" + std::to_string(n) + ".jpg";
        const std::string data = RandomBytes(n, unsigned(n));
        Upload(*conn, name.c_str(), data);
        ASSERT_TRUE(fs::exists(ftp.root() / "pics" / name)) << name;
        EXPECT_TRUE(ReadFile(ftp.root() / "pics" / name) == data) << name;
    }
    // Bytes that an ASCII transfer would rewrite come through untouched.
    Upload(*conn, "crlf.bin", std::string("a\r\nb\nc\r\0\n", 9));
    EXPECT_EQ(ReadFile(ftp.root() / "pics" / "crlf.bin"), std::string("a\r\nb\nc\r\0\n", 9));
    // A name with a blank stays one name.
    Upload(*conn, "two words.jpg", "x");
    EXPECT_EQ(ReadFile(ftp.root() / "pics" / "two words.jpg"), "x");

    // The server refuses passive mode, so the uploads above went in active mode.
    std::unique_ptr<CFtpConnection> passive(session.GetFtpConnection(
        ftp.host().c_str(), FtpTestServer::kUser, FtpTestServer::kPassword, INTERNET_PORT(ftp.port()), TRUE));
    EXPECT_THROW(Upload(*passive, "p.jpg", "p"), CInternetException);
}

TEST_F(FtpClient, ChangesDirectoryOnlyWhenTheServerAcceptsIt)
{
    fs::create_directories(ftp.root() / "a" / "b");
    auto conn = Connect();
    struct Step {
        const char* dir;
        BOOL ok;
        const char* landsIn; // where an upload goes afterwards
    };
    const Step steps[] = {
        {"/", TRUE, ""},
        {"a", TRUE, "a"},
        {"missing", FALSE, "a"},
        {"b", TRUE, "a/b"},
        {"/a/missing", FALSE, "a/b"},
        {"", FALSE, "a/b"},
        {"/a", TRUE, "a"},
        {"/", TRUE, ""},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dir);
        EXPECT_EQ(conn->SetCurrentDirectory(s.dir), s.ok);
        const std::string name = "f" + std::to_string(i++) + ".jpg";
        Upload(*conn, name.c_str(), name);
        EXPECT_EQ(ReadFile(ftp.root() / s.landsIn / name), name);
    }
}

TEST_F(FtpClient, RefusedLoginAndUnreachableServersThrow)
{
    struct Case {
        std::string server;
        int port;
        const char* password;
        DWORD error;
    };
    const Case cases[] = {
        {"127.0.0.1", ftp.port(), "wrong", CURLE_LOGIN_DENIED},
        {"127.0.0.1", testservers::UnusedLocalPort(), FtpTestServer::kPassword, CURLE_COULDNT_CONNECT},
        {"127.0.0.1/x", ftp.port(), FtpTestServer::kPassword, CURLE_COULDNT_RESOLVE_HOST},
        {"", ftp.port(), FtpTestServer::kPassword, CURLE_COULDNT_RESOLVE_HOST},
        {"user@127.0.0.1", ftp.port(), FtpTestServer::kPassword, CURLE_COULDNT_RESOLVE_HOST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + ":" + std::to_string(c.port));
        try {
            delete session.GetFtpConnection(c.server.c_str(), FtpTestServer::kUser, c.password, INTERNET_PORT(c.port));
            ADD_FAILURE() << "no exception";
        } catch (const CInternetException& e) {
            EXPECT_EQ(e.m_dwError, c.error) << e.what();
        }
    }
    // The server is still fine for a good login afterwards.
    EXPECT_NO_THROW(Connect());
}

// The connect time-out bounds reaching the server; the login after it has a bound of
// its own, so a server that takes seconds to refuse a password (vsftpd through PAM) is
// reported as refusing it, and one that never greets as not completing the login.
TEST_F(FtpClient, TimeOutsSayWhichStepTookTooLong)
{
    SilentPort unanswered; // the SYN goes unanswered
    ASSERT_TRUE(unanswered.ok()) << unanswered.error();
    // Takes the TCP connection (the kernel does) but never greets.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = testservers::LoopbackAddress();
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    FtpTestServer late({.failDelaySeconds = 4});
    ASSERT_TRUE(late.ok()) << late.error();

    struct Case {
        const char* what;
        int port;
        DWORD connectTimeoutMs;
        DWORD error;
        const char* says;
    };
    const Case cases[] = {
        {"unanswered connect", unanswered.port(), 300, CURLE_OPERATION_TIMEDOUT,
         "no connection to the FTP server within 300 milliseconds"},
        {"no greeting", ntohs(a.sin_port), 300, CURLE_OPERATION_TIMEDOUT,
         "the FTP server did not complete the login within 10000 milliseconds"},
        {"530 after 4 s", late.port(), 3000, CURLE_LOGIN_DENIED, "the FTP server refused the login ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInternetSession own;
        own.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, c.connectTimeoutMs);
        auto start = std::chrono::steady_clock::now();
        try {
            delete own.GetFtpConnection("127.0.0.1", FtpTestServer::kUser, "wrong", INTERNET_PORT(c.port));
            ADD_FAILURE() << "no exception";
        } catch (const CInternetException& e) {
            EXPECT_EQ(e.m_dwError, c.error) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)); // a hang bound
    }
    ::close(fd);
}

TEST_F(FtpClient, FailedOpensAndBrokenUploadsThrow)
{
    fs::create_directory(ftp.root() / "taken");
    auto conn = Connect();
    // A folder of that name is there: the server refuses to store the file, and the
    // exception says the server's reply, not libcurl's stray active-mode text.
    try {
        delete conn->OpenFile("taken", GENERIC_WRITE);
        ADD_FAILURE() << "no exception";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.m_nServerReply, 550) << e.what();
        EXPECT_NE(std::string(e.what()).find("550"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("inet_ntop"), std::string::npos) << e.what();
        EXPECT_FALSE(e.IsConnectionLost()) << e.what();
    }
    EXPECT_THROW(conn->OpenFile("line\nbreak.jpg", GENERIC_WRITE), CInternetException);
    EXPECT_THROW(conn->OpenFile("a.jpg", GENERIC_READ), CInternetException);
    EXPECT_THROW(conn->OpenFile("", GENERIC_WRITE), CInternetException);

    // The connection still serves after a refusal; one file at a time.
    std::unique_ptr<CInternetFile> file(conn->OpenFile("big.jpg", GENERIC_WRITE));
    EXPECT_THROW(conn->OpenFile("second.jpg", GENERIC_WRITE), CInternetException);
    const std::string block = RandomBytes(10240, 7);
    file->Write(block.data(), UINT(block.size()));

    // The server goes away in the middle of the upload.
    ftp.stop();
    try {
        for (int i = 0; i < 2000; ++i) file->Write(block.data(), UINT(block.size()));
        file->Close();
        ADD_FAILURE() << "no exception";
    } catch (const CInternetException& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
        EXPECT_EQ(std::string(e.what()).find("inet_ntop"), std::string::npos) << e.what();
    }
    EXPECT_THROW(file->Write(block.data(), 1), CInternetException);
}

TEST_F(FtpClient, AFileLeftOpenIsAbandonedAndTheConnectionGoesOn)
{
    auto conn = Connect();
    {
        std::unique_ptr<CInternetFile> file(conn->OpenFile("dropped.jpg", GENERIC_WRITE));
        file->Write("abc", 3);
    }
    Upload(*conn, "next.jpg", "next");
    EXPECT_EQ(ReadFile(ftp.root() / "next.jpg"), "next");

    // Closing the connection under an open file leaves the file unusable, not dangling.
    std::unique_ptr<CInternetFile> file(conn->OpenFile("late.jpg", GENERIC_WRITE));
    conn->Close();
    EXPECT_THROW(file->Write("x", 1), CInternetException);
    EXPECT_THROW(file->Close(), CInternetException);
    EXPECT_FALSE(conn->SetCurrentDirectory("/"));
    EXPECT_THROW(conn->OpenFile("again.jpg", GENERIC_WRITE), CInternetException);
}

// A server that freezes (process stopped) keeps its connections open and answers
// nothing: only an abort from another thread ends the wait, at once, in every step.
TEST_F(FtpClient, AbortEndsEveryStepAgainstAFrozenServerAtOnce)
{
    using Clock = std::chrono::steady_clock;
    const std::string block = RandomBytes(10240, 9);
    enum Step { kLogin, kDirectory, kUpload, kClose };
    for (Step step : {kLogin, kDirectory, kUpload, kClose}) {
        CInternetSession own;
        std::unique_ptr<CFtpConnection> conn;
        std::unique_ptr<CInternetFile> file;
        if (step != kLogin)
            conn.reset(own.GetFtpConnection(ftp.host().c_str(), FtpTestServer::kUser, FtpTestServer::kPassword,
                                            INTERNET_PORT(ftp.port()), FALSE));
        if (step == kUpload) file.reset(conn->OpenFile("frozen.jpg", GENERIC_WRITE));
        ftp.freeze();
        auto aborted = Clock::now();
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            aborted = Clock::now();
            own.Abort();
        });
        switch (step) {
        case kLogin:
            EXPECT_THROW(delete own.GetFtpConnection(ftp.host().c_str(), FtpTestServer::kUser,
                                                     FtpTestServer::kPassword, INTERNET_PORT(ftp.port()), FALSE),
                         CInternetException);
            break;
        case kDirectory: EXPECT_FALSE(conn->SetCurrentDirectory("/")); break;
        case kUpload:
            EXPECT_THROW(
                {
                    for (int i = 0; i < 20000; ++i) file->Write(block.data(), UINT(block.size()));
                    file->Close();
                },
                CInternetException);
            break;
        case kClose:
            stopper.join();
            aborted = Clock::now();
            conn->Close(); // no goodbye awaited from a server that cannot answer
            break;
        }
        auto took = Clock::now() - aborted;
        if (stopper.joinable()) stopper.join();
        EXPECT_LT(took, std::chrono::seconds(2)) << "step " << step; // a hang bound, not a figure
        EXPECT_THROW(delete own.GetFtpConnection(ftp.host().c_str(), "u", "p", INTERNET_PORT(ftp.port()), FALSE),
                     CInternetException);
        file.reset();
        conn.reset();
        ftp.thaw();
    }
}
