#include "onvif/FailureText.h"

#include <cctype>
#include <cstring>

#include "soapH.h"

#include "onvif/SoapBound.h"

namespace {

const char kRefused[] = "The device refused the user name or password.";
const char kAsksForLogin[] = "The device asks for a user name and password.";
const char kNoService[] = "The device has no ONVIF service at this address (HTTP 404).";
const char kNotOnvif[] = "The answer from this address is not an ONVIF answer.";
const char kDeviceError[] = "The device reported an error.";
const char kCutShort[] = "The device closed the connection before its answer was complete.";
const char kHungUp[] = "The device closed the connection without answering.";
const char kEllipsis[] = "...";

// Fault codes by which devices turn a login away: ONVIF's, and WS-Security's own.
const char* const kRefusalCodes[] = {"NotAuthorized", "FailedAuthentication"};

// A cut within this many bytes of the limit falls back to the last blank.
constexpr std::size_t kWordSlack = 40;

std::string LocalName(const char* qname)
{
    if (!qname) return std::string();
    const char* colon = std::strrchr(qname, ':');
    return colon ? colon + 1 : qname;
}

bool IsRefusalCode(const char* qname)
{
    std::string name = LocalName(qname);
    for (const char* code : kRefusalCodes)
        if (name == code) return true;
    return false;
}

// The system's reason for errnum, as the tail of a sentence: "connection refused".
std::string SystemReason(int errnum)
{
    std::string reason = std::strerror(errnum);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

std::string WithSystemReason(const std::string& sentence, int errnum)
{
    return errnum ? sentence + " (" + SystemReason(errnum) + ")." : sentence + ".";
}

std::string HostAndPort(const soap* soap)
{
    std::string host = soap->host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return host + ":" + std::to_string(soap->port);
}

// The sentence, then the device's reason on a line of its own when it gave one.
std::string WithReason(const std::string& sentence, const std::string& reason)
{
    if (sentence.size() + 1 >= kMaxFailureText) return PlainText(sentence);
    std::string plain = PlainText(reason, kMaxFailureText - sentence.size() - 1);
    return plain.empty() ? sentence : sentence + "\n" + plain;
}

// Where the element with this local name (any prefix) starts, from offset on.
std::string::size_type FindElement(const std::string& xml, const std::string& name, std::string::size_type offset)
{
    for (auto at = xml.find('<', offset); at != std::string::npos; at = xml.find('<', at + 1)) {
        auto end = xml.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string::npos) return std::string::npos;
        std::string tag = xml.substr(at + 1, end - at - 1);
        auto colon = tag.find(':');
        if ((colon == std::string::npos ? tag : tag.substr(colon + 1)) == name) return at;
    }
    return std::string::npos;
}

// The text of the element at this position, up to its first child.
std::string ElementTextAt(const std::string& xml, std::string::size_type at)
{
    auto open = xml.find('>', at);
    if (open == std::string::npos || xml[open - 1] == '/') return std::string();
    return xml.substr(open + 1, xml.find('<', open) - open - 1);
}

// The reason of a SOAP fault (1.2 or 1.1) in an answer the toolkit did not read as
// one (an HTTP error's body); "" when the body holds no fault.
std::string FaultReasonInBody(const char* body)
{
    if (!body) return std::string();
    std::string xml = body;
    auto fault = FindElement(xml, "Fault", 0);
    if (fault == std::string::npos) return std::string();
    for (const char* name : {"Text", "faultstring"}) {
        auto at = FindElement(xml, name, fault);
        if (at != std::string::npos) return ElementTextAt(xml, at);
    }
    return std::string();
}

// A login turned away: refused when one was sent, asked for when none was.
const char* RefusalText(soap* soap) { return ExchangeSentCredentials(soap) ? kRefused : kAsksForLogin; }

// A SOAP fault the device sent: its reason, or failing that its detail.
std::string DeviceFaultText(soap* soap)
{
    const char** code = soap_faultcode(soap);
    bool refused = IsRefusalCode(soap_fault_subcode(soap)) || (code && IsRefusalCode(*code));
    const char* reason = soap_fault_string(soap);
    std::string text = reason ? reason : "";
    if (PlainText(text).empty()) {
        const char* detail = soap_fault_detail(soap);
        text = detail ? detail : "";
    }
    return WithReason(refused ? RefusalText(soap) : kDeviceError, text);
}

// An answer came, yet not one the toolkit could read as the request's response.
std::string AnswerText(soap* soap)
{
    bool httpError = soap->error >= 100 && soap->error < 600;
    int status = httpError ? soap->error : soap->status;
    std::string reason = httpError ? FaultReasonInBody(soap_fault_detail(soap)) : std::string();
    if (status == 401 || status == 403) return WithReason(RefusalText(soap), reason);
    if (status == 404) return WithReason(kNoService, reason);
    // Without a length the toolkit reads to the end of input, which is then no sign.
    if (ExchangeClosedEarly(soap) && soap->length > 0) return kCutShort;
    if (status / 100 == 2) return kNotOnvif;
    return WithReason("The device answered with HTTP status " + std::to_string(status) +
                          " instead of an ONVIF answer.",
                      reason);
}

void DecodeEntity(const std::string& text, std::string::size_type& i, std::string& out)
{
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '\0'}, {"&gt;", '\0'}};
    for (const auto& e : kEntities) {
        std::size_t n = std::strlen(e.entity);
        if (text.compare(i, n, e.entity) != 0) continue;
        if (e.c) out += e.c; // an escaped angle bracket is left out like the markup
        i += n - 1;
        return;
    }
    out += '&';
}

} // namespace

