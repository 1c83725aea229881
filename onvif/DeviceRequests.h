// The device and media requests: one SOAP exchange each, on a context of their own.
#pragma once

#include "onvif/OnvifInterface.h"

// Returns a new CStringMapRetInfo with FirmwareVersion, HardwareId, Manufacturer, Model and
// SerialNumber; code -14 for an empty or non-http address, -12 when the exchange fails.
class CGetDeviceInformationImpl : public IGetDeviceInformation {
public:
    CGetDeviceInformationImpl() = default;
    ~CGetDeviceInformationImpl() override = default;
    CBaseRetInfo* GetDeviceInformation(std::string deviceServiceAddress,
                                       const CBaseSoapSecurityInfo* security) override;
};

// Each media service entry with a non-empty address adds a "media" value; capabilities are not
// asked for.
class CGetServicesImpl : public IGetServices {
public:
    CGetServicesImpl() = default;
    ~CGetServicesImpl() override = default;
    CBaseRetInfo* GetServices(std::string deviceServiceAddress,
                              const CBaseSoapSecurityInfo* security) override;
};

// Lists the token of every profile that has one.
class CGetMediaProfilesImpl : public IGetMediaProfiles {
public:
    CGetMediaProfilesImpl() = default;
    ~CGetMediaProfilesImpl() override = default;
    CBaseRetInfo* GetMediaProfiles(std::string mediaServiceAddress,
                                   const CBaseSoapSecurityInfo* security) override;
};

// Asks for a UDP RTP unicast stream; an empty profile token gives -14 before any context is made,
// a missing URI gives -8.
class CGetStreamUrlImpl : public IGetStreamUrl {
public:
    CGetStreamUrlImpl() = default;
    ~CGetStreamUrlImpl() override = default;
    CBaseRetInfo* GetStreamUrl(std::string mediaServiceAddress, std::string profileToken,
                               const CBaseSoapSecurityInfo* security) override;
};
