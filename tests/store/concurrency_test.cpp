/*
 * Checks that settings reads never see a half-written state while another thread changes the same
 * store. Four reader threads share m_store with the main thread and loop until the atomic stop
 * flag is set. Each loop reads the URLs of model "cam" and reloads and reads the FTP settings. The
 * main thread switches 200 times between two whole states and reloads the model list each time. A
 * read that matches neither state raises the atomic bad count, which must end at zero.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/store/StoreFixture.h"

namespace {

using StoreThreads = StoreTest;

// True only if every FTP field equals the first written set, so a read mixing fields of both sets
// fails here and in IsSetB.
bool IsSetA(const FTPINFO& f)
{
    return f.strServer == "alpha.example" && f.strPort == "21" && f.strUser == "anna"
           && f.strPassword == "apass" && f.strFolder == "/a" && f.nTransfer == 1;
}

bool IsSetB(const FTPINFO& f)
{
    return f.strServer == "192.168.77.2" && f.strPort == "2121" && f.strUser == "bernhard-with-a-longer-name"
           && f.strPassword == "" && f.strFolder == "/b/c" && f.nTransfer == 0;
}

// Capture threads read the models and the FTP settings while the user-interface thread
// changes both; every reader must see whole states only.
TEST_F(StoreThreads, ReadersSeeWholeStatesWhileTheTablesChange)
{
    CAMERAMODEL first = MakeModel("Cam", "rtsp://{%ip}/first");
    // Its template is longer than the first one, so a string copied only in part would match
    // neither URL.
    CAMERAMODEL second = MakeModel("CAM", "rtsp://{%ip}/second-template-that-is-longer");
    m_store.AddModel(first);
    ASSERT_TRUE(m_store.SaveFtpInfo("alpha.example", "21", "anna", "apass", "/a", 1));

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                CStringArray urls;
                m_store.GetModelUrls("cam", urls);
                // Accepts only the first URL alone, or the first then the second. The lookup for
                // "cam" is expected to find both "Cam" and "CAM", in the order they were added.
                bool oneOrTwo = (urls.GetSize() == 1 || urls.GetSize() == 2) && urls[0] == first.szUrl
                                && (urls.GetSize() == 1 || urls[1] == second.szUrl);
                m_store.LoadFtpInfo();
                FTPINFO ftp = m_store.GetFtpInfo();
                int enabled = m_store.IsFtpEnabled();
                // A read counts as bad if either table is not one of its two whole states, or if
                // the enabled flag is anything but 0 or 1.
                if (!oneOrTwo || !(IsSetA(ftp) || IsSetB(ftp)) || (enabled != 0 && enabled != 1)) ++bad;
                ++reads;
            }
        });
    }

    // Even rounds write state B (second model present, set B) and odd rounds write state A. With
    // 200 rounds the last is odd, so the store ends in state A.
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) {
            m_store.AddModel(second);
            m_store.SaveFtpInfo("192.168.77.2", "2121", "bernhard-with-a-longer-name", "", "/b/c", 0);
        } else {
            m_store.DeleteModel(second);
            m_store.SaveFtpInfo("alpha.example", "21", "anna", "apass", "/a", 1);
        }
        // Reloading from the file replaces the whole list while readers are using it, which is the
        // case the readers must also survive.
        m_store.LoadModelList();
    }
    // Stop only after all writes, and join every reader before reading the counters, so no
    // increment is missed.
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
