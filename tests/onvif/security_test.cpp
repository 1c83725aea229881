// SHA-1, Base64, the UsernameToken and the SOAP context helper.
#include <cstring>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "soapH.h"

#include "OnvifCalls.h"
#include "XmlText.h"
#include "onvif/OnvifInterface.h"
#include "onvif/Sha1.h"
#include "onvif/SoapHelper.h"

namespace {

// Turns each byte into two lowercase hex digits, high nibble first, so 0xA7 becomes "a7" and a
// 20-byte digest becomes 40 characters.
std::string Hex(const unsigned char* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Feeds the same message into one context repeat times before finishing, so the digest is of the
// concatenation; 1000 copies of a 1000-character string hash one million bytes. EXPECT is used
// rather than ASSERT because gtest's ASSERT cannot return from a function that returns a string.
std::string Sha1Hex(const std::string& message, int repeat = 1)
{
    CSha1Context sha;
    for (int i = 0; i < repeat; ++i)
        EXPECT_EQ(sha.Input(reinterpret_cast<const unsigned char*>(message.data()), message.size()),
                  CSha1Context::shaSuccess);
    unsigned char digest[CSha1Context::kHashSize];
    EXPECT_EQ(sha.Result(digest), CSha1Context::shaSuccess);
    return Hex(digest, sizeof digest);
}

// Frees the context at the end of a test.
struct SoapDeleter {
    // Both raw soap_new contexts and those built by NewSoap are released through the helper's
    // FreeSoap.
    void operator()(soap* ctx) const { GetSoapHelper()->FreeSoap(ctx); }
};
using SoapPtr = std::unique_ptr<soap, SoapDeleter>;

} // namespace

TEST(Sha1, PublishedTestVectors)
{
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // 1000 inputs of 1000 bytes each, so one million 'a' bytes in total.
    EXPECT_EQ(Sha1Hex(std::string(1000, 'a'), 1000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // The string is 64 characters, so ten inputs of exactly one 64-byte block each give 640 bytes.
    EXPECT_EQ(Sha1Hex("0123456701234567012345670123456701234567012345670123456701234567", 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

TEST(Sha1, InputAfterResultIsAnError)
{
    CSha1Context sha;
    unsigned char digest[CSha1Context::kHashSize];
    const unsigned char byte = 'a';
    // Result finalises the context; its return value is not checked because only the calls after
    // it are under test.
    sha.Result(digest);
    EXPECT_EQ(sha.Input(&byte, 1), CSha1Context::shaStateError);
    EXPECT_EQ(sha.Result(digest), CSha1Context::shaStateError);
}

TEST(Digest, HashesNonceThenCreatedThenPassword)
{
    // The three parts together are a published test message, so the digest is known.
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    std::unique_ptr<ICalculateDigest> sha1(GetFactory()->CreateCalculateDigest());
    unsigned char digest[20];
    const auto* nonce = reinterpret_cast<const unsigned char*>(message.data());
    // The nonce pointer reads 20 bytes from the start of the message, and the other two parts are
    // characters 20 to 36 and 37 to 55. That makes 20 + 17 + 19 = 56 bytes in the order nonce,
    // created, password.
    ASSERT_EQ(sha1->CalculateDigest(nonce, message.substr(20, 17).c_str(), message.substr(37).c_str(), digest), 0);
    EXPECT_EQ(Hex(digest, 20), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // An empty password adds nothing.
    ASSERT_EQ(sha1->CalculateDigest(nonce, message.substr(20).c_str(), "", digest), 0);
    EXPECT_EQ(Hex(digest, 20), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Base64, EncodesAndDecodesThroughTheToolkit)
{
    SoapPtr ctx(soap_new());
    std::unique_ptr<IEncodeBase64> encoder(GetFactory()->CreateEncodeBase64());
    std::unique_ptr<IDecodeBase64> decoder(GetFactory()->CreateDecodeBase64());
    char out[64];

    // Filling with 'z' first means an empty result passes only if the encoder really wrote the
    // terminating zero.
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(encoder->EncodeBase64(nullptr, 0, ctx.get(), out), 0);
    EXPECT_STREQ(out, "");

    // Zero bytes are data, not an end.
    const unsigned char bytes[] = {0, 0, 0, 1, 0};
    // Five bytes form two 3-byte groups, so 8 characters; 5 mod 3 is 2, so there is one '=' of
    // padding.
    EXPECT_EQ(encoder->EncodeBase64(bytes, 5, ctx.get(), out), 0);
    EXPECT_STREQ(out, "AAAAAQA=");
    char back[8] = {};
    EXPECT_EQ(decoder->DecodeBase64("AAAAAQA=", ctx.get(), back, sizeof back), 0);
    EXPECT_EQ(std::memcmp(back, bytes, 5), 0);

    // With no toolkit context, both the encoder and the decoder return -1 instead of converting.
    EXPECT_EQ(encoder->EncodeBase64(bytes, 5, nullptr, out), -1);
    EXPECT_EQ(decoder->DecodeBase64("AAAA", nullptr, back, sizeof back), -1);
    // '*' is outside the Base64 alphabet and is reported as -14.
    EXPECT_EQ(decoder->DecodeBase64("AA*A", ctx.get(), back, sizeof back), -14);
    // A text longer than the buffer must not write past it.
    char small[4] = {};
    // The return code is not checked; the call is given sizeof small as its limit.
    decoder->DecodeBase64("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=", ctx.get(), small, sizeof small);
}

TEST(SoapHelper, ContextWithoutUserHasMessageIdAndNoSecurity)
{
    // The identifier must be in braces with uppercase hex digits in groups of 8-4-4-4-12.
    const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    // An empty user name counts as no credentials even when a password is set, so no security
    // header is added.
    CBaseSoapSecurityInfo noUser = Credentials("", "password");
    SoapPtr a(GetSoapHelper()->NewSoap(nullptr));
    SoapPtr b(GetSoapHelper()->NewSoap(&noUser));
    for (soap* ctx : {a.get(), b.get()}) {
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->header, nullptr);
        EXPECT_EQ(ctx->header->wsse__Security, nullptr);
        ASSERT_NE(ctx->header->wsa__MessageID, nullptr);
        EXPECT_TRUE(std::regex_match(ctx->header->wsa__MessageID, guid)) << ctx->header->wsa__MessageID;
        EXPECT_EQ(ctx->header->wsa__To, nullptr);
        // The toolkit reads positive timeout values as seconds.
        EXPECT_EQ(ctx->recv_timeout, 10);
        EXPECT_EQ(ctx->send_timeout, 10);
        EXPECT_EQ(ctx->connect_timeout, 10);
    }
    // Each context gets its own message id.
    EXPECT_STRNE(a->header->wsa__MessageID, b->header->wsa__MessageID);
}

TEST(SoapHelper, UsernameTokenCarriesAVerifiableDigest)
{
    for (const char* password : {"s3cret!", ""}) {
        SCOPED_TRACE(password);
        CBaseSoapSecurityInfo security = Credentials("admin", password);
        // The time is taken before the context is built so that it bounds the stamp inside the
        // nonce from below.
        std::time_t before = std::time(nullptr);
        SoapPtr ctx(GetSoapHelper()->NewSoap(&security));
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->header->wsse__Security, nullptr);
        const _wsse__UsernameToken* token = ctx->header->wsse__Security->UsernameToken;
        ASSERT_NE(token, nullptr);
        EXPECT_STREQ(token->Username, "admin");
        EXPECT_EQ(token->wsu__Id, nullptr);
        ASSERT_NE(token->Nonce, nullptr);
        EXPECT_EQ(token->Nonce->EncodingType, nullptr);
        ASSERT_NE(token->Password, nullptr);
        EXPECT_STREQ(token->Password->Type,
                     "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");
        std::string nonce = token->Nonce->__item, digest = token->Password->__item, created = token->wsu__Created;
        EXPECT_TRUE(std::regex_match(created, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"))) << created;
        for (const std::string& text : {nonce, digest}) {
            // Twenty raw bytes make 7 groups, or 28 characters. 20 mod 3 is 2, so there is exactly
            // one '=', which is why position 26 must not be padding.
            EXPECT_EQ(text.size(), 28u);
            EXPECT_EQ(text.back(), '=');
            EXPECT_NE(text[26], '=');
        }
        EXPECT_EQ(RecomputeDigest(nonce, created, password), digest);

        // The nonce starts with the creation second, little-endian.
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(DecodeBase64Text(nonce, &bytes));
        ASSERT_EQ(bytes.size(), 20u);
        // The high byte is widened to uint32 before the 24-bit shift, because shifting a promoted
        // int could overflow its sign bit.
        std::uint32_t stamp = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
        EXPECT_GE(stamp, static_cast<std::uint32_t>(before));
        EXPECT_LE(stamp, static_cast<std::uint32_t>(std::time(nullptr)));
    }
}

TEST(SoapHelper, NoncesDiffer)
{
    unsigned char a[20], b[20];
    GetSoapHelper()->MakeNonce(a, 20);
    GetSoapHelper()->MakeNonce(b, 20);
    // The first 4 bytes are the time stamp and can match within the same second, so only bytes 4
    // to 19 are compared.
    EXPECT_NE(std::memcmp(a + 4, b + 4, 16), 0);
}

TEST(SoapHelper, SecurityNeedsContextCredentialsAndHeader)
{
    std::unique_ptr<ISetSoapSecurity> setter(GetFactory()->CreateSetSoapSecurity());
    CBaseSoapSecurityInfo security = Credentials("admin", "pw");
    SoapPtr bare(soap_new());
    // A bare context has no header, so -8 is returned and no header is created.
    EXPECT_EQ(setter->SetSoapSecurity(bare.get(), &security), -8);
    EXPECT_EQ(bare->header, nullptr);
    SoapPtr ctx(GetSoapHelper()->NewSoap(nullptr));
    EXPECT_EQ(setter->SetSoapSecurity(ctx.get(), nullptr), -8);
    EXPECT_EQ(ctx->header->wsse__Security, nullptr);
    EXPECT_EQ(setter->SetSoapSecurity(nullptr, &security), -8);
}

TEST(SoapHelper, CreationTimeIsWholeSecondsUtc)
{
    SoapPtr ctx(soap_new());
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0. timegm reads the fields as UTC, so the result
    // does not depend on the local time zone.
    when.tm_year = 2020 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 10;
    when.tm_min = 20;
    when.tm_sec = 30;
    EXPECT_STREQ(GetSoapHelper()->MakeCreatedTime(ctx.get(), timegm(&when)), "2020-01-05T10:20:30Z");
}

TEST(SoapHelper, OutcomeIntoTheRecord)
{
    CSoapHelper* helper = GetSoapHelper();
    CBaseRetInfo record;
    record.SetMsg("before");

    SoapPtr ok(soap_new());
    // The code is always stored, but with no toolkit error the earlier message is left alone.
    helper->SetSoapError(-9, ok.get(), &record);
    EXPECT_EQ(record.GetCode(), -9);
    EXPECT_EQ(record.GetMsg(), "before") << "no toolkit error, no new text";

    SoapPtr failed(soap_new());
    // The 400-character reason is cut so that the message is 200 characters long. The 30-character
    // prefix, including its newline, leaves 170 'r' characters.
    soap_sender_fault(failed.get(), std::string(400, 'r').c_str(), nullptr);
    helper->SetSoapError(-12, failed.get(), &record);
    EXPECT_EQ(record.GetCode(), -12);
    EXPECT_EQ(record.GetMsg().rfind("The device reported an error.\nrrrr", 0), 0u) << record.GetMsg();
    EXPECT_EQ(record.GetMsg().size(), 200u) << "a long reason is cut, not dropped";
    // A null record is accepted and ignored.
    helper->SetSoapError(-12, failed.get(), nullptr);

    // The context is passed raw rather than in a SoapPtr, so this call is expected to release it.
    helper->SetMessageAndFree(-8, "get mediauri is null", soap_new(), &record);
    EXPECT_EQ(record.GetCode(), -8);
    EXPECT_EQ(record.GetMsg(), "get mediauri is null");

    CBaseRetInfo empty;
    // On success the code is 0 and the message is empty.
    helper->SetOkAndFree(soap_new(), &empty);
    EXPECT_EQ(empty.GetCode(), 0);
    EXPECT_EQ(empty.GetMsg(), "");
    // FreeSoap must accept a null context.
    helper->FreeSoap(nullptr);
}
