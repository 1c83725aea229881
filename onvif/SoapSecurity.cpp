/*
 * Fills the WS-Security header of a context with a UsernameToken whose password is sent as
 * Base64(SHA-1(nonce, created, password)) rather than in plain text. SetSoapSecurity allocates the
 * token in context memory, makes a fresh nonce, encodes it, takes the creation time, and then has
 * MakePasswordDigest hash and encode these with the password. Every string and record lives in the
 * context, so all of it is freed by FreeSoap.
 */
#include "onvif/SoapSecurity.h"

#include <cstring>
#include <memory>

#include "soapH.h"

#include "onvif/Sha1.h"
#include "onvif/SoapHelper.h"

namespace {

// CalculateDigest always hashes exactly this many nonce bytes, so any nonce passed to it must be
// this long.
constexpr int kNonceSize = 20;
// Base64 of 20 bytes is 28 characters, well inside this buffer.
constexpr std::size_t kTextBuffer = 1024;
const char* const kPasswordDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";

} // namespace

int CSetSoapSecurityDigestImpl::SetSoapSecurity(soap* soap, const CBaseSoapSecurityInfo* security)
{
    // NewSoap sets the header before calling this, so a context without one gets -8.
    if (!soap || !security || !soap->header) return -8;
    CSoapHelper* helper = GetSoapHelper();

    auto* block = helper->SoapNew<_wsse__Security>(soap);
    // The token is tried only when the block exists, so one check covers both allocations.
    auto* token = block ? helper->SoapNew<_wsse__UsernameToken>(soap) : nullptr;
    if (!token) return -8;
    // Attached at once, so on a later failure the header holds a partly filled token until the
    // caller frees the context.
    soap->header->wsse__Security = block;
    block->UsernameToken = token;

    unsigned char nonce[kNonceSize];
    helper->MakeNonce(nonce, kNonceSize);
    char nonceText[kTextBuffer] = {};
    std::unique_ptr<IEncodeBase64> encoder(GetFactory()->CreateEncodeBase64());
    // The raw nonce bytes, not this text, go into the hash below.
    int code = encoder->EncodeBase64(nonce, kNonceSize, soap, nonceText);
    if (!GetAppTools()->IsSuccess(code)) return code;

    token->Nonce = helper->SoapNew<wsse__EncodedString>(soap);
    if (!token->Nonce) return -8;
    token->Nonce->__item = soap_strdup(soap, nonceText);
    // Sent and hashed as the same text.
    const char* created = helper->MakeCreatedTime(soap);
    token->wsu__Created = const_cast<char*>(created);
    token->Username = soap_strdup(soap, security->GetUser().c_str());

    token->Password = helper->SoapNew<_wsse__Password>(soap);
    if (!token->Password) return -8;
    token->Password->Type = soap_strdup(soap, kPasswordDigestType);
    // Without a creation time no digest is made and the call ends with -14.
    token->Password->__item =
        created ? MakePasswordDigest(soap, security->GetPassword().c_str(), nonce, created) : nullptr;
    return token->Password->__item ? 0 : -14;
}

char* CSetSoapSecurityDigestImpl::MakePasswordDigest(soap* soap, const char* password,
                                                     const unsigned char* nonce, const char* created)
{
    unsigned char digest[CSha1Context::kHashSize];
    std::unique_ptr<ICalculateDigest> sha1(GetFactory()->CreateCalculateDigest());
    // Any hashing failure yields nullptr, which SetSoapSecurity reports as -14.
    if (!GetAppTools()->IsSuccess(sha1->CalculateDigest(nonce, created, password, digest))) return nullptr;

    char text[kTextBuffer] = {};
    std::unique_ptr<IEncodeBase64> encoder(GetFactory()->CreateEncodeBase64());
    encoder->EncodeBase64(digest, CSha1Context::kHashSize, soap, text);
    // Copied into context memory so the digest outlives this stack buffer.
    return soap_strdup(soap, text);
}

int CCalculateDigestSha1ContextImpl::CalculateDigest(const unsigned char* nonce, const char* created,
                                                     const char* password, unsigned char* digest)
{
    CSha1Context sha;
    unsigned char result[CSha1Context::kHashSize];
    int rc = sha.Reset();
    // Each step runs only when the previous one succeeded, in the fixed order nonce, created,
    // password; a null created or password is left out of the hash.
    if (rc == CSha1Context::shaSuccess) rc = sha.Input(nonce, kNonceSize);
    if (rc == CSha1Context::shaSuccess && created)
        rc = sha.Input(reinterpret_cast<const unsigned char*>(created), std::strlen(created));
    if (rc == CSha1Context::shaSuccess && password)
        rc = sha.Input(reinterpret_cast<const unsigned char*>(password), std::strlen(password));
    if (rc == CSha1Context::shaSuccess) rc = sha.Result(result);
    // A missing output buffer is reported only after the hash is done.
    if (rc != CSha1Context::shaSuccess || !digest) return -14;
    std::memcpy(digest, result, sizeof result);
    return 0;
}

int CEncodeBase64SoapImpl::EncodeBase64(const unsigned char* data, int length, soap* soap, char* out)
{
    if (!soap) return -1;
    if (!out) return -14;
    // An empty or negative length gives an empty string and success.
    if (length <= 0) {
        out[0] = '\0';
        return 0;
    }
    soap_s2base64(soap, data, out, length);
    return 0;
}

int CDecodeBase64SoapImpl::DecodeBase64(const char* text, soap* soap, char* out, int maxLength)
{
    if (!soap) return -1;
    if (!text || !out || maxLength < 0) return -14;
    // The decoded length is not returned; only success (0) or failure (-14) is.
    return soap_base642s(soap, text, out, static_cast<std::size_t>(maxLength), nullptr) ? 0 : -14;
}
