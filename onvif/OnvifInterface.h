// The ONVIF client's public interface: one-operation request objects made by the
// factory, and the small tool object. Every object a creator returns, and every
// result record an operation returns, belongs to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "onvif/Device.h"
#include "onvif/RetInfo.h"

struct soap;

// WS-Discovery search; the result is a CDeviceListRetInfo.
class ISearchDevice {
public:
    virtual ~ISearchDevice() {}
    virtual CBaseRetInfo* SearchDevice(const CBaseSoapSecurityInfo* security) = 0;
};

// The result is a CStringMapRetInfo.
class IGetDeviceInformation {
public:
    virtual ~IGetDeviceInformation() {}
    virtual CBaseRetInfo* GetDeviceInformation(std::string deviceServiceAddress,
                                               const CBaseSoapSecurityInfo* security) = 0;
};

// The result is a CStringListRetInfo.
class IGetMediaProfiles {
public:
    virtual ~IGetMediaProfiles() {}
    virtual CBaseRetInfo* GetMediaProfiles(std::string mediaServiceAddress,
                                           const CBaseSoapSecurityInfo* security) = 0;
};

// The result is a CStringRetInfo.
class IGetStreamUrl {
public:
    virtual ~IGetStreamUrl() {}
    virtual CBaseRetInfo* GetStreamUrl(std::string mediaServiceAddress, std::string profileToken,
                                       const CBaseSoapSecurityInfo* security) = 0;
};

// The result is a CStringMapRetInfo.
class IGetServices {
public:
    virtual ~IGetServices() {}
    virtual CBaseRetInfo* GetServices(std::string deviceServiceAddress,
                                      const CBaseSoapSecurityInfo* security) = 0;
};

// Fills the WS-Security UsernameToken of a prepared context. 0 on success.
class ISetSoapSecurity {
public:
    virtual ~ISetSoapSecurity() {}
    virtual int SetSoapSecurity(soap* soap, const CBaseSoapSecurityInfo* security) = 0;
};

// SHA-1 over the 20 nonce bytes, the creation time and the password into 20 bytes.
class ICalculateDigest {
public:
    virtual ~ICalculateDigest() {}
    virtual int CalculateDigest(const unsigned char* nonce, const char* created,
                                const char* password, unsigned char* digest) = 0;
};

// Writes the Base64 text of length bytes; out holds ((length + 2) / 3) * 4 + 1 chars.
class IEncodeBase64 {
public:
    virtual ~IEncodeBase64() {}
    virtual int EncodeBase64(const unsigned char* data, int length, soap* soap, char* out) = 0;
};

// Decodes a Base64 text into at most maxLength bytes.
class IDecodeBase64 {
public:
    virtual ~IDecodeBase64() {}
    virtual int DecodeBase64(const char* text, soap* soap, char* out, int maxLength) = 0;
};

class IFactory {
public:
    virtual ~IFactory() {}
    virtual ISearchDevice* CreateSearchDevice() = 0;
    virtual IGetDeviceInformation* CreateGetDeviceInformation() = 0;
    virtual IGetMediaProfiles* CreateGetMediaProfiles() = 0;
    virtual IGetStreamUrl* CreateGetStreamUrl() = 0;
    virtual ISetSoapSecurity* CreateSetSoapSecurity() = 0;
    virtual ICalculateDigest* CreateCalculateDigest() = 0;
    virtual IEncodeBase64* CreateEncodeBase64() = 0;
    virtual IDecodeBase64* CreateDecodeBase64() = 0;
    virtual IGetServices* CreateGetServices() = 0;
};

// The one factory of the client.
IFactory* GetFactory();

class CAppTools {
public:
    virtual ~CAppTools() {}

    bool IsSuccess(int code) const { return code == 0; }
    // Tokens between delimiters; a trailing delimiter gives an empty last token and
    // the empty text gives one empty token.
    std::vector<std::string> SplitString(std::string text, std::string delimiter) const;
    // The pieces of an XML list: split at any run of white space, none of them empty.
    std::vector<std::string> SplitWhiteSpace(const std::string& text) const;
    // True, with -14 "no service address" in the result, when the address is empty.
    bool CheckServiceAddress(std::string address, CBaseRetInfo* result) const;
    std::string IntToString(std::uint32_t value) const;
};

CAppTools* GetAppTools();
