// Result records, the device list, the factory and the tool object.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "onvif/FailureText.h"
#include "onvif/OnvifInterface.h"

namespace {

using Strings = std::vector<std::string>;

// Counts its destructions, to see what the list deletes.
struct Tracked {
    // Keeps a pointer to a counter the test owns. The counter must outlive every Tracked, because
    // the destructor writes through it.
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() { ++*m_deaths; }
    int* m_deaths;
};

} // namespace

TEST(Records, MapKeepsTheFirstValueAndReadsWithoutInserting)
{
    CStringMapRetInfo map;
    // The second value for an existing key is dropped, not written over.
    map.AddValue("Model", "first");
    map.AddValue("Model", "second");
    EXPECT_EQ(map.GetValue("Model"), "first");
    // Reading an absent key gives empty text and, as the checks below show, adds no entry, unlike
    // operator[] of std::map.
    EXPECT_EQ(map.GetValue("Serial"), "");
    EXPECT_EQ(map.GetValueMap().size(), 1u);
    EXPECT_EQ(map.GetValueMap().count("Serial"), 0u);
}

TEST(Records, MessageFromNullTextStaysAndEmptyTextEmpties)
{
    CBaseRetInfo info;
    info.SetMsg("kept");
    // A null text leaves the message as it was, while an empty string clears it, so the two inputs
    // are not treated alike.
    info.SetMsg(static_cast<const char*>(nullptr));
    EXPECT_EQ(info.GetMsg(), "kept");
    info.SetMsg("");
    EXPECT_EQ(info.GetMsg(), "");
    info.SetMsg(std::string("text"));
    EXPECT_EQ(info.GetMsg(), "text");
    // A record nobody gave a code must not read as a success.
    EXPECT_NE(CBaseRetInfo().GetCode(), 0);
}

TEST(Records, BasePointerConvertsBackToThePolymorphicRecord)
{
    // The base part of a record with a vtable does not sit at the record's address.
    auto* record = new CStringListRetInfo();
    record->AppendString("a");
    record->AppendString("b");
    // The implicit conversion moves the pointer to the base part. static_cast back applies the
    // opposite offset, so back equals record; a round trip through void* would not.
    CBaseRetInfo* base = record;
    base->SetCode(0);
    // The unique_ptr takes ownership and deletes through the derived type.
    std::unique_ptr<CStringListRetInfo> back(static_cast<CStringListRetInfo*>(base));
    EXPECT_EQ(back.get(), record);
    EXPECT_EQ(back->GetCode(), 0);
    EXPECT_EQ(back->GetStringList(), (std::list<std::string>{"a", "b"}));
}

TEST(DeviceList, PositionsAndOwnership)
{
    int deaths = 0;
    // The list sits in a unique_ptr so that reset at the end runs its destructor at a known point.
    auto list = std::make_unique<CContainerList<Tracked>>();
    Tracked* a = new Tracked(&deaths);
    Tracked* b = new Tracked(&deaths);
    Tracked* c = new Tracked(&deaths);
    list->Add(a);
    list->Add(b);
    list->Add(c);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAt(0), a);
    EXPECT_EQ(list->GetAt(2), c);
    // Positions outside 0 to count-1 give nullptr at both ends rather than failing.
    EXPECT_EQ(list->GetAt(3), nullptr);
    EXPECT_EQ(list->GetAt(-1), nullptr);
    EXPECT_EQ(list->IndexOf(b), 1);

    // An out-of-range removal returns -8 and changes nothing, as the unchanged count of 3
    // confirms.
    EXPECT_EQ(list->RemoveAt(-1), -8);
    EXPECT_EQ(list->RemoveAt(3), -8);
    EXPECT_EQ(list->GetCount(), 3);

    // Handed back, not deleted.
    EXPECT_EQ(list->Remove(b, false), 0);
    EXPECT_EQ(deaths, 0);
    // Removing a pointer no longer in the list gives -8, so it cannot be handed back twice. From
    // here the test owns b and deletes it itself.
    EXPECT_EQ(list->Remove(b, false), -8);
    EXPECT_EQ(list->IndexOf(b), -1);
    delete b;
    EXPECT_EQ(deaths, 1);

    EXPECT_EQ(list->Remove(a, true), 0);
    EXPECT_EQ(deaths, 2);
    // With b and a gone, c sits at position 0. RemoveAt deletes what it removes, so deaths go from
    // 2 to 3 and the list is empty for the next call.
    EXPECT_EQ(list->RemoveAt(0), 0);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(list->RemoveAt(0), -8);

    list->Add(new Tracked(&deaths));
    list->Add(new Tracked(&deaths));
    // Clear deletes both new items (deaths 3 to 5) and leaves the list usable for the Add that
    // follows. Destroying the list then deletes that last item (6).
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(deaths, 5);
    list->Add(new Tracked(&deaths));
    list.reset();
    EXPECT_EQ(deaths, 6);
}