std::string FailureText(soap* soap)
{
    if (!soap || soap->error == SOAP_OK) return std::string();
    if (ExchangeTimedOut(soap)) return PlainText(ExchangeTimeoutText(soap));
    int error = soap->error;
    if (error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT || error == SOAP_FAULT) return DeviceFaultText(soap);
    if (soap->status >= 100 && soap->status < 600) return AnswerText(soap);
    if (error == SOAP_TCP_ERROR || error == SOAP_UDP_ERROR) {
        if (ExchangeHostNotFound(soap)) return PlainText(std::string("The host name ") + soap->host + " cannot be found.");
        if (ExchangeNeedsInterface(soap))
            return PlainText(std::string("The link-local address ") + soap->host + " needs its network interface, as in [" +
                             soap->host + "%eth0].");
        return PlainText(WithSystemReason("Nothing answers at " + HostAndPort(soap), soap->errnum));
    }
    if (error == SOAP_EOF) return kHungUp;
    return PlainText(WithSystemReason("The exchange with the device failed", soap->errnum));
}

bool IsLoginRefusal(const std::string& failureText)
{
    // The device's reason may follow on a line of its own.
    for (const char* text : {kRefused, kAsksForLogin}) {
        std::size_t n = std::strlen(text);
        if (failureText.compare(0, n, text) == 0 && (failureText.size() == n || failureText[n] == '\n')) return true;
    }
    return false;
}

std::string ProbeFailureText(soap* soap)
{
    if (!soap || soap->error == SOAP_OK) return std::string();
    return PlainText(WithSystemReason("The search could not be sent", soap->errnum));
}

std::string PlainText(const std::string& text, std::size_t limit)
{
    std::string out;
    bool blank = false, inTag = false;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<' || static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == '>') {
            inTag = c == '<';
            blank = blank || !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        if (c == '&') DecodeEntity(text, i, out);
        else out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() <= limit) return out;
    if (limit < sizeof kEllipsis - 1) return std::string();

    std::size_t keep = limit - (sizeof kEllipsis - 1);
    while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
    auto blankAt = out.rfind(' ', keep);
    if (blankAt != std::string::npos && blankAt + kWordSlack >= keep) keep = blankAt;
    out.resize(keep);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + kEllipsis;
}
