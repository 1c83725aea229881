// The program itself, started twice: refused on the display where it runs, started
// on a second display of the same user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QProcess>

#include "tests/common/TempDir.h"
#include "tests/desktop/desktop_driver.h"

using namespace desktop_test;

namespace {

// A copy of the program in a folder of its own, whose settings ask for no login.
class ProgramCopy {
public:
    ProgramCopy()
    {
        m_exe = m_dir.file("norvanta");
        std::filesystem::copy_file(NORVANTA_EXE, m_exe);
        std::ofstream(m_dir.file("Setting.dat"))
            << "[information]\nautocamera=0\nautotray=0\nrequireauthapp=0\nrequireauthcam=0\n";
    }
    const std::string& Exe() const { return m_exe; }

private:
    TempDir m_dir;
    std::string m_exe;
};

// The program on a display, ended (by its own id) with the object.
class Instance {
public:
    Instance(const ProgramCopy& program, const std::string& display)
        : m_display(display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QString::fromStdString(program.Exe()));
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~Instance()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Whether a window of this process with the title shows on its display.
    bool HasWindow(const std::string& title)
    {
        return WaitFor(
            [&] {
                return !Output("DISPLAY=" + m_display + " xdotool search --all --onlyvisible --pid "
                               + std::to_string(m_process.processId()) + " --name '^" + title + "$'")
                            .empty();
            },
            30000);
    }
    bool Running() { return m_process.state() == QProcess::Running; }

private:
    std::string m_display;
    QProcess m_process;
};

// A second X server, without a window manager, on a free display.
class SecondDisplay {
public:
    SecondDisplay()
    {
        m_server.setProgram("Xvfb");
        m_server.setArguments({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        m_server.start();
        if (!m_server.waitForStarted(10000)) return;
        QByteArray number;
        WaitFor([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n');
        }, 10000);
        if (number.contains('\n')) m_display = ":" + number.trimmed().toStdString();
    }
    ~SecondDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) m_server.kill();
        m_server.waitForFinished(5000);
    }
    const std::string& Name() const { return m_display; }

private:
    QProcess m_server;
    std::string m_display;
};

} // namespace

TEST(DesktopInstance, OneInstancePerDisplay)
{
    REQUIRE_DESKTOP();
    ProgramCopy program;
    const std::string here = std::getenv("DISPLAY");
    Instance first(program, here);
    ASSERT_TRUE(first.HasWindow("Norvanta")) << "the program did not start";

    Instance again(program, here);
    EXPECT_TRUE(again.HasWindow("Warning")) << "a second start on the same display is refused";
    EXPECT_TRUE(first.Running());

    SecondDisplay other;
    ASSERT_FALSE(other.Name().empty()) << "no second X server";
    Instance elsewhere(program, other.Name());
    EXPECT_TRUE(elsewhere.HasWindow("Norvanta")) << "the second display's session runs its own instance";
}
