/*
 * Builds the gSOAP context of every ONVIF exchange and turns its outcome into a result record.
 * NewSoap installs the namespace table, per-wait time-outs, the I/O hook and a whole-exchange
 * deadline, then a header with a random message identifier and, when a user name is given, the
 * WS-Security token; NewProbeSoap narrows that to a WS-Discovery probe with a longer deadline. The
 * Set…AndFree functions copy the code and message into the caller's record and release the
 * context, after which no pointer into context memory may be used.
 */
#include "onvif/SoapHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/random.h>

#include "soapH.h"

#include "onvif/FailureText.h"
#include "onvif/OnvifInterface.h"
#include "onvif/RetInfo.h"
#include "onvif/SoapBound.h"
#include "platform/core/DiagLog.h"

// The namespace table of every context. The toolkit library also refers to it by
// this name. SOAP 1.2 is sent; SOAP 1.1 envelopes are accepted.
SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"c14n", "http://www.w3.org/2001/10/xml-exc-c14n#", nullptr, nullptr},
    {"wsu", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd", nullptr, nullptr},
    {"xenc", "http://www.w3.org/2001/04/xmlenc#", nullptr, nullptr},
    {"wsc", "http://schemas.xmlsoap.org/ws/2005/02/sc", nullptr, nullptr},
    {"ds", "http://www.w3.org/2000/09/xmldsig#", nullptr, nullptr},
    {"wsse", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd",
     "http://docs.oasis-open.org/wss/oasis-wss-wssecurity-secext-1.1.xsd", nullptr},
    {"wsa", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr, nullptr},
    {"wsdd", "http://schemas.xmlsoap.org/ws/2005/04/discovery", nullptr, nullptr},
    {"chan", "http://schemas.microsoft.com/ws/2005/02/duplex", nullptr, nullptr},
    {"wsa5", "http://www.w3.org/2005/08/addressing", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr},
    {"xmime", "http://tempuri.org/xmime.xsd", nullptr, nullptr},
    {"xop", "http://www.w3.org/2004/08/xop/include", nullptr, nullptr},
    {"tt", "http://www.onvif.org/ver10/schema", nullptr, nullptr},
    {"wsnt", "http://docs.oasis-open.org/wsn/b-2", nullptr, nullptr},
    {"wsrfbf", "http://docs.oasis-open.org/wsrf/bf-2", nullptr, nullptr},
    {"wstop", "http://docs.oasis-open.org/wsn/t-1", nullptr, nullptr},
    {"dn", "http://www.onvif.org/ver10/network/wsdl", nullptr, nullptr},
    {"tds", "http://www.onvif.org/ver10/device/wsdl", nullptr, nullptr},
    {"timg", "http://www.onvif.org/ver20/imaging/wsdl", nullptr, nullptr},
    {"tptz", "http://www.onvif.org/ver20/ptz/wsdl", nullptr, nullptr},
    {"trt", "http://www.onvif.org/ver10/media/wsdl", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

// Used both as each wait's time-out in seconds and, times 1000, as the stall limit passed to
// BoundExchange.
constexpr int kTimeoutSeconds = 10;
// A request, connect to last byte; a search, probe to last answer.
constexpr int kRequestBoundMs = kTimeoutSeconds * 1000;
// Replaces the request bound for a search, because a probe waits for answers from many devices.
constexpr int kSearchBoundMs = 60000;
// Both texts spell out their numbers by hand, so changing kTimeoutSeconds or kSearchBoundMs means
// changing them too.
const char* const kRequestTimeout = "The device did not answer within 10 seconds.";
const char* const kSearchTimeout = "The search found no device within 60 seconds.";
// The message identifier is 38 characters plus its terminator, 39 bytes, so it fits this block.
constexpr std::size_t kMessageIdBlock = 100;
// Room for soap_sprint_fault's text; a longer fault is cut to this size.
constexpr std::size_t kFaultDescription = 4096;
const char* const kDiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
const char* const kProbeAction = "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe";

// getrandom may return fewer bytes than asked, so the loop moves on by what came back; any error,
// including an interruption, gives false and leaves the buffer partly filled.
bool RandomBytes(void* buffer, std::size_t length)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        ssize_t n = getrandom(p, length, 0);
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// What the user sees for any context that could not be prepared.
void SetNewSoapError(CBaseRetInfo* result)
{
    // Callers test the code; -8 is the value SetSoapSecurity also returns for a missing context or
    // memory.
    if (!result) return;
    result->SetCode(-8);
    result->SetMsg("new soap error");
}

// Low byte first: 0x12345678 with bytes 4 gives 78 56 34 12; with bytes 2 only 78 56.
void PutLittleEndian(unsigned char* out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

std::string CSoapHelper::MakeMessageId()
{
    struct {
        std::uint32_t data1;
        std::uint16_t data2;
        std::uint16_t data3;
        unsigned char data4[8];
    } guid;
    // The struct holds 16 bytes and has no padding, so every field is random before the fixed bits
    // are set; no random bytes means "", which NewSoap treats as failure.
    if (!RandomBytes(&guid, sizeof guid)) return std::string();
    // A version 4 (random) GUID.
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);
    // The top two bits of data4[0] become 10.
    guid.data4[0] = static_cast<unsigned char>((guid.data4[0] & 0x3F) | 0x80);
    char text[64];
    // The text is 38 characters, well inside the 64-byte buffer.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2),
                  static_cast<unsigned>(guid.data3), guid.data4[1], guid.data4[0], guid.data4[7],
                  guid.data4[6], guid.data4[5], guid.data4[4], guid.data4[3], guid.data4[2]);
    return text;
}

soap* CSoapHelper::NewSoap(const CBaseSoapSecurityInfo* security)
{
    soap* ctx = soap_new();
    if (!ctx) {
        DiagLog("onvif", "no SOAP context could be made: out of memory");
        std::fputs("soap new error\r\n", stdout);
        return nullptr;
    }
    // Set before anything is serialized, so every prefix used by the header and bodies is
    // declared.
    soap_set_namespaces(ctx, namespaces);
    ctx->recv_timeout = kTimeoutSeconds;
    ctx->send_timeout = kTimeoutSeconds;
    ctx->connect_timeout = kTimeoutSeconds;
    // The time-outs above bound each wait; the whole exchange has a bound of its own,
    // so that a device that drips its answer cannot hold the caller for longer.
    ApplySoapIoHook(ctx);
    // The stall limit equals the per-wait time-outs, while the whole exchange may last
    // kRequestBoundMs.
    BoundExchange(ctx, kRequestBoundMs, kTimeoutSeconds * 1000, kRequestTimeout);

    auto* header = SoapNew<SOAP_ENV__Header>(ctx);
    std::string messageId = MakeMessageId();
    char* idBlock = static_cast<char*>(SoapAlloc(ctx, kMessageIdBlock));
    // Each of the three can fail alone; any failure frees the half-made context so nothing leaks.
    if (!header || !idBlock || messageId.empty()) {
        FreeSoap(ctx);
        DiagLog("onvif", "no SOAP header or message id could be made");
        std::fputs("create guid error\r\n", stdout);
        return nullptr;
    }
    soap_default_SOAP_ENV__Header(ctx, header);
    // Copies the terminator too, because the header keeps a plain C string that must live in
    // context memory until FreeSoap.
    std::memcpy(idBlock, messageId.c_str(), messageId.size() + 1);
    header->wsa__MessageID = idBlock;
    ctx->header = header;

    // With an empty user name, no security header is built and the context is not marked as
    // sending credentials.
    if (security && !security->GetUser().empty()) {
        std::unique_ptr<ISetSoapSecurity> setter(GetFactory()->CreateSetSoapSecurity());
        if (!GetAppTools()->IsSuccess(setter->SetSoapSecurity(ctx, security))) {
            FreeSoap(ctx);
            DiagLog("onvif", "the WS-Security header could not be made");
            std::fputs("set security error\r\n", stdout);
            return nullptr;
        }
        // Marked only after the token was built, so ExchangeSentCredentials is never true for a
        // context whose token failed.
        MarkCredentialsSent(ctx);
    }
    return ctx;
}

soap* CSoapHelper::NewSoapForResult(const CBaseSoapSecurityInfo* security, CBaseRetInfo* result)
{
    soap* ctx = NewSoap(security);
    if (!ctx) SetNewSoapError(result);
    return ctx;
}

// The probe record is the caller's, but its scopes live in the context, so the probe is only
// usable until FreeSoap.
soap* CSoapHelper::NewProbeSoap(wsdd__ProbeType* probe, const CBaseSoapSecurityInfo* security,
                                CBaseRetInfo* result)
{
    soap* ctx = NewSoapForResult(security, result);
    if (!ctx) return nullptr;
    // NewSoap already set the request bound; this second call replaces it with the search bound
    // and text.
    BoundExchange(ctx, kSearchBoundMs, kTimeoutSeconds * 1000, kSearchTimeout);
    // These point at constant strings rather than context memory, so nothing may write through
    // them.
    ctx->header->wsa__To = const_cast<char*>(kDiscoveryTo);
    ctx->header->wsa__Action = const_cast<char*>(kProbeAction);

    auto* scopes = SoapNew<wsdd__ScopesType>(ctx);
    if (!scopes) {
        FreeSoap(ctx);
        SetNewSoapError(result);
        return nullptr;
    }
    soap_default_wsdd__ScopesType(ctx, scopes);
    // An empty scope and type list asks every device to answer.
    scopes->__item = const_cast<char*>("");

    // Resets the caller's record first, so earlier contents never leak into the probe.
    soap_default_wsdd__ProbeType(ctx, probe);
    probe->Scopes = scopes;
    probe->Types = const_cast<char*>("");
    return ctx;
}

void* CSoapHelper::SoapAlloc(soap* soap, std::size_t size)
{
    // The memory belongs to the context and is released by FreeSoap, never separately.
    void* p = soap_malloc(soap, size);
    if (p) std::memset(p, 0, size);
    return p;
}

void CSoapHelper::FreeSoap(soap* soap)
{
    // Taking nullptr lets every error path call it without checking.
    if (!soap) return;
    // soap_destroy runs first so C++ objects are deleted before soap_end frees the remaining
    // context memory.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap); // soap_done and the context's own block
}

void CSoapHelper::SetSoapError(int code, soap* soap, CBaseRetInfo* result)
{
    // The code is set whenever there is a result; the message is replaced only when the context
    // holds an error, otherwise an earlier message stays.
    if (!result) return;
    result->SetCode(code);
    if (soap && soap->error != SOAP_OK) SetFailure(code, soap, FailureText(soap), result);
}

void CSoapHelper::SetFailure(int code, soap* soap, std::string message, CBaseRetInfo* result)
{
    // The toolkit's fault text is built only when the diagnostic log is on, because it costs a
    // 4096-byte buffer.
    if (soap && soap->error != SOAP_OK && IsDiagLogOn()) {
        // The user reads plain words; the log keeps the toolkit's whole description.
        std::string fault(kFaultDescription, '\0');
        soap_sprint_fault(soap, fault.data(), fault.size());
        DiagLog("onvif", "%s:%d: result %d, gSOAP error %d: %s", soap->host, soap->port, code, soap->error,
                fault.c_str());
    }
    // With no result the call still logs, so a failure without a record remains visible.
    if (!result) return;
    result->SetCode(code);
    result->SetMsg(message);
}

void CSoapHelper::SetSoapErrorAndFree(int code, soap* soap, CBaseRetInfo* result)
{
    SetSoapError(code, soap, result);
    FreeSoap(soap);
}

void CSoapHelper::SetMessageAndFree(int code, std::string message, soap* soap, CBaseRetInfo* result)
{
    if (result) {
        result->SetCode(code);
        result->SetMsg(message);
    }
    // Logged whether or not the context holds an error, because the message itself says what
    // failed.
    if (soap) DiagLog("onvif", "%s:%d: result %d: %s", soap->host, soap->port, code, message.c_str());
    FreeSoap(soap);
}

void CSoapHelper::SetOkAndFree(soap* soap, CBaseRetInfo* result)
{
    if (result) result->SetCode(0);
    FreeSoap(soap);
}

void CSoapHelper::MakeNonce(unsigned char* buffer, int length)
{
    if (!buffer || length <= 0) return;
    auto now = static_cast<std::uint32_t>(std::time(nullptr));
    // For lengths under 4 only the lowest bytes of the time fit, and the loop below is skipped;
    // length 3 takes three time bytes.
    PutLittleEndian(buffer, now, length < 4 ? length : 4);
    // Random words, not the unseeded rand(): its sequence repeats in every run, so two
    // runs within one second would send the same nonce and a device that guards
    // against replays would refuse the second.
    for (int offset = 4; offset < length; offset += 4) {
        std::uint32_t word;
        // Only when getrandom fails does rand() fill that word.
        if (!RandomBytes(&word, sizeof word)) word = static_cast<std::uint32_t>(std::rand());
        // The last word may be partial: length 22 gives time bytes 0–3, whole words at 4, 8, 12
        // and 16, and two bytes at 20.
        int bytes = length - offset < 4 ? length - offset : 4;
        PutLittleEndian(buffer + offset, word, bytes);
    }
}

const char* CSoapHelper::MakeCreatedTime(soap* soap)
{
    return MakeCreatedTime(soap, std::time(nullptr));
}

const char* CSoapHelper::MakeCreatedTime(soap* soap, std::time_t when)
{
    // Copied into allocated context memory, so the text lives until FreeSoap and can be both sent
    // and hashed.
    return soap_strdup(soap, soap_dateTime2s(soap, when));
}

CSoapHelper* GetSoapHelper()
{
    // A function-local static is built once, even under concurrent first calls, and is shared by
    // all callers.
    static CSoapHelper helper;
    return &helper;
}
