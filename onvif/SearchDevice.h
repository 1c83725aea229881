// WS-Discovery search: one Probe to the multicast group, every ProbeMatches answer
// collected until the line stays silent for the receive time-out.
#pragma once

#include "onvif/OnvifInterface.h"

struct wsdd__ProbeType;

class CSearchDeviceImpl : public ISearchDevice {
public:
    CSearchDeviceImpl() = default;
    ~CSearchDeviceImpl() override = default;
    CBaseRetInfo* SearchDevice(const CBaseSoapSecurityInfo* security) override;
    void SendProbeAndCollect(soap* soap, wsdd__ProbeType* probe, CDeviceListRetInfo* result);
};
