// The listening window end to end: SDL's disk driver plays a recording into the real capture
// path, and the window's own timers poll, calibrate and analyse it.

#include "dialogs/instrumentsdialog.h"
#include "listening/listeningpipeline.h"
#include "process/filelogger.h"
#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"

#include "rendernotes.h"
#include "testaudio.h"
#include "programrun.h"
#include "testsettings.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QToolButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 48000;

// Calibration silence, then a note, then silence.
std::string writeRecording(const QTemporaryDir& dir, int program, int midi)
{
    std::vector<float> audio(static_cast<std::size_t>(kRate * 1.6), 0.0f);
    audio = testaudio::concat(std::move(audio), testaudio::renderNote(program, midi, 2.0));
    audio = testaudio::add(std::move(audio), testaudio::noise(0.0002f, audio.size()));
    const std::string path = dir.filePath("recording.raw").toStdString();
    testaudio::writeRaw(path, audio);
    return path;
}

struct Heard
{
    bool found = false;
    double frequency = 0;
    QString name;
};

// Runs the window until it reports a note, or the time is up.
Heard listenFor(MainWindow& window, int timeoutMs)
{
    QSignalSpy spy(&window, &MainWindow::pitchDetected);
    QElapsedTimer clock;
    clock.start();
    while (spy.isEmpty() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    if (spy.isEmpty())
        return {};
    return {true, spy.first().at(0).toDouble(), spy.first().at(1).toString()};
}

} // namespace

TEST(Listening, HearsSampledInstrumentsThroughTheRealCapturePath)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    testsupport::resetStoredSettings();
    installFileLogger();

    struct Case
    {
        const char* label;
        int program;
        int midi;
        const char* name;
    };
    for (const auto& c : {Case{"guitar A2", testaudio::kProgramNylonGuitar, 45, "A"},
                          Case{"violin E5", testaudio::kProgramViolin, 76, "E"}}) {
        QTemporaryDir dir;
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
        SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, writeRecording(dir, c.program, c.midi).c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE,
                    dir.filePath("speaker.raw").toUtf8().constData());

        MainWindow window;
        window.setVerboseDiagnostics(true);
        window.settingsRestore();
        window.show();
        window.startListening();
        EXPECT_TRUE(window.isCalibrating());

        const Heard heard = listenFor(window, 6000);
        ASSERT_TRUE(heard.found) << c.label;
        EXPECT_FALSE(window.isCalibrating());
        EXPECT_TRUE(window.listening().pitchDetector().isCalibrated());
        EXPECT_EQ(heard.name, c.name) << c.label;
        EXPECT_EQ(music::frequencyToNote(heard.frequency, 0).midi, c.midi) << c.label;
    }
    qInstallMessageHandler(nullptr);

    // Every decided note and every analysed frame left its diagnostics line in the log.
    QFile log(logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_GE(text.count(QRegularExpression(R"( NOTE \d+ decided at sample \d+ onset \d+)")), 2);
    EXPECT_GE(text.count(QRegularExpression(
                  R"(\] \[INFO\] \d+ \w+ rms -?[\d.]+ floor .* backlog \d+ \()")),
              10);
}

// The search once stopped at 1300 Hz: a pianist who played a 61-key keyboard's top C7 was told
// it was C6. Choosing the instrument sets how high the window listens.
TEST(Listening, TheTopNoteOfTheInstrumentChosenIsHeardThroughTheRealCapturePath)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    testsupport::resetStoredSettings();
    QTemporaryDir dir;
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE,
                writeRecording(dir, testaudio::kProgramPiano, 96).c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, dir.filePath("speaker.raw").toUtf8().constData());

    MainWindow window;
    window.settingsRestore();
    window.show();
    testsupport::whenOpen<InstrumentsDialog>([](InstrumentsDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lstBuiltIn");
        list->setCurrentItem(list->findItems("Piano / keyboard 61-key", Qt::MatchExactly).front());
        dialog.onOkClicked();
    });
    window.findChild<QPushButton*>("cmdInstrument")->click();
    window.startListening();

    const Heard heard = listenFor(window, 6000);
    ASSERT_TRUE(heard.found);
    EXPECT_EQ(music::frequencyToNote(heard.frequency, 0).midi, 96) << heard.frequency << " Hz";
    EXPECT_EQ(heard.name, "C");
}

