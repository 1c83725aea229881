// The retention timer, its question and the deletion of saved snapshots.
#include <fstream>

#include "platform/core/DateTime.h"
#include "tests/monitor/MonitorHarness.h"

namespace {

constexpr const char* kQuestion = "Do you also want to delete saved images from this camera?";

class RetentionTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        Populate();
    }
    // a.JPG and b.jpg go; a sub-folder named c.jpg and other files stay.
    void Populate()
    {
        fs::remove_all(m_images);
        fs::create_directories(m_images / "c.jpg");
        for (const char* f : {"a.JPG", "b.jpg", "keep.png", "c.jpg.txt"}) std::ofstream(m_images / f) << "x";
    }
    std::vector<std::string> Left() const
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(m_images)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void WriteStamp(const char* stamp)
    {
        WritePrivateProfileStringA("information", "removetimer", stamp, (m_app.dir() + "Setting.dat").c_str());
    }
    static CString StampOf(int daysAgo)
    {
        time_t t = time(nullptr) - time_t(daysAgo) * 86400;
        tm lt;
        localtime_r(&t, &lt);
        char buf[32];
        strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &lt);
        return buf;
    }
    const std::vector<std::string> m_all{"a.JPG", "b.jpg", "c.jpg", "c.jpg.txt", "keep.png"};
    const std::vector<std::string> m_kept{"c.jpg", "c.jpg.txt", "keep.png"};
};

TEST_F(RetentionTest, StartStampsAndZeroDaysAsksAtOnce)
{
    for (int answer : {IDNO, IDYES}) {
        m_answer = answer;
        m_questions.clear();
        CAMERAINFO info = Record();
        info.nDeleteDays = 0;
        CCamMonitor& m = NewMonitor(info);
        WriteStamp("");
        m.Start();
        CString stamp = Stamp();
        EXPECT_EQ(stamp.GetLength(), 14);
        ASSERT_TRUE(WaitFor([&] { return !m_questions.empty(); }));
        // The timer fires once per start.
        WaitFor([] { return false; }, 100);
        ASSERT_EQ(m_questions, std::vector<std::string>{kQuestion});
        EXPECT_EQ(Left(), answer == IDYES ? m_kept : m_all);
        m.Stop();
    }
}

TEST_F(RetentionTest, PreviewNeverStampsOrAsks)
{
    CAMERAINFO info = Record();
    info.nDeleteDays = 0;
    CCamMonitor& m = NewMonitor(info, true);
    m.Start();
    WaitFor([] { return false; }, 200);
    m.OnTimer(IDT_RETENTION);
    EXPECT_TRUE(Stamp().IsEmpty());
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(RetentionTest, TheLaterStartOwnsTheStamp)
{
    CCamMonitor& a = NewMonitor(Record("A"));
    CCamMonitor& b = NewMonitor(Record("B"));
    a.Start();
    WriteStamp("20000101000000");
    b.Start();
    EXPECT_NE(Stamp(), CString("20000101000000"));
}

TEST_F(RetentionTest, DaysAreCountedFromTheStampDate)
{
    struct Case {
        CString stamp;
        int deleteDays;
        bool deletes;
    };
    const Case cases[] = {
        {StampOf(1), 1, true},
        {StampOf(0), 1, false},
        {StampOf(30), 30, true}, // beyond the 24.8 days a single timer can hold
        {StampOf(29), 30, false},
        {StampOf(5), 0, true},
        {StampOf(400), -1, false}, // a negative count never deletes
        {"", 0, false},
        {"garbage", 0, false},
        {"20241301000000", 0, false}, // month 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stamp " << c.stamp << " days " << c.deleteDays);
        Populate();
        CAMERAINFO info = Record();
        info.nDeleteDays = c.deleteDays;
        CCamMonitor& m = NewMonitor(info);
        WriteStamp(c.stamp);
        m.DeleteSavedImages();
        EXPECT_EQ(Left(), c.deletes ? m_kept : m_all);
        if (c.deletes) EXPECT_EQ(Stamp().Left(8), StampOf(0).Left(8)); // rewritten today
        else EXPECT_EQ(Stamp(), c.stamp);
    }
}

TEST_F(RetentionTest, LongPeriodsAreCountedOneDayAtATime)
{
    m_answer = IDYES;
    CAMERAINFO info = Record();
    info.nDeleteDays = 3;
    CCamMonitor& m = NewMonitor(info);
    m.Start();
    WriteStamp(StampOf(3));
    m.OnTimer(IDT_RETENTION); // day 1
    m.OnTimer(IDT_RETENTION); // day 2
    EXPECT_TRUE(m_questions.empty());
    m.OnTimer(IDT_RETENTION); // day 3
    EXPECT_EQ(m_questions, std::vector<std::string>{kQuestion});
    EXPECT_EQ(Left(), m_kept);
}

} // namespace
