#include "onvif/SearchDevice.h"

#include "soapH.h"

#include "onvif/SoapBound.h"
#include "onvif/SoapHelper.h"

namespace {

const char* const kDiscoveryEndpoint = "soap.udp://239.255.255.250:3702/";

CDevice* MakeDevice(const wsdd__ProbeMatchType& match)
{
    CAppTools* tools = GetAppTools();
    auto* device = new CDevice();
    if (match.wsa__EndpointReference.Address) device->SetEndpoint(match.wsa__EndpointReference.Address);
    if (match.Types) device->SetTypes(match.Types);
    // Devices end the list with a blank or wrap it over lines: no address is empty.
    if (match.XAddrs) device->SetXAddrs(tools->SplitWhiteSpace(match.XAddrs));
    device->SetMetadataVersion(tools->IntToString(match.MetadataVersion));
    if (match.Scopes && match.Scopes->__item) device->SetScopes(match.Scopes->__item);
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
        BeginDatagram(soap);
        __wsdd__ProbeMatches answer;
        int rc = soap_recv___wsdd__ProbeMatches(soap, &answer);
        // Only a 2005/04 ProbeMatches answers this probe; any other datagram (another
        // discovery version, a fault, broken text, an empty ProbeMatches) is passed over.
        if (rc == SOAP_OK && answer.wsdd__ProbeMatches) {
            const wsdd__ProbeMatchesType& matches = *answer.wsdd__ProbeMatches;
            for (int i = 0; i < matches.__sizeProbeMatch && matches.ProbeMatch; ++i) {
                result->AddDevice(MakeDevice(matches.ProbeMatch[i]));
                found = true;
            }
            continue;
        }
        if (DatagramArrived(soap)) continue;
        // Silence for the receive time-out, or the search's time is up.
        if (soap->error != SOAP_OK) helper->SetSoapError(-9, soap, result);
        break;
    }
    EndDatagrams(soap);
    if (found) {
        result->SetCode(0);
        result->SetMsg("");
    }
}
