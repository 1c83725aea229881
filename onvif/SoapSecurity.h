// The WS-Security UsernameToken with a password digest, and the SHA-1 and Base64
// objects behind it.
#pragma once

#include "onvif/OnvifInterface.h"

class CSetSoapSecurityDigestImpl : public ISetSoapSecurity {
public:
    CSetSoapSecurityDigestImpl() = default;
    ~CSetSoapSecurityDigestImpl() override = default;
    int SetSoapSecurity(soap* soap, const CBaseSoapSecurityInfo* security) override;
    // Base64 (SHA-1 (nonce | created | password)) in the context's memory; NULL on failure.
    char* MakePasswordDigest(soap* soap, const char* password, const unsigned char* nonce,
                             const char* created);
};

class CCalculateDigestSha1ContextImpl : public ICalculateDigest {
public:
    CCalculateDigestSha1ContextImpl() = default;
    ~CCalculateDigestSha1ContextImpl() override = default;
    int CalculateDigest(const unsigned char* nonce, const char* created, const char* password,
                        unsigned char* digest) override;
};

class CEncodeBase64SoapImpl : public IEncodeBase64 {
public:
    CEncodeBase64SoapImpl() = default;
    ~CEncodeBase64SoapImpl() override = default;
    int EncodeBase64(const unsigned char* data, int length, soap* soap, char* out) override;
};

class CDecodeBase64SoapImpl : public IDecodeBase64 {
public:
    CDecodeBase64SoapImpl() = default;
    ~CDecodeBase64SoapImpl() override = default;
    int DecodeBase64(const char* text, soap* soap, char* out, int maxLength) override;
};
