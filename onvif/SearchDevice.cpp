#include "onvif/SearchDevice.h"

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "soapH.h"

#include "onvif/FailureText.h"
#include "onvif/SoapBound.h"
#include "onvif/SoapHelper.h"
#include "platform/core/DiagLog.h"

namespace {

const char* const kDiscoveryEndpoint = "soap.udp://239.255.255.250:3702/";
const char* const kNoAnswer = "No ONVIF device answered the search.";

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

// A datagram that answers nothing, in the log: who sent it and what was wrong with it.
void LogPassedOver(soap* soap, int rc)
{
    char peer[INET6_ADDRSTRLEN] = "?";
    const auto* addr = reinterpret_cast<const sockaddr*>(&soap->peer);
    if (soap->peerlen > 0 && addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, peer, sizeof peer);
    else if (soap->peerlen > 0 && addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, peer, sizeof peer);
    if (rc == SOAP_OK) {
        DiagLog("onvif", "search: a datagram from %s passed over: no ProbeMatches in it", peer);
        return;
    }
    std::string fault(1024, '\0');
    soap_sprint_fault(soap, fault.data(), fault.size());
    DiagLog("onvif", "search: a datagram from %s passed over: gSOAP error %d: %s", peer, rc, fault.c_str());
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
    EndDatagrams(ctx);
    GetSoapHelper()->FreeSoap(ctx);
    return result;
}

void CSearchDeviceImpl::SendProbeAndCollect(soap* soap, wsdd__ProbeType* probe, CDeviceListRetInfo* result)
{
    CSoapHelper* helper = GetSoapHelper();
    if (soap_send___wsdd__Probe(soap, kDiscoveryEndpoint, nullptr, probe) != SOAP_OK) {
        helper->SetFailure(-9, soap, ProbeFailureText(soap), result);
        return;
    }
    bool found = false;
    for (;;) {
        BeginDatagram(soap);
        __wsdd__ProbeMatches answer;
        int rc = soap_recv___wsdd__ProbeMatches(soap, &answer);
        // Only a 2005/04 ProbeMatches answers this probe; any other datagram (another
        // discovery version, a fault, broken text, an empty ProbeMatches) is passed over.
        if (IsDiagLogOn() && DatagramArrived(soap) && (rc != SOAP_OK || !answer.wsdd__ProbeMatches))
            LogPassedOver(soap, rc);
        if (rc == SOAP_OK && answer.wsdd__ProbeMatches) {
            const wsdd__ProbeMatchesType& matches = *answer.wsdd__ProbeMatches;
            for (int i = 0; i < matches.__sizeProbeMatch && matches.ProbeMatch; ++i) {
                result->AddDevice(MakeDevice(matches.ProbeMatch[i]));
                found = true;
            }
            continue;
        }
        if (DatagramArrived(soap)) continue;
        // Silence for the receive time-out, or the search's time is up; a search that
        // found devices ends well (its result is set below).
        if (!found && ExchangeTimedOut(soap)) helper->SetSoapError(-9, soap, result);
        else if (!found) helper->SetFailure(-9, soap, kNoAnswer, result);
        break;
    }
    if (found) {
        result->SetCode(0);
        result->SetMsg("");
    }
}
