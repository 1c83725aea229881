/*
 * Maps each interface of the client to its one implementation: every creator returns a fresh heap
 * object that the caller deletes, and GetFactory hands out the one shared factory.
 */
#include "onvif/FactoryImpl.h"

#include "onvif/DeviceRequests.h"
#include "onvif/SearchDevice.h"
#include "onvif/SoapSecurity.h"

ISearchDevice* CFactoryImpl::CreateSearchDevice() { return new CSearchDeviceImpl(); }
IGetDeviceInformation* CFactoryImpl::CreateGetDeviceInformation() { return new CGetDeviceInformationImpl(); }
IGetMediaProfiles* CFactoryImpl::CreateGetMediaProfiles() { return new CGetMediaProfilesImpl(); }
IGetStreamUrl* CFactoryImpl::CreateGetStreamUrl() { return new CGetStreamUrlImpl(); }
ISetSoapSecurity* CFactoryImpl::CreateSetSoapSecurity() { return new CSetSoapSecurityDigestImpl(); }
ICalculateDigest* CFactoryImpl::CreateCalculateDigest() { return new CCalculateDigestSha1ContextImpl(); }
IEncodeBase64* CFactoryImpl::CreateEncodeBase64() { return new CEncodeBase64SoapImpl(); }
IDecodeBase64* CFactoryImpl::CreateDecodeBase64() { return new CDecodeBase64SoapImpl(); }
IGetServices* CFactoryImpl::CreateGetServices() { return new CGetServicesImpl(); }

IFactory* GetFactory()
{
    // Built once on the first call, thread-safely under C++11, and it lives to program exit, so
    // callers must not delete the returned pointer.
    static CFactoryImpl factory;
    return &factory;
}
