// Posted and sent messages, the worker-thread requests, timers and the paint path of a
// plain child window; and Qt's own messages on the standard error.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include "platform/ui/DC.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "tests/common/StderrCapture.h"

namespace {

struct Received {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
};

class RecordingWnd : public CWnd {
public:
    explicit RecordingWnd(std::vector<Received>* log) : m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_APP messages are also at least WM_USER, so every private message in these tests is
        // logged, as is each WM_TIMER with its timer id in wParam.
        if (message >= WM_USER || message == WM_TIMER) m_log->push_back({this, message, wParam});
        // Answered here without the base class, so the send test can tell a handler's own result
        // from the default one.
        if (message == WM_USER + 7) return 1234;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Returning -1 here is what makes CreateEx fail when m_failCreate is set.
    int OnCreate(LPCREATESTRUCT) override { return m_failCreate ? -1 : 0; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        ++paints;
        // Overwritten on each paint, so it reflects the latest pass.
        paintedWithContext = dc.GetSafeHdc() != nullptr;
    }
    std::vector<Received>* m_log;
    bool m_failCreate = false;
    int paints = 0;
    bool paintedWithContext = false;
};

bool MakeWindow(CWnd& w, int width = 40, int height = 30)
{
    return w.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, width, height, nullptr, 0);
}

} // namespace

TEST(Messages, PostedMessagesArriveInPostingOrderAcrossWindows)
{
    std::vector<Received> log;
    RecordingWnd a(&log), b(&log);
    ASSERT_TRUE(MakeWindow(a));
    ASSERT_TRUE(MakeWindow(b));
    ASSERT_TRUE(a.PostMessage(0x3401, 1));
    ASSERT_TRUE(b.PostMessage(WM_APP + 10000, 2));
    ASSERT_TRUE(a.PostMessage(0x3402, 3));
    // Nothing runs until the event loop does; processEvents below drains the queue on this thread.
    EXPECT_TRUE(log.empty()) << "posting must not deliver at once";
    QCoreApplication::processEvents();
    // One queue serves both windows, so the messages come back as a, b, a rather than grouped by
    // window.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].wnd, &a);
    EXPECT_EQ(log[0].message, 0x3401u);
    EXPECT_EQ(log[1].wnd, &b);
    EXPECT_EQ(log[1].message, WM_APP + 10000);
    EXPECT_EQ(log[2].wParam, 3u);
}

TEST(Messages, SendRunsAtOnceAndReturnsTheHandlersResult)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(MakeWindow(w));
    EXPECT_EQ(w.SendMessage(WM_USER + 7), 1234);
    // WM_USER + 8 falls through to CWnd::WindowProc, which answers 0; it is still logged because
    // logging comes first.
    EXPECT_EQ(w.SendMessage(WM_USER + 8), 0) << "unhandled private messages answer 0";
    EXPECT_EQ(log.size(), 2u);
}

TEST(Messages, PostingToAMissingOrDestroyedWindowFailsAndDropsQueuedOnes)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    // With no window handle yet, the post is refused.
    EXPECT_FALSE(w.PostMessage(WM_USER));
    ASSERT_TRUE(MakeWindow(w));
    ASSERT_TRUE(w.PostMessage(WM_USER + 1));
    // Destroying the window also drops the queued WM_USER + 1, so processEvents delivers nothing.
    w.DestroyWindow();
    EXPECT_FALSE(w.PostMessage(WM_USER + 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
}

TEST(Messages, WorkerThreadPostsRunOnTheInterfaceThreadInOrder)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(MakeWindow(w));
    // The worker only posts; the handlers run, and the log grows, when processEvents runs on this
    // thread after join.
    std::thread worker([&w] {
        for (WPARAM i = 0; i < 50; ++i) w.PostMessage(WM_USER + 1, i);
    });
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(log.size(), 50u);
    // wParam carries the worker's counter from 0 to 49, so matching each index shows posting order
    // survived the thread change.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].wParam, i);
}

TEST(Messages, RepaintRequestsFromAWorkerMergeAndPaintThroughOnPaint)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    // A visible window gets a first paint of its own, which is awaited and then not counted.
    ASSERT_TRUE(w.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 40), nullptr, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.paints > 0; }, 5000));
    w.paints = 0;
    std::thread worker([&w] {
        for (int i = 0; i < 20; ++i) w.InvalidateFromAnyThread();
    });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.paints >= 1; }, 5000));
    // A short wait lets any late repaint arrive; the 20 requests must fold into at most 2 calls to
    // OnPaint.
    QTest::qWait(20);
    EXPECT_LE(w.paints, 2) << "piled-up requests make one repaint";
    EXPECT_TRUE(w.paintedWithContext);
}

TEST(Messages, OnCreateFailureFailsTheCreation)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    w.m_failCreate = true;
    EXPECT_FALSE(MakeWindow(w));
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
}

TEST(Messages, TimersTickWithTheirIdsUntilKilled)
{
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(MakeWindow(w));
    // SetTimer answers with the id it was given, including ids above 10000.
    EXPECT_EQ(w.SetTimer(5000, 10), 5000u);
    EXPECT_EQ(w.SetTimer(10001, 10), 10001u);
    bool clock = false, retention = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const auto& r : log) {
            clock |= r.message == WM_TIMER && r.wParam == 5000;
            retention |= r.message == WM_TIMER && r.wParam == 10001;
        }
        return clock && retention;
    }, 5000));
    EXPECT_TRUE(w.KillTimer(5000));
    // The timer is already gone, so the second kill fails.
    EXPECT_FALSE(w.KillTimer(5000));
    log.clear();
    // The log was cleared after the kill; over the next 40 ms only ticks of 10001 may appear.
    QTest::qWait(40);
    for (const auto& r : log) EXPECT_EQ(r.wParam, 10001u);
}

TEST(Messages, ChildWindowsHaveIdsAndDieWithTheirParent)
{
    constexpr UINT kChildId = 1055;
    std::vector<Received> log;
    RecordingWnd parent(&log), child(&log);
    ASSERT_TRUE(MakeWindow(parent, 200, 100));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 60, 70), &parent, kChildId));
    EXPECT_EQ(parent.GetDlgItem(kChildId), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    CRect rc;
    child.GetClientRect(&rc);
    // The child's rectangle from 10,20 to 60,70 gives a client area of 50 by 50, starting at 0,0.
    EXPECT_EQ(rc, CRect(0, 0, 50, 50));
    parent.DestroyWindow();
    // Destroying the parent destroys the child too and clears its handle.
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
}

// Qt's warnings may quote a user's text (a title, a file name): they leave through the
// program's line writer, with control characters shown escaped.
TEST(ToolkitMessages, AreWrittenWithControlCharactersEscaped)
{
    StderrCapture err;
    platform::InstallQtMessageWriter();
    // The text holds the raw bytes 0x1b and 0x07; they must reach the capture as the texts \x1b
    // and \x07.
    qWarning("cannot show \"Gate\x1b]0;x\x07\"");
    // Restores Qt's default handler so later tests do not write through the program's writer.
    qInstallMessageHandler(nullptr);
    const std::string text = err.Text();
    err.Restore();
    EXPECT_NE(text.find("cannot show \"Gate\\x1b]0;x\\x07\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}
