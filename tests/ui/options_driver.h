// Helpers for the tests of the option dialogs: a program folder per test, typing and
// clicking into a dialog's controls, and driving a modal dialog from inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/core/AppContext.h"
#include "platform/core/Profile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtInterop.h"
#include "store/InterfaceSetting.h"
#include "tests/common/TempDir.h"
#include "tests/ui/WarningRecorder.h"

namespace options_test {

// A fresh program folder with empty tables and a warning recorder; the home and config
// folders point into it, so an autostart entry never reaches the real session.
class ProgramFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.path().empty());
        platform::SetAppDir(m_dir.dir().c_str());
        m_oldHome = Env("HOME");
        m_oldConfig = Env("XDG_CONFIG_HOME");
        setenv("HOME", m_dir.file("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        // A missing file leaves a table as it was: start every test from nothing.
        theSetting.m_arrModel = {};
        theSetting.m_arrCamera = {};
        // Loads of the missing files forget what an earlier test's folder could not read.
        theSetting.LoadCameraList();
        theSetting.LoadModelList();
    }
    void TearDown() override
    {
        Restore("HOME", m_oldHome);
        Restore("XDG_CONFIG_HOME", m_oldConfig);
    }

    std::string SettingFile() const { return m_dir.file("Setting.dat"); }
    bool HasSettingFile() const { return std::filesystem::exists(SettingFile()); }
    std::string ReadSetting(const char* section, const char* key) const
    {
        char buf[1024] = {};
        GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, SettingFile().c_str());
        return buf;
    }

    TempDir m_dir;
    WarningRecorder m_warnings;

private:
    static std::string Env(const char* name)
    {
        const char* v = std::getenv(name);
        return v ? std::string(1, '=') + v : std::string();
    }
    static void Restore(const char* name, const std::string& old)
    {
        if (old.empty()) unsetenv(name);
        else setenv(name, old.c_str() + 1, 1);
    }
    std::string m_oldHome;
    std::string m_oldConfig;
};

template <class W>
W* Control(const CWnd& dlg, int id)
{
    CWnd* c = dlg.GetDlgItem(id);
    return c ? qobject_cast<W*>(c->GetWidget()) : nullptr;
}

inline QLineEdit* Edit(const CWnd& dlg, int id) { return Control<QLineEdit>(dlg, id); }
inline std::string Text(const CWnd& dlg, int id)
{
    QLineEdit* e = Edit(dlg, id);
    return e ? platform::FromQ(e->text()).GetString() : std::string("<no field>");
}

// Replaces a field's text by typing, as the user would.
inline void Type(const CWnd& dlg, int id, const std::string& text)
{
    QLineEdit* e = Edit(dlg, id);
    ASSERT_NE(e, nullptr) << "field " << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (QChar ch : QString::fromUtf8(text.c_str())) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(e, ch.toLatin1());
        } else {
            // QTest knows keys for ASCII only; other characters arrive as typed text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
    }
}

inline void Click(const CWnd& dlg, int id)
{
    auto* b = Control<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << "button " << id;
    ASSERT_TRUE(b->isEnabled()) << "button " << id;
    // A check box or radio button takes clicks on its box and label, not beside them.
    QPoint at = b->isCheckable() ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
}

// Builds the dialog from its template as a shown modeless window: "OK" and "Cancel"
// then hide it, so IsOpen tells whether a check kept it open.
inline void Open(CDialog& dlg, UINT nIDTemplate)
{
    ASSERT_TRUE(dlg.Create(nIDTemplate, nullptr));
    dlg.ShowWindow(SW_SHOW);
}
inline bool IsOpen(const CDialog& dlg) { return dlg.GetWidget() && dlg.GetWidget()->isVisible(); }

// Runs steps on the next dialog that runs modally, inside its loop. When the steps
// leave it open, it is cancelled, so no test waits on a dialog for ever. A dialog that
// may rightly stay shut is awaited with bRequired FALSE.
template <class D>
void OnNextModal(std::function<void(D&)> steps, bool bRequired = true)
{
    // A driver whose dialog never opened must not act in a later test.
    const testing::TestInfo* owner = testing::UnitTest::GetInstance()->current_test_info();
    QTimer::singleShot(0, qApp, [steps, bRequired, owner] {
        if (testing::UnitTest::GetInstance()->current_test_info() != owner) return;
        QWidget* w = QApplication::activeModalWidget();
        auto* dlg = w ? dynamic_cast<D*>(CWnd::FromWidget(w)) : nullptr;
        if (!dlg) {
            if (!bRequired) return;
            ADD_FAILURE() << "the expected dialog did not open";
            if (w) QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        steps(*dlg);
        // A dialog that ended is destroyed once its loop returns; one still here after
        // the loop had a chance to return was left open by the steps.
        QPointer<QWidget> guard(w);
        QTimer::singleShot(50, qApp, [guard, dlg] {
            if (guard && QApplication::activeModalWidget() == guard) dlg->EndDialog(IDCANCEL);
        });
    });
}

} // namespace options_test