TEST(Listening, AStoredDeviceThatIsGoneFallsBackToTheDefaultAndSaysSo)
{
    testsupport::resetStoredSettings();
    QSettings().setValue("audio/deviceName", "Studio Mic That Left");
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    MainWindow window;
    window.settingsRestore();
    const auto* button = window.findChild<QToolButton*>("cmdListening");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->text().startsWith("  Listening to ")) << button->text().toStdString();
    EXPECT_TRUE(button->text().endsWith(" (Studio Mic That Left not found)"))
        << button->text().toStdString();
    window.startListening();
    EXPECT_TRUE(button->text().startsWith("  Calibrating ")) << button->text().toStdString();
}

using testsupport::startProgram;

TEST(Listening, NoRecordingDeviceEndsTheProgramWithAnError)
{
    QProcess program;
    QTemporaryDir home;
    startProgram(program, home, "disk", "/nonexistent/folder/input.raw");
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("ERROR: SDL_OpenAudioDeviceStream failed: ")) << out.toStdString();
    EXPECT_EQ(program.exitCode(), 255);
}

TEST(Listening, ADamagedSettingsFileIsReportedAndKeptBeforeTheProgramGoesOn)
{
    QTemporaryDir home;
    const QString folder = home.filePath("config/com.pelicorda");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray damaged =
        QByteArrayLiteral(
            "[HighScores]\nmode0_session1_option5_key0_scale5_instrument0_box40-79=12\n") +
        QByteArrayLiteral("[Other\n\x01\xff");
    {
        QFile file(folder + "/pelicorda.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    QProcess program;
    startProgram(program, home, "dummy");
    ASSERT_TRUE(program.waitForStarted());

    // The report waits for the player, so the program is still running when the copy is there.
    const QDir config(folder);
    const auto copies = [&] {
        return config.entryList({"pelicorda.ini.unreadable-*"}, QDir::Files);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !copies().isEmpty(); }, 15000)) << "no copy was kept";
    QTest::qWait(1500);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended instead of going on";
    program.kill();
    program.waitForFinished();
    ASSERT_EQ(copies().size(), 1);
    QFile copy(config.filePath(copies().first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
}

// A stored list size far past its entries (size=2147483647 in a small store) made start-up walk
// two billion missing entries, writing a log line for each: it never started, and a signal went
// unheard until the event loop ran. Each list is read for the entries it holds, with one warning.
TEST(Listening, AListWhoseSizeIsFarPastItsEntriesIsReadForWhatItHolds)
{
    QTemporaryDir home;
    const QString folder = home.filePath("config/com.pelicorda");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(folder + "/pelicorda.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[General]\nShowGettingStarted=false\n\n[Instruments]\nsize=2147483647\n\n"
            "[Presets]\nsize=2147483647\n\n[UserMelodies]\n1\\abc=\"X:1\\nT:Kept\\nK:C\\nCDE|]\"\n"
            "1\\id=user:1\n1\\title=Kept\nsize=2147483647\n");
    }
    QProcess program;
    startProgram(program, home, "dummy");
    ASSERT_TRUE(program.waitForStarted());
    const QString settings = folder + "/pelicorda.ini";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QSettings(settings, QSettings::IniFormat).contains("WhatsNew/LastVersion"); },
        15000))
        << "start-up did not finish";
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);

    QFile log(home.filePath("data/com.pelicorda/pelicorda/pelicorda.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("claims 2147483647 entries"), 3) << "one warning a list, not one an entry";
    EXPECT_LT(text.size(), 200000);
    const QSettings stored(settings, QSettings::IniFormat);
    EXPECT_EQ(stored.value("UserMelodies/1/title").toString(), "Kept")
        << "the entry present is kept";
}

// On a fresh home the signal comes while Getting Started, shown at the first start, runs its own
// loop before the main one; on a home that has turned it off, in the main loop.
TEST(Listening, ATerminationSignalEndsTheProgramAsQuitDoesAndKeepsItsSettings)
{
    for (const bool guide : {true, false}) {
        QTemporaryDir home;
        const QString settings = home.filePath("config/com.pelicorda/pelicorda.ini");
        if (!guide)
            QSettings(settings, QSettings::IniFormat).setValue("ShowGettingStarted", false);
        QProcess program;
        startProgram(program, home, "dummy");
        ASSERT_TRUE(program.waitForStarted());
        // Running: the version is recorded at start-up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QSettings(settings, QSettings::IniFormat).contains("WhatsNew/LastVersion");
            },
            15000));
        QTest::qWait(1000);
        program.terminate(); // SIGTERM
        ASSERT_TRUE(program.waitForFinished(15000))
            << (guide ? "with the guide open" : "in the main loop");
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QSettings(settings, QSettings::IniFormat).contains("window/geometry"))
            << "the window closed as on Quit";
    }
}
