// Answers of real cameras, served by the device simulator, read into the records.
#include <list>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "DeviceSimulator.h"
#include "Fixtures.h"
#include "OnvifCalls.h"
#include "XmlText.h"

namespace {

// Reads one recorded answer from the fixture directory. The check is non-fatal, so a missing or
// empty file is reported by name and the test goes on. The empty answer then fails that case's
// code assertion.
std::string Load(const std::string& file)
{
    std::string text = ReadFile(FixtureDir() + "/" + file);
    EXPECT_FALSE(text.empty()) << file;
    return text;
}

} // namespace

// Gives each test its own device simulator and runs the fixture check in SetUp, before any test
// body, because every case here needs the recorded files.
class RealDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_FIXTURES();
    }
    // One simulator serves all cases of a test. Each pass of a loop replaces the answer for its
    // operation before calling, so a case sees only its own file.
    DeviceSimulator m_device;
};

TEST_F(RealDevice, DeviceInformation)
{
    // Expected text of the five fields for each recorded answer. One case has an empty
    // manufacturer, which must still appear as a key with empty text.
    struct Case {
        const char* file;
        const char* manufacturer;
        const char* model;
        const char* firmware;
        const char* serial;
        const char* hardware;
    } cases[] = {
        {"getdeviceinformation-360vision-1.xml", "360Vision", "HD_PREDATOR", "PREDATOR_HD_1_11_03", "00000000", "HD_PREDATOR"},
        {"getdeviceinformation-axis-1.xml", "AXIS", "M2025-LE", "9.80.3.13", "B8A44F26437D", "727"},
        {"getdeviceinformation-bosch-1.xml", "Bosch", "FLEXIDOME indoor 5100i IR", "8.71.0066", "404754734001050102", "F000B543"},
        {"getdeviceinformation-dlink-1.xml", "D-Link Corporation", "DCS-6511", "1.16.00", "F07D68099FCA", "F07D68099FCA"},
        {"getdeviceinformation-hikvision-1.xml", "HIKVISION", "DS-2DF7276-AEL", "V5.1.6 build 140401",
         "DS-2DF7276-AEL20140613CCWR468714298B", "88"},
        {"getdeviceinformation-ipd-1.xml", "", "IPD-H4K8M05-BS", "V1.04.10-190309", "071D3E36963F", "1.0"},
        {"getdeviceinformation-milesight-1.xml", "Milesight Technology Co.,Ltd.", "MS-C8165-PE", "61.8.0.3-r8",
         "EM82V102329001403", "V1.0"},
        {"getdeviceinformation-pelco-1.xml", "Pelco", "D6230L", "2.9.0.4.9340-A0.0", "J250117", "00:04:7d:0e:b8:5c"},
        {"getdeviceinformation-tvt-1.xml", "Customer", "IPC", "4.2", "008424430F69", "1.3-1424202"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // SetRawAnswer serves the file as the whole reply body, envelope included, so the parser
        // reads exactly what the camera sent.
        m_device.SetRawAnswer("GetDeviceInformation", Load(c.file));
        auto info = CallDeviceInformation(m_device.Url());
        // ASSERT ends the test at the first file that fails to parse, because the map comparison
        // would only repeat that failure without the device's message.
        ASSERT_EQ(info->GetCode(), 0) << info->GetMsg();
        // Comparing whole maps proves the record holds exactly these five keys and nothing else
        // from the answer.
        EXPECT_EQ(info->GetValueMap(), (std::map<std::string, std::string>{{"FirmwareVersion", c.firmware},
                                                                           {"HardwareId", c.hardware},
                                                                           {"Manufacturer", c.manufacturer},
                                                                           {"Model", c.model},
                                                                           {"SerialNumber", c.serial}}));
    }
}

TEST_F(RealDevice, Services)
{
    struct Case {
        const char* file;
        // Address of the media service, the only entry the record keeps from each answer, as the
        // single-key map below requires.
        const char* media;
    } cases[] = {
        {"getservices-360vision-1.xml", "http://192.168.68.111/onvif/services"},
        {"getservices-axis-1.xml", "http://192.168.0.209/onvif/services"},
        {"getservices-dvc-1.xml", "http://192.0.2.14:80/onvif/Media"},
        {"getservices-hikvision-1.xml", "http://10.10.1.60/onvif/Media"},
        {"getservices-pelco-1.xml", "http://10.10.1.66/onvif/media_service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_device.SetRawAnswer("GetServices", Load(c.file));
        auto services = CallServices(m_device.Url());
        ASSERT_EQ(services->GetCode(), 0) << services->GetMsg();
        EXPECT_EQ(services->GetValueMap(), (std::map<std::string, std::string>{{"media", c.media}}));
    }
}

TEST_F(RealDevice, Profiles)
{
    struct Case {
        const char* file;
        // Profile tokens in the order the answer lists them. A list, not a set, so the comparison
        // checks the order too.
        std::list<std::string> tokens;
    } cases[] = {
        {"getprofiles-360vision-1.xml", {"main"}},
        {"getprofiles-axis-1.xml", {"profile_1_h264", "profile_1_jpeg"}},
        {"getprofiles-bosch-1.xml", {"0", "1", "2", "3"}},
        {"getprofiles-dahua-1.xml", {"MediaProfile00000", "MediaProfile00001"}},
        {"getprofiles-hikvision-1.xml", {"Profile_1", "Profile_2", "Profile_3"}},
        {"getprofiles-pelco-1.xml", {"0", "1"}},
        {"getprofiles-tvt-1.xml", {"profile_token_1", "profile_token_2", "profile_token_3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_device.SetRawAnswer("GetProfiles", Load(c.file));
        auto profiles = CallProfiles(m_device.Url());
        ASSERT_EQ(profiles->GetCode(), 0) << profiles->GetMsg();
        EXPECT_EQ(profiles->GetStringList(), c.tokens);
    }
}

TEST_F(RealDevice, StreamUri)
{
    struct Case {
        const char* file;
        const char* uri;
    } cases[] = {
        {"getstreamuri-360vision-1.xml", "rtsp://192.168.68.111/h264main"},
        {"getstreamuri-axis-1.xml",
         "rtsp://192.168.0.19/onvif-media/media.amp?profile=profile_1_jpeg&sessiontimeout=60&streamtype=unicast"},
        {"getstreamuri-bosch-1.xml", "rtsp://192.168.1.201/rtsp_tunnel?p=0&line=1&inst=1&vcd=2"},
        {"getstreamuri-dahua-1.xml",
         "rtsp://192.168.1.123:554/cam/realmonitor?channel=1&subtype=1&unicast=true&proto=Onvif"},
        {"getstreamuri-hikvision-1.xml",
         "rtsp://10.10.1.60:554/Streaming/Channels/3?transportmode=unicast&profile=Profile_3"},
        {"getstreamuri-pelco-1.xml", "rtsp://10.10.1.66/stream2_v"},
        {"getstreamuri-tvt-1.xml", "rtsp://192.168.0.250:554/profile1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_device.SetRawAnswer("GetStreamUri", Load(c.file));
        // The simulator serves the recorded answer as it is, whatever token is sent, so one fixed
        // token does for every file.
        auto url = CallStreamUrl(m_device.Url(), "profile");
        ASSERT_EQ(url->GetCode(), 0) << url->GetMsg();
        EXPECT_EQ(url->GetStringValue(), c.uri);
    }
}

TEST_F(RealDevice, RefusalsReadAsPlainWordsWithTheDevicesReason)
{
    // Expected text: the refusal sentence, then on its own line the reason that the device's fault
    // gives.
    const std::string axis = std::string(kRefused) + "\nSender not authorized";
    const std::string trendnet =
        std::string(kRefused) + "\nThe action requested requires authorization and the sender is not authorized";
    struct Case {
        const char* file;
        int status;
        std::string message;
    } cases[] = {
        {"fault-axis-1.xml", 400, axis},
        {"fault-axis-1.xml", 500, axis},
        {"fault-trendnet-1.xml", 400, trendnet},
        {"fault-trendnet-1.xml", 500, trendnet},
        {"fault-axis-1.xml", 403, axis},
        // A 401 whose fault has no subcode: the status says it.
        {"fault-tvt-1.xml", 401, std::string(kRefused) + "\nHTTP Error: 401 Unauthorized"},
    };
    // A refused login reads as refused; a request without one, as a login asked for.
    const CBaseSoapSecurityInfo login = Credentials("admin", "wrong");
    for (const auto& c : cases) {
        // Each case runs twice, once with the wrong login and once with no security record. The
        // cast gives the braced list a single pointer type.
        for (const CBaseSoapSecurityInfo* security : {&login, static_cast<const CBaseSoapSecurityInfo*>(nullptr)}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.status) + (security ? " with" : " without") +
                         " a login");
            // The same fault file is served under several HTTP statuses and must read the same
            // under each. The text follows the fault's content rather than the status; only the
            // subcode-less file depends on its status.
            m_device.SetRawAnswer("GetDeviceInformation", Load(c.file), c.status);
            auto info = CallDeviceInformation(m_device.Url(), security);
            EXPECT_EQ(info->GetCode(), -12);
            // The table holds only the with-login form of each message. The form for a request
            // without a login is derived through AskedForLogin.
            EXPECT_EQ(info->GetMsg(), security ? c.message : AskedForLogin(c.message));
            ExpectPlainFailure(info->GetMsg());
            // A failed call leaves the record with no values at all.
            EXPECT_TRUE(info->GetValueMap().empty());
        }
    }
}