TEST(DeviceList, ResultDeletesItsDevicesAndCopiesSurvive)
{
    CDevice copy;
    {
        CDeviceListRetInfo result;
        for (const char* endpoint : {"urn:a", "urn:b", "urn:c"}) {
            auto* device = new CDevice();
            device->SetEndpoint(endpoint);
            device->SetXAddrs({std::string("http://") + (endpoint + 4) + "/onvif"});
            device->SetScopes("onvif://x onvif://y");
            device->SetMetadataVersion("7");
            device->SetTypes("dn:NetworkVideoTransmitter");
            // The result takes ownership, and its destruction at the closing brace deletes all
            // three devices.
            result.AddDevice(device);
        }
        ASSERT_EQ(result.GetDeviceList()->GetCount(), 3);
        // Copy assignment copies the device's text, so the reads below still work after the result
        // has deleted the original.
        copy = *result.GetDeviceList()->GetAt(2);
    } // the address sanitizer sees whether all three were deleted
    EXPECT_EQ(copy.GetEndpoint(), "urn:c");
    EXPECT_EQ(copy.GetFirstXAddr(), "http://c/onvif");
    EXPECT_EQ(copy.GetScopes(), "onvif://x onvif://y");
    EXPECT_EQ(copy.GetMetadataVersion(), "7");
    EXPECT_EQ(copy.GetTypes(), "dn:NetworkVideoTransmitter");
}

TEST(DeviceList, ScopeListAndFirstAddress)
{
    // Scopes split on any run of blanks, tabs and line ends and never yield an empty entry. Text
    // of blanks only gives no scopes, unlike SplitString below, which keeps empty tokens.
    struct Case {
        const char* scopes;
        Strings list;
    } cases[] = {
        {"", {}},
        {" \n\t ", {}},
        {"onvif://a onvif://b", {"onvif://a", "onvif://b"}},
        {"onvif://a  onvif://b", {"onvif://a", "onvif://b"}},
        {"onvif://a ", {"onvif://a"}},
        {"\n    onvif://a\n\n    onvif://b\t\r\n", {"onvif://a", "onvif://b"}},
    };
    for (const auto& c : cases) {
        CDevice device;
        device.SetScopes(c.scopes);
        EXPECT_EQ(device.GetScopeList(), c.list) << '"' << c.scopes << '"';
    }
    CDevice device;
    EXPECT_EQ(device.GetFirstXAddr(), "");
    device.SetXAddrs({"http://a", "http://b"});
    // SetXAddrs replaces the whole list, so an empty list clears the two earlier addresses.
    device.SetXAddrs({});
    EXPECT_EQ(device.GetFirstXAddr(), "");
    EXPECT_TRUE(device.GetXAddrs().empty());
    // An empty address is kept as an entry: the list has one element, and the first address reads
    // as empty text.
    device.SetXAddrs({""});
    EXPECT_EQ(device.GetFirstXAddr(), "");
    EXPECT_EQ(device.GetXAddrs().size(), 1u);
}

// The cases give the order of choice. Plain http beats https, even when the http host is IPv4
// link-local. Within one scheme, an IPv6 link-local host, in any letter case, loses to a host
// outside that range. Otherwise the first entry wins, and an upper-case scheme, a user part or a
// port does not disqualify it.
TEST(DeviceList, PreferredAddressIsPlainHttpOnTheRoutableNetwork)
{
    struct Case {
        Strings xaddrs;
        const char* preferred;
    } cases[] = {
        {{}, ""},
        {{"http://10.0.0.5/onvif/device_service", "http://10.0.0.6/onvif/device_service"},
         "http://10.0.0.5/onvif/device_service"},
        {{"https://10.0.0.5/onvif/device_service", "http://10.0.0.5/onvif/device_service"},
         "http://10.0.0.5/onvif/device_service"},
        {{"http://[fe80::1]/onvif/device_service", "http://[FE9A::2]/x", "http://10.0.0.5/onvif/device_service"},
         "http://10.0.0.5/onvif/device_service"},
        {{"http://169.254.251.249/onvif/device_service", "https://10.0.0.5/onvif/device_service",
          "http://[fe80::b6a3:82ff:fe0f:d92d]/onvif/device_service"},
         "http://169.254.251.249/onvif/device_service"},
        {{"https://[fe80::1]/x", "https://10.0.0.5/x"}, "https://10.0.0.5/x"},
        {{"HTTP://user@[2001:db8::5]:8080/x", "http://169.254.1.1/x"}, "HTTP://user@[2001:db8::5]:8080/x"},
        {{"http://[fe80::1]/x", "http://[fec0::1]/x"}, "http://[fec0::1]/x"},
    };
    for (const auto& c : cases) {
        CDevice device;
        device.SetXAddrs(c.xaddrs);
        EXPECT_EQ(device.GetPreferredXAddr(), c.preferred) << (c.xaddrs.empty() ? "" : c.xaddrs[0]);
    }
}

