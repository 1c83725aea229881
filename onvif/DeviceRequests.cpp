#include "onvif/DeviceRequests.h"

#include <algorithm>
#include <cctype>

#include "soapH.h"

#include "onvif/SoapBound.h"
#include "onvif/SoapHelper.h"

namespace {

const char* const kMediaNamespace = "http://www.onvif.org/ver10/media/wsdl";

// What the user reads when a request runs out of time: which answer did not come.
const char* const kNoInformation = "The device did not send its information within 10 seconds.";
const char* const kNoServices = "The device did not send its list of services within 10 seconds.";
const char* const kNoProfiles = "The device did not send its media profiles within 10 seconds.";
const char* const kNoStreamAddress = "The device did not send the stream address within 10 seconds.";

// The toolkit takes an address as a list of endpoints separated by blanks and tries
// them in turn: it cuts at a blank, skips the blanks that follow and goes on, so a
// leading or trailing blank gives an empty endpoint. Whichever names no host, it
// writes the request to standard output and waits for the answer on standard input,
// which may never come; so every endpoint it may try must name a host.
bool EveryEndpointNamesAHost(soap* ctx, const std::string& address)
{
    std::string::size_type start = 0;
    for (;;) {
        auto end = address.find(' ', start);
        soap_set_endpoint(ctx, address.substr(start, end == std::string::npos ? end : end - start).c_str());
        if (*ctx->host == '\0') return false;
        if (end == std::string::npos) return true;
        start = address.find_first_not_of(' ', end);
        if (start == std::string::npos) start = address.size();
    }
}

const char* const kBlanks = " \t\r\n\f\v";

// Blanks around a typed or pasted address are no part of it.
std::string Trimmed(const std::string& address)
{
    auto first = address.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return address.substr(first, address.find_last_not_of(kBlanks) - first + 1);
}

// The toolkit speaks plain HTTP only; any other endpoint would fail late and obscurely.
bool EveryEndpointIsHttp(const std::string& address)
{
    std::string::size_type start = 0;
    while (start < address.size()) {
        auto end = address.find(' ', start);
        if (end == std::string::npos) end = address.size();
        if (end > start) {
            std::string scheme = address.substr(start, std::min<std::string::size_type>(7, end - start));
            for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (scheme != "http://") return false;
        }
        start = end + 1;
    }
    return true;
}

// The context for one request; NULL when the result already tells why nothing was sent.
soap* Connect(const std::string& address, const CBaseSoapSecurityInfo* security, CBaseRetInfo* result,
              const char* timeoutText)
{
    soap* ctx = GetSoapHelper()->NewSoapForResult(security, result);
    if (!ctx) return nullptr;
    SetExchangeTimeoutText(ctx, timeoutText);
    // An address without a host fails like an unreachable one.
    if (EveryEndpointNamesAHost(ctx, address)) return ctx;
    GetSoapHelper()->SetMessageAndFree(-12, "The service address names no host.", ctx, result);
    return nullptr;
}

// The address check that comes before any context: trimmed, present, plain HTTP.
bool BadAddress(std::string& address, CBaseRetInfo* result)
{
    address = Trimmed(address);
    if (GetAppTools()->CheckServiceAddress(address, result)) return true;
    if (EveryEndpointIsHttp(address)) return false;
    result->SetCode(-14);
    result->SetMsg("The service address must start with http://");
    return true;
}

// Steps every request shares before its call: first code, address check, context.
soap* Prepare(std::string& address, const CBaseSoapSecurityInfo* security, CBaseRetInfo* result,
              const char* timeoutText)
{
    result->SetCode(-13);
    if (BadAddress(address, result)) return nullptr;
    return Connect(address, security, result, timeoutText);
}

// A failed call: -12 with the toolkit's text, the context freed.
bool CallFailed(int rc, soap* ctx, CBaseRetInfo* result)
{
    if (rc == SOAP_OK) return false;
    GetSoapHelper()->SetSoapErrorAndFree(-12, ctx, result);
    return true;
}

} // namespace

