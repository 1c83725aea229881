// Creates, prepares and frees the SOAP context of one ONVIF exchange and copies its
// outcome into the result record.
#pragma once

#include <ctime>
#include <new>
#include <string>

class CBaseRetInfo;
class CBaseSoapSecurityInfo;
struct soap;
struct wsdd__ProbeType;

class CSoapHelper {
public:
    // A context with the namespace table, ten-second time-outs and a header holding a
    // fresh message identifier (and the UsernameToken when security has a user name);
    // NULL when any of that fails.
    soap* NewSoap(const CBaseSoapSecurityInfo* security);
    // NewSoap; on NULL the result holds -8 "new soap error".
    soap* NewSoapForResult(const CBaseSoapSecurityInfo* security, CBaseRetInfo* result);
    // The context of a WS-Discovery probe, with the probe record filled in.
    soap* NewProbeSoap(wsdd__ProbeType* probe, const CBaseSoapSecurityInfo* security,
                       CBaseRetInfo* result);

    // size zero-filled bytes of the context's memory.
    void* SoapAlloc(soap* soap, std::size_t size);
    // A record of the bindings built in zero-filled context memory, freed with the
    // context; NULL when the memory runs out.
    template <typename T>
    T* SoapNew(soap* soap)
    {
        void* block = SoapAlloc(soap, sizeof(T));
        return block ? new (block) T() : nullptr;
    }
    void FreeSoap(soap* soap);

    // Sets the code and, when the context holds an error, says in plain words what
    // went wrong (FailureText).
    void SetSoapError(int code, soap* soap, CBaseRetInfo* result);
    // Sets the code and this message; the context's error, if any, goes to the log.
    void SetFailure(int code, soap* soap, std::string message, CBaseRetInfo* result);
    void SetSoapErrorAndFree(int code, soap* soap, CBaseRetInfo* result);
    void SetMessageAndFree(int code, std::string message, soap* soap, CBaseRetInfo* result);
    void SetOkAndFree(soap* soap, CBaseRetInfo* result);

    // The time's low 32 bits, then random 32-bit words, all little-endian.
    void MakeNonce(unsigned char* buffer, int length);
    // The current time as "%Y-%m-%dT%H:%M:%SZ", in the context's memory.
    const char* MakeCreatedTime(soap* soap);
    const char* MakeCreatedTime(soap* soap, std::time_t when);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" from a fresh random GUID; "" on failure.
    static std::string MakeMessageId();
};

CSoapHelper* GetSoapHelper();
