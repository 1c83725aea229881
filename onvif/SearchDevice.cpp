#include "onvif/SearchDevice.h"

#include "soapH.h"

#include "onvif/SoapHelper.h"

namespace {

const char* const kDiscoveryEndpoint = "soap.udp://239.255.255.250:3702/";

// XML lists may be broken over lines; the pieces are taken between single spaces.
std::string ListText(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

CDevice* MakeDevice(const wsdd__ProbeMatchType& match)
{
    CAppTools* tools = GetAppTools();
    auto* device = new CDevice();
    if (match.wsa__EndpointReference.Address) device->SetEndpoint(match.wsa__EndpointReference.Address);
    if (match.Types) device->SetTypes(match.Types);
    // An absent XAddrs element gives no address; an empty one gives one empty address.
    if (match.XAddrs) device->SetXAddrs(tools->SplitString(ListText(match.XAddrs), " "));
    device->SetMetadataVersion(tools->IntToString(match.MetadataVersion));
    if (match.Scopes && match.Scopes->__item) device->SetScopes(ListText(match.Scopes->__item));
    return device;
}

} // namespace

CBaseRetInfo* CSearchDeviceImpl::SearchDevice(const CBaseSoapSecurityInfo* security)
{
    auto* result = new CDeviceListRetInfo();
    result->SetCode(-100);
    wsdd__ProbeType probe;
    soap* ctx = GetSoapHelper()->NewProbeSoap(&probe, security, result);
    if (!ctx) return result;
    SendProbeAndCollect(ctx, &probe, result);
    GetSoapHelper()->FreeSoap(ctx);
    return result;
}

void CSearchDeviceImpl::SendProbeAndCollect(soap* soap, wsdd__ProbeType* probe, CDeviceListRetInfo* result)
{
    CSoapHelper* helper = GetSoapHelper();
    if (soap_send___wsdd__Probe(soap, kDiscoveryEndpoint, nullptr, probe) != SOAP_OK) {
        helper->SetSoapError(-9, soap, result);
        return;
    }
    bool found = false;
    for (;;) {
        __wsdd__ProbeMatches answer;
        if (soap_recv___wsdd__ProbeMatches(soap, &answer) != SOAP_OK) {
            if (soap->error != SOAP_OK) helper->SetSoapError(-9, soap, result);
            break;
        }
        // A message whose body held no 2005/04 ProbeMatches (another discovery version,
        // or nothing) is not an answer to this probe: it ends the search like any
        // unreadable datagram.
        if (!answer.wsdd__ProbeMatches) {
            result->SetCode(-9);
            result->SetMsg("no WS-Discovery ProbeMatches in the answer");
            break;
        }
        const wsdd__ProbeMatchesType& matches = *answer.wsdd__ProbeMatches;
        for (int i = 0; i < matches.__sizeProbeMatch && matches.ProbeMatch; ++i) {
            result->AddDevice(MakeDevice(matches.ProbeMatch[i]));
            found = true;
        }
    }
    if (found) {
        result->SetCode(0);
        result->SetMsg("");
    }
}