CBaseRetInfo* CGetDeviceInformationImpl::GetDeviceInformation(std::string deviceServiceAddress,
                                                              const CBaseSoapSecurityInfo* security)
{
    auto* result = new CStringMapRetInfo();
    soap* ctx = Prepare(deviceServiceAddress, security, result, kNoInformation);
    if (!ctx) return result;

    _tds__GetDeviceInformation request;
    _tds__GetDeviceInformationResponse response;
    int rc = soap_call___tds__GetDeviceInformation(ctx, deviceServiceAddress.c_str(), nullptr, &request, response);
    if (CallFailed(rc, ctx, result)) return result;
    // A missing element reads as the empty text.
    result->AddValue("FirmwareVersion", response.FirmwareVersion);
    result->AddValue("HardwareId", response.HardwareId);
    result->AddValue("Manufacturer", response.Manufacturer);
    result->AddValue("Model", response.Model);
    result->AddValue("SerialNumber", response.SerialNumber);
    GetSoapHelper()->SetOkAndFree(ctx, result);
    return result;
}

CBaseRetInfo* CGetServicesImpl::GetServices(std::string deviceServiceAddress,
                                            const CBaseSoapSecurityInfo* security)
{
    auto* result = new CStringMapRetInfo();
    soap* ctx = Prepare(deviceServiceAddress, security, result, kNoServices);
    if (!ctx) return result;

    _tds__GetServices request;
    request.IncludeCapability = false;
    _tds__GetServicesResponse response;
    int rc = soap_call___tds__GetServices(ctx, deviceServiceAddress.c_str(), nullptr, &request, response);
    if (CallFailed(rc, ctx, result)) return result;
    for (const tds__Service* service : response.Service) {
        // An entry without an address cannot be used; a later media entry may have one.
        if (service && service->Namespace == kMediaNamespace && !service->XAddr.empty())
            result->AddValue("media", service->XAddr);
    }
    GetSoapHelper()->SetOkAndFree(ctx, result);
    return result;
}

CBaseRetInfo* CGetMediaProfilesImpl::GetMediaProfiles(std::string mediaServiceAddress,
                                                      const CBaseSoapSecurityInfo* security)
{
    auto* result = new CStringListRetInfo();
    soap* ctx = Prepare(mediaServiceAddress, security, result, kNoProfiles);
    if (!ctx) return result;

    _trt__GetProfiles request;
    _trt__GetProfilesResponse response;
    int rc = soap_call___trt__GetProfiles(ctx, mediaServiceAddress.c_str(), nullptr, &request, response);
    if (CallFailed(rc, ctx, result)) return result;
    // A profile without a token cannot be asked for its stream.
    for (const tt__Profile* profile : response.Profiles)
        if (profile && !profile->token.empty()) result->AppendString(profile->token);
    GetSoapHelper()->SetOkAndFree(ctx, result);
    return result;
}

CBaseRetInfo* CGetStreamUrlImpl::GetStreamUrl(std::string mediaServiceAddress, std::string profileToken,
                                              const CBaseSoapSecurityInfo* security)
{
    auto* result = new CStringRetInfo();
    result->SetCode(-13);
    if (BadAddress(mediaServiceAddress, result)) return result;
    if (profileToken.empty()) {
        result->SetCode(-14);
        result->SetMsg("no media profile");
        return result;
    }
    soap* ctx = Connect(mediaServiceAddress, security, result, kNoStreamAddress);
    if (!ctx) return result;

    tt__Transport transport;
    transport.Protocol = tt__TransportProtocol__UDP;
    transport.Tunnel = nullptr;
    tt__StreamSetup setup;
    setup.Stream = tt__StreamType__RTP_Unicast;
    setup.Transport = &transport;
    _trt__GetStreamUri request;
    request.StreamSetup = &setup;
    request.ProfileToken = profileToken;
    _trt__GetStreamUriResponse response;
    int rc = soap_call___trt__GetStreamUri(ctx, mediaServiceAddress.c_str(), nullptr, &request, response);
    if (CallFailed(rc, ctx, result)) return result;
    if (!response.MediaUri) {
        GetSoapHelper()->SetMessageAndFree(-8, "get mediauri is null", ctx, result);
        return result;
    }
    // The toolkit reads a missing Uri as the empty text.
    if (response.MediaUri->Uri.empty()) {
        GetSoapHelper()->SetMessageAndFree(-8, "get media uri is null", ctx, result);
        return result;
    }
    result->SetStringValue(response.MediaUri->Uri);
    GetSoapHelper()->SetOkAndFree(ctx, result);
    return result;
}
