// The answers of the four device requests and of a WS-Discovery search, read through
// the real client with the toolkit's I/O replaced: no socket is ever opened.
//
// Input: the first byte picks the operation (low three bits) and, with its top bit,
// puts a valid HTTP header before the rest; a search takes the rest as datagrams
// separated by 0xFF bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "soapH.h"

#include "onvif/OnvifInterface.h"
#include "onvif/SoapBound.h"

namespace {

constexpr SOAP_SOCKET kFakeSocket = 4000; // never opened, never closed

std::vector<std::string> g_pieces; // what the "network" delivers, in order
std::size_t g_next = 0;
bool g_datagrams = false;
std::size_t g_offset = 0; // within the one HTTP answer

SOAP_SOCKET FakeOpen(soap* s, const char*, const char*, int)
{
    s->socket = kFakeSocket;
    return kFakeSocket;
}

int FakeClose(soap* s)
{
    s->socket = SOAP_INVALID_SOCKET;
    return SOAP_OK;
}

int FakeCloseSocket(soap*, SOAP_SOCKET) { return SOAP_OK; }
int FakeShutdown(soap*, SOAP_SOCKET, int) { return SOAP_OK; }
int FakePoll(soap*) { return SOAP_OK; }
int FakeSend(soap*, const char*, size_t) { return SOAP_OK; }

size_t FakeRecv(soap* s, char* out, size_t n)
{
    if (g_next >= g_pieces.size()) return 0;
    const std::string& piece = g_pieces[g_next];
    if (g_datagrams) {
        ++g_next;
        s->peerlen = sizeof(sockaddr_in);
        std::size_t k = piece.size() < n ? piece.size() : n;
        std::memcpy(out, piece.data(), k);
        return k;
    }
    std::size_t k = piece.size() - g_offset < n ? piece.size() - g_offset : n;
    std::memcpy(out, piece.data() + g_offset, k);
    g_offset += k;
    return k;
}

void FakeIo(soap* s)
{
    s->fopen = FakeOpen;
    s->fclose = FakeClose;
    s->fclosesocket = FakeCloseSocket;
    s->fshutdownsocket = FakeShutdown;
    s->fpoll = FakePoll;
    s->fsend = FakeSend;
    s->frecv = FakeRecv;
}

void Check(const CBaseRetInfo& r)
{
    // Every outcome is a known code with a message the warning box can show: plain
    // words, no markup, at most 200 bytes.
    static const int kCodes[] = {0, -8, -9, -12, -14};
    bool known = false;
    for (int c : kCodes) known = known || r.GetCode() == c;
    if (!known || r.GetMsg().size() > 200 || r.GetMsg().find('<') != std::string::npos) std::abort();
}

template <typename T>
std::unique_ptr<T> Own(T* object)
{
    return std::unique_ptr<T>(object);
}

// The record as its own type, owned, and checked.
template <typename Record>
std::unique_ptr<Record> Checked(CBaseRetInfo* result)
{
    std::unique_ptr<Record> record(static_cast<Record*>(result));
    Check(*record);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    SetSoapIoHook(FakeIo);
    const int op = data[0] & 7;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    g_pieces.clear();
    g_next = 0;
    g_offset = 0;
    g_datagrams = op >= 4;
    if (g_datagrams) {
        std::string::size_type start = 0, end;
        while ((end = rest.find('\xff', start)) != std::string::npos) {
            g_pieces.push_back(rest.substr(start, end - start));
            start = end + 1;
        }
        g_pieces.push_back(rest.substr(start));
    } else {
        if (data[0] & 0x80)
            rest = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                   std::to_string(rest.size()) + "\r\n\r\n" + rest;
        g_pieces.push_back(rest);
    }

    IFactory* factory = GetFactory();
    const CBaseSoapSecurityInfo* none = nullptr;
    const std::string address = "http://127.0.0.1:8080/onvif/device_service";
    switch (op) {
    case 0:
        Checked<CStringMapRetInfo>(Own(factory->CreateGetDeviceInformation())->GetDeviceInformation(address, none));
        break;
    case 1:
        Checked<CStringMapRetInfo>(Own(factory->CreateGetServices())->GetServices(address, none));
        break;
    case 2:
        Checked<CStringListRetInfo>(Own(factory->CreateGetMediaProfiles())->GetMediaProfiles(address, none));
        break;
    case 3: {
        auto out = Checked<CStringRetInfo>(Own(factory->CreateGetStreamUrl())->GetStreamUrl(address, "main", none));
        if (out->GetCode() == 0 && out->GetStringValue().empty()) std::abort();
        break;
    }
    default: {
        auto out = Checked<CDeviceListRetInfo>(Own(factory->CreateSearchDevice())->SearchDevice(none));
        IList<CDevice>* list = out->GetDeviceList();
        if ((out->GetCode() == 0) != (list->GetCount() > 0)) std::abort();
        for (int i = 0; i < list->GetCount(); ++i)
            for (const std::string& x : list->GetAt(i)->GetXAddrs())
                if (x.empty()) std::abort(); // never an empty service address
        break;
    }
    }
    return 0;
}
