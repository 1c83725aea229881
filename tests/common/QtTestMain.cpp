// Runs a test program of the window layer or the user interface inside one QApplication,
// with the program's resources registered as the program's main registers them. Test
// programs of the user interface (built with NORVANTA_TEST_APP) register theApp too.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/WinApp.h"
#include "res/Resources.h"
#ifdef NORVANTA_TEST_APP
#include "ui/QuelmarkApp.h"
#endif

// Qt's and fontconfig's caches live for the whole process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6\nleak:libglib\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests never need a display, also when CTest lists them at build time.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterResources();
#ifdef NORVANTA_TEST_APP
    theApp.Register();
#endif
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::InstallKeyFilter();
    int rc = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rc;
}
