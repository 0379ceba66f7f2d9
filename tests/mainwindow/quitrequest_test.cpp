// The macOS Quit request (here from the stand-in of the system) ends the program through its
// ordinary close, even while a modal dialog is open, and the settings are saved.

#include "programrun.h"

#include <QSettings>

#include <gtest/gtest.h>

TEST(QuitRequest, QuittingWhileTheSettingsDialogIsOpenClosesItAndTheProgramSavesItsSettings)
{
    for (const char* mode : {"modal", "plain"}) {
        QTemporaryDir home;
        QProcess run;
        testsupport::startProgram(run, home, "dummy", {}, QStringLiteral(QUIT_REQUEST),
                                  {QString::fromLatin1(mode)});
        ASSERT_TRUE(run.waitForFinished(20000)) << mode;
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        const QString err = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), 0) << mode << ": the request went unheard\n" << out.toStdString();
        if (QLatin1String(mode) == QLatin1String("modal")) {
            EXPECT_TRUE(out.contains("modal before quit: yes")) << out.toStdString();
            EXPECT_TRUE(err.contains("Quit requested while a modal dialog is open"))
                << err.toStdString();
        }
        EXPECT_TRUE(out.contains("modal after quit: no")) << mode << "\n" << out.toStdString();
        const QSettings saved(home.filePath("config/com.pelicorda/pelicorda.ini"),
                              QSettings::IniFormat);
        EXPECT_EQ(saved.value("GameMode").toInt(), 3)
            << mode << ": the settings were saved as on Quit";
    }
}

// With extra diagnostic logging on, closing offers to save the log; after SIGTERM nobody is there
// to answer, and the program sat on the question until a second signal.
TEST(QuitRequest, ASignalWithExtraDiagnosticsOnQuitsWithoutAsking)
{
    QTemporaryDir home;
    QProcess run;
    testsupport::startProgram(run, home, "dummy", {}, QStringLiteral(QUIT_REQUEST),
                              {QStringLiteral("signal")});
    ASSERT_TRUE(run.waitForFinished(20000)) << "the program waits for an answer";
    EXPECT_EQ(run.exitCode(), 0);
    const QSettings saved(home.filePath("config/com.pelicorda/pelicorda.ini"),
                          QSettings::IniFormat);
    EXPECT_EQ(saved.value("GameMode").toInt(), 3) << "the settings were saved as on Quit";
}