// Empty tokens are kept at both ends and between adjacent delimiters. The delimiter is matched
// left to right, without overlap and case-sensitively, so "a|||b" on "||" gives "a" and "|b". An
// empty delimiter returns the text as one token.
TEST(Tools, SplitString)
{
    struct Case {
        const char* text;
        const char* delimiter;
        Strings tokens;
    } cases[] = {
        {"http://a http://b", " ", {"http://a", "http://b"}},
        {"one  two", " ", {"one", "", "two"}},
        {" lead", " ", {"", "lead"}},
        {"trail ", " ", {"trail", ""}},
        {"", " ", {""}},
        {"a||||b", "||", {"a", "", "b"}},
        {"a|||b", "||", {"a", "|b"}},
        {"aXbxc", "X", {"a", "bxc"}},
        {"no delimiter", "", {"no delimiter"}}, // must not loop forever
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAppTools()->SplitString(c.text, c.delimiter), c.tokens) << '"' << c.text << '"';
}

TEST(Tools, CodesAddressesAndNumbers)
{
    CAppTools* tools = GetAppTools();
    EXPECT_TRUE(tools->IsSuccess(0));
    // Only 0 is success; positive codes fail too.
    for (int code : {-13, -100, -8, 1}) EXPECT_FALSE(tools->IsSuccess(code)) << code;

    CBaseRetInfo record;
    record.SetCode(-13);
    // A blank is not an empty address here: the check returns false and leaves the record's code
    // and message as they were. It returns true only when it has written the failure into the
    // record.
    EXPECT_FALSE(tools->CheckServiceAddress(" ", &record));
    EXPECT_EQ(record.GetCode(), -13);
    EXPECT_EQ(record.GetMsg(), "");
    EXPECT_TRUE(tools->CheckServiceAddress("", &record));
    EXPECT_EQ(record.GetCode(), -14);
    EXPECT_EQ(record.GetMsg(), "no service address");

    EXPECT_EQ(tools->IntToString(0), "0");
    // The largest 32-bit unsigned value prints in full, with no sign and no wrap.
    EXPECT_EQ(tools->IntToString(4294967295u), "4294967295");
    EXPECT_EQ(tools->IntToString(1000000), "1000000");
}

TEST(Tools, OneFactoryNewObjects)
{
    // The factory and the tool object are each one instance across calls. Each Create call returns
    // a new object that the caller owns and must delete.
    EXPECT_EQ(GetFactory(), GetFactory());
    EXPECT_EQ(GetAppTools(), GetAppTools());
    std::unique_ptr<IGetStreamUrl> a(GetFactory()->CreateGetStreamUrl());
    std::unique_ptr<IGetStreamUrl> b(GetFactory()->CreateGetStreamUrl());
    EXPECT_NE(a.get(), b.get());
}

// Entities are decoded before tags are stripped, so "&lt;d&gt;" becomes a tag and leaves "d",
// while the numeric entity and a lone ampersand stay. The three dots count toward the limit.
// "alpha beta gamma" at 14 keeps 10 characters plus dots, cut at the last blank. A word longer
// than the slack is cut inside it: 7 x's plus dots makes 10. A limit of 2 leaves nothing.
TEST(FailureText, PlainTextDropsMarkupAndFits)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string plain;
    } cases[] = {
        {"tags", "<env:Text>Not <b>now</b></env:Text>", 200, "Not now"},
        {"entities", "a &amp; b &quot;c&quot; &lt;d&gt; &#233; &", 200, "a & b \"c\" d &#233; &"},
        {"line ends and runs of blanks", "\r\n  one\ttwo \n\n three  ", 200, "one two three"},
        {"unclosed tag", "reason <Detail", 200, "reason"},
        {"fits exactly", "abc def", 7, "abc def"},
        {"cut at a word", "alpha beta gamma", 14, "alpha beta..."},
        {"word longer than the slack", std::string(60, 'x'), 10, "xxxxxxx..."},
        {"never inside a character", "\xC3\xA9\xC3\xA9\xC3\xA9x", 6, "\xC3\xA9..."},
        {"no room even for the dots", "abcdef", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainText(c.text, c.limit), c.plain);
    }
}
