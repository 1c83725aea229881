#include "onvif/SoapBound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <arpa/inet.h>

#include "soapH.h"

#include "platform/core/DiagLog.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kBoundId[] = "norvanta-exchange-bound";

// A failure this close to the deadline is the deadline's doing.
constexpr auto kSlack = std::chrono::milliseconds(20);

struct BoundData {
    Clock::time_point deadline;
    int totalMs = 0;
    int stallMs = 0;
    std::string timeoutText;
    bool timedOut = false;
    bool closedEarly = false;
    bool hostNotFound = false;
    bool needsInterface = false;
    bool credentials = false;
    bool datagrams = false;
    bool datagramArrived = false;
    SOAP_SOCKET (*fopen)(soap*, const char*, const char*, int) = nullptr;
    int (*fsend)(soap*, const char*, size_t) = nullptr;
    size_t (*frecv)(soap*, char*, size_t) = nullptr;
    int (*fclose)(soap*) = nullptr;
};

std::atomic<SoapIoHook> g_hook{nullptr};

BoundData* Data(soap* s) { return s ? static_cast<BoundData*>(soap_lookup_plugin(s, kBoundId)) : nullptr; }

// How long the next single wait may last: the stall limit, or less near the deadline.
int NextWaitMs(const BoundData& d)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(d.deadline - Clock::now()).count();
    return static_cast<int>(std::min<long long>(left, d.stallMs));
}

bool Expired(const BoundData& d) { return Clock::now() + kSlack >= d.deadline; }

// The exchange's deadline ended it; said once per exchange.
void MarkTimedOut(soap* s, BoundData& d, const char* step)
{
    if (!d.timedOut)
        DiagLog("onvif", "%s:%d: the exchange reached its %d ms bound while it was to %s", s->host, s->port, d.totalMs,
                step);
    d.timedOut = true;
}

// A link-local address names no network on its own; connecting to it fails.
bool LacksInterface(const addrinfo& a)
{
    if (a.ai_family != AF_INET6) return false;
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a.ai_addr);
    return IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && in6->sin6_scope_id == 0;
}

// The toolkit reads a positive time-out in seconds and a negative one in microseconds.
// Whole seconds keep its own texts ("10 sec max recv delay") where the stall limit holds.
int ToolkitTimeout(int ms) { return ms % 1000 == 0 ? ms / 1000 : -ms * 1000; }

SOAP_SOCKET BoundOpen(soap* s, const char* endpoint, const char* host, int port)
{
    BoundData* d = Data(s);
    int ms = NextWaitMs(*d);
    if (ms <= 0) {
        MarkTimedOut(s, *d, "connect");
        soap_set_sender_error(s, "Timeout", "no time left to connect", SOAP_TCP_ERROR);
        return SOAP_INVALID_SOCKET;
    }
    // The toolkit tries every address of a host name with the whole connect time-out
    // each; one address at a time keeps all of them inside the bound.
    std::vector<std::string> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = host && *host ? getaddrinfo(host, nullptr, &hints, &found) : EAI_NONAME;
    d->hostNotFound = resolved != 0;
    d->needsInterface = false;
    if (resolved == 0) {
        for (addrinfo* a = found; a; a = a->ai_next) {
            if (LacksInterface(*a)) {
                d->needsInterface = true;
                continue;
            }
            char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 1] = {};
            if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 &&
                std::find(addresses.begin(), addresses.end(), text) == addresses.end())
                addresses.emplace_back(text);
        }
        freeaddrinfo(found);
    }
    if (addresses.empty() && d->needsInterface) {
        soap_set_sender_error(s, "Link-local", "a link-local address needs its network interface", SOAP_TCP_ERROR);
        return SOAP_INVALID_SOCKET;
    }
    d->needsInterface = false;
    if (addresses.empty()) addresses.emplace_back(host ? host : ""); // the toolkit says why it fails
    SOAP_SOCKET socket = SOAP_INVALID_SOCKET;
    for (const std::string& address : addresses) {
        ms = NextWaitMs(*d);
        if (ms <= 0) break;
        s->connect_timeout = ToolkitTimeout(ms);
        socket = d->fopen(s, endpoint, address.c_str(), port);
        if (soap_valid_socket(socket)) return socket;
    }
    if (Expired(*d)) {
        MarkTimedOut(s, *d, "connect");
        if (s->error == SOAP_OK) soap_set_sender_error(s, "Timeout", "no time left to connect", SOAP_TCP_ERROR);
    }
    return socket;
}

