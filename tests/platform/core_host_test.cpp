#include "platform/core/HostAddress.h"

#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "platform/core/AppContext.h"

namespace {

TEST(HostAddress, ClassifiesDottedQuadsAsTheProgramAlwaysHas)
{
    struct {
        const char* text;
        BOOL ipv4;
    } cases[] = {
        {"192.168.1.10", TRUE},
        {"1.1.1.1", TRUE},
        {"010.001.002.003", TRUE},
        {"255.255.255.255", TRUE},
        {"0.1.2.3", FALSE},          // first part zero
        {"192.168.1.0", FALSE},      // fourth part zero
        {"1.2.3", FALSE},
        {"1.2.3.4.5", FALSE},
        {"1.2.3.256", FALSE},
        {"1..2.3.4", TRUE},          // runs of dots are one separator
        {".1.2.3.4", TRUE},
        {"1.2.3.4.", TRUE},
        {"a.b.c.d", TRUE},           // every byte counts as a digit: 'a' is 49
        {"1.2.3.4 ", TRUE},          // last part 4*10 + (32-48) = 24
        {" 1.2.3.4", FALSE},         // first part negative
        {"1.1.1.1.1.1.1.1", FALSE},  // 15 characters, eight parts
        {"001.002.003.0004", FALSE}, // 16 characters
        {"1.1.1", FALSE},
        {"", FALSE},
        {"\x80\x80.1.1.1", FALSE},   // signed bytes make the value negative
        {"zzzzzzzzz.1.1.1", FALSE},  // nine non-digits: far beyond 255, no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(IsIPv4Address(c.text), c.ipv4) << '"' << c.text << '"';
    EXPECT_FALSE(IsIPv4Address(nullptr));
}

TEST(HostAddress, KeepsDottedQuadsAndResolvesNames)
{
    EXPECT_EQ(ResolveHostAddress("192.168.1.10"), "192.168.1.10");
    EXPECT_EQ(ResolveHostAddress("a.b.c.d"), "a.b.c.d");
    EXPECT_EQ(ResolveHostAddress(""), "");
    // Blanks around a host are trimmed: not taken into a dotted quad, not looked up.
    EXPECT_EQ(ResolveHostAddress(" 192.168.1.10 \t"), "192.168.1.10");
    EXPECT_EQ(ResolveHostAddress("1.2.3.4 "), "1.2.3.4");
    EXPECT_EQ(ResolveHostAddress("   "), "");
    EXPECT_EQ(ResolveHostAddress(nullptr), "");
    CString local = ResolveHostAddress("localhost");
    EXPECT_TRUE(local == "127.0.0.1" || local == "::1") << local.GetString();
    EXPECT_EQ(ResolveHostAddress(" localhost\n"), local);

    platform::SetHostResolver(nullptr);
    EXPECT_EQ(platform::ResolveHost("localhost"), local);  // the default resolver is this one
}

// Builds the list that getaddrinfo would return.
class AddressList {
public:
    explicit AddressList(std::vector<std::string> texts) : m_v4(texts.size()), m_v6(texts.size()), m_ai(texts.size())
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            addrinfo& ai = m_ai[i];
            if (inet_pton(AF_INET, texts[i].c_str(), &m_v4[i].sin_addr) == 1) {
                m_v4[i].sin_family = AF_INET;
                ai.ai_family = AF_INET;
                ai.ai_addr = reinterpret_cast<sockaddr*>(&m_v4[i]);
                ai.ai_addrlen = sizeof(sockaddr_in);
            } else {
                inet_pton(AF_INET6, texts[i].c_str(), &m_v6[i].sin6_addr);
                m_v6[i].sin6_family = AF_INET6;
                ai.ai_family = AF_INET6;
                ai.ai_addr = reinterpret_cast<sockaddr*>(&m_v6[i]);
                ai.ai_addrlen = sizeof(sockaddr_in6);
            }
            ai.ai_next = i + 1 < texts.size() ? &m_ai[i + 1] : nullptr;
        }
    }
    const addrinfo* head() const { return m_ai.empty() ? nullptr : &m_ai[0]; }

private:
    std::vector<sockaddr_in> m_v4;
    std::vector<sockaddr_in6> m_v6;
    std::vector<addrinfo> m_ai;
};

TEST(HostAddress, PicksTheFirstAddressThatIsNotLoopbackOrAny)
{
    struct {
        std::vector<std::string> list;
        const char* picked;
    } cases[] = {
        {{"127.0.0.1", "192.168.0.5", "10.0.0.1"}, "192.168.0.5"},
        {{"127.0.0.1"}, "127.0.0.1"},
        {{"0.0.0.0", "127.0.0.1"}, "127.0.0.1"},
        {{"::1", "127.0.0.1"}, "::1"},
        {{"127.0.0.1", "fe80::1"}, "fe80::1"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        AddressList list(c.list);
        EXPECT_EQ(PickHostAddress(list.head()), c.picked);
    }
}

} // namespace
