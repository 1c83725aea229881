// FTP connection over one libcurl easy handle: libcurl keeps the logged-in control
// connection between requests and changes directories along each request's path.
#include "platform/media/FtpConnection.h"

#include <cctype>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "platform/media/InternetException.h"
#include "platform/media/InternetFile.h"

namespace {

// A server that stops answering or sending must not hold the capture thread for ever.
constexpr long kResponseTimeoutSec = 15;
constexpr long kLowSpeedTimeSec = 15;

CURL* Handle(void* p) { return static_cast<CURL*>(p); }

std::string Escape(CURL* curl, const std::string& text)
{
    char* e = curl_easy_escape(curl, text.c_str(), int(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// Host names and address texts only: anything that could change the URL's meaning
// (a path, a user part, blanks) is refused.
bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) return false;
    return true;
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

} // namespace

CFtpConnection::CFtpConnection(const std::string& host, WORD port, const std::string& user,
                               const std::string& password, bool passive, long connectTimeoutMs)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    if (!IsPlainHost(host)) throw CInternetException(CURLE_COULDNT_RESOLVE_HOST, "invalid FTP server: " + host);
    m_curl = curl_easy_init();
    if (!m_curl) throw CInternetException(CURLE_FAILED_INIT, "cannot start the FTP client");
    CURL* c = Handle(m_curl);

    const bool v6 = host.find(':') != std::string::npos;
    m_base = "ftp://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";

    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    // Active mode: the server connects back to the address of our control connection.
    if (!passive) {
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, connectTimeoutMs);
    }
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSec);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSec);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));

    // Log in now, so that a refused login or an unreachable server shows here.
    Prepare(m_base);
    char err[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK) {
        const std::string msg = *err ? err : curl_easy_strerror(rc);
        curl_easy_cleanup(c);
        m_curl = nullptr;
        throw CInternetException(DWORD(rc), msg);
    }
}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Prepare(const std::string& url)
{
    CURL* c = Handle(m_curl);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
}

std::string CFtpConnection::DirectoryUrl(const std::vector<std::string>& dir, bool absolute) const
{
    // "%2F" as the first part makes libcurl start from the server's root.
    std::string url = m_base;
    if (absolute) url += "%2F/";
    for (const std::string& part : dir) url += Escape(Handle(m_curl), part) + "/";
    return url;
}

BOOL CFtpConnection::SetCurrentDirectory(LPCTSTR pstrDirName)
{
    if (!m_curl || m_file || !pstrDirName || !*pstrDirName) return FALSE;
    const std::string name = pstrDirName;
    const bool absolute = name[0] == '/' || m_absolute;
    std::vector<std::string> dir = name[0] == '/' ? std::vector<std::string>() : m_dir;
    for (std::string& part : SplitPath(name)) dir.push_back(std::move(part));

    Prepare(DirectoryUrl(dir, absolute));
    if (curl_easy_perform(Handle(m_curl)) != CURLE_OK) return FALSE;
    m_dir = std::move(dir);
    m_absolute = absolute;
    return TRUE;
}

CInternetFile* CFtpConnection::OpenFile(LPCTSTR pstrFileName, DWORD dwAccess, DWORD dwFlags, uintptr_t)
{
    if (!m_curl) throw CInternetException(0, "the FTP connection is closed");
    if (m_file) throw CInternetException(0, "another file is open on this FTP connection");
    if (dwAccess != GENERIC_WRITE) throw CInternetException(0, "FTP files can only be opened for writing");
    if (!pstrFileName || !*pstrFileName) throw CInternetException(0, "no FTP file name");
    const std::string url = DirectoryUrl(m_dir, m_absolute) + Escape(Handle(m_curl), pstrFileName);
    const bool binary = (dwFlags & FTP_TRANSFER_TYPE_ASCII) == 0;
    auto* file = new CInternetFile(this, url, binary); // throws when the server refuses
    m_file = file;
    return file;
}

void CFtpConnection::Close()
{
    if (m_file) {
        m_file->Abandon();
        m_file->m_connection = nullptr;
        m_file = nullptr;
    }
    if (m_curl) curl_easy_cleanup(Handle(m_curl)); // says QUIT on the way out
    m_curl = nullptr;
}