int BoundSend(soap* s, const char* data, size_t n)
{
    BoundData* d = Data(s);
    int ms = NextWaitMs(*d);
    if (ms <= 0) {
        MarkTimedOut(s, *d, "send");
        s->errnum = 0;
        return SOAP_EOF;
    }
    s->send_timeout = ToolkitTimeout(ms);
    int rc = d->fsend(s, data, n);
    if (rc != SOAP_OK && Expired(*d)) MarkTimedOut(s, *d, "send");
    return rc;
}

size_t BoundRecv(soap* s, char* data, size_t n)
{
    BoundData* d = Data(s);
    // One message, one datagram: the parser sees the end of input where it ends.
    if (d->datagrams && d->datagramArrived) return 0;
    int ms = NextWaitMs(*d);
    if (ms <= 0) {
        MarkTimedOut(s, *d, "receive");
        s->errnum = 0;
        return 0;
    }
    s->recv_timeout = ToolkitTimeout(ms);
    // The toolkit sets the peer of every datagram it takes, an empty one too.
    s->peerlen = 0;
    size_t got = d->frecv(s, data, n);
    if (d->datagrams && (got > 0 || s->peerlen > 0)) d->datagramArrived = true;
    else if (got == 0 && Expired(*d)) MarkTimedOut(s, *d, "receive");
    // The toolkit reads no further than a whole answer, so an end of input it meets
    // means the device closed the connection first.
    else if (got == 0 && !d->datagrams) d->closedEarly = true;
    return got;
}

// The datagram socket outlives every unreadable answer; it is closed at the end.
int KeepOpen(soap*) { return SOAP_OK; }

void DeleteBound(soap*, soap_plugin* p)
{
    delete static_cast<BoundData*>(p->data);
    p->data = nullptr;
}

int CreateBound(soap* s, soap_plugin* p, void*)
{
    auto* d = new BoundData();
    d->fopen = s->fopen;
    d->fsend = s->fsend;
    d->frecv = s->frecv;
    p->id = kBoundId;
    p->data = d;
    p->fcopy = nullptr;
    p->fdelete = DeleteBound;
    s->fopen = BoundOpen;
    s->fsend = BoundSend;
    s->frecv = BoundRecv;
    return SOAP_OK;
}

} // namespace

void BoundExchange(soap* soap, int totalMs, int stallMs, const std::string& timeoutText)
{
    if (!soap) return;
    BoundData* d = Data(soap);
    if (!d) {
        if (soap_register_plugin(soap, CreateBound) != SOAP_OK) return;
        d = Data(soap);
    }
    d->deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    d->totalMs = totalMs;
    d->stallMs = stallMs;
    d->timeoutText = timeoutText;
    d->timedOut = false;
    d->closedEarly = false;
    d->hostNotFound = false;
    d->needsInterface = false;
}

void SetExchangeTimeoutText(soap* soap, const std::string& timeoutText)
{
    if (BoundData* d = Data(soap)) d->timeoutText = timeoutText;
}

bool ExchangeTimedOut(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->timedOut;
}

std::string ExchangeTimeoutText(soap* soap)
{
    BoundData* d = Data(soap);
    return d ? d->timeoutText : std::string();
}

bool ExchangeClosedEarly(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->closedEarly;
}

bool ExchangeHostNotFound(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->hostNotFound;
}

bool ExchangeNeedsInterface(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->needsInterface;
}

void MarkCredentialsSent(soap* soap)
{
    if (BoundData* d = Data(soap)) d->credentials = true;
}

bool ExchangeSentCredentials(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->credentials;
}

void BeginDatagram(soap* soap)
{
    BoundData* d = Data(soap);
    if (!d) return;
    if (!d->datagrams) {
        d->datagrams = true;
        d->fclose = soap->fclose;
        soap->fclose = KeepOpen;
    }
    d->datagramArrived = false;
}

bool DatagramArrived(soap* soap)
{
    BoundData* d = Data(soap);
    return d && d->datagramArrived;
}

void EndDatagrams(soap* soap)
{
    if (!soap) return;
    BoundData* d = Data(soap);
    if (d && d->datagrams) {
        d->datagrams = false;
        soap->fclose = d->fclose;
    }
    // The toolkit's own closing, here and when the context is freed, leaves a
    // datagram socket open: one socket lost with every search.
    if (soap_valid_socket(soap->socket)) soap->fclosesocket(soap, soap->socket);
    soap->socket = SOAP_INVALID_SOCKET;
}

void SetSoapIoHook(SoapIoHook hook) { g_hook = hook; }

void ApplySoapIoHook(soap* soap)
{
    if (SoapIoHook hook = g_hook.load()) hook(soap);
}
