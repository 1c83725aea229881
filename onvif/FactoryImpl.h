// The one factory: every creator returns a new object that the caller deletes.
#pragma once

#include "onvif/OnvifInterface.h"

class CFactoryImpl : public IFactory {
public:
    CFactoryImpl() = default;
    ~CFactoryImpl() override = default;
    ISearchDevice* CreateSearchDevice() override;
    IGetDeviceInformation* CreateGetDeviceInformation() override;
    IGetMediaProfiles* CreateGetMediaProfiles() override;
    IGetStreamUrl* CreateGetStreamUrl() override;
    ISetSoapSecurity* CreateSetSoapSecurity() override;
    ICalculateDigest* CreateCalculateDigest() override;
    IEncodeBase64* CreateEncodeBase64() override;
    IDecodeBase64* CreateDecodeBase64() override;
    IGetServices* CreateGetServices() override;
};
