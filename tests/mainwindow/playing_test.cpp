// Playing end to end in the real window: notes played into the real capture path through a
// pipe that SDL's disk driver reads, keys pressed on a MIDI keyboard through a real JACK port,
// and the question the window plays, found in the file SDL's disk driver writes.

#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "practice/inputcontroller.h"
#include "dialogs/optionsdialog.h"
#include "mainwindow/mainwindow.h"
#include "sound/soundoutput.h"
#include "storage/instrumentinputs.h"
#include "storage/appsettings.h"
#include "widgets/scorewidget.h"
#include "widgets/vumeter.h"

#include "jackserver.h"
#include "pipemicrophone.h"
#include "players.h"
#include "rendernotes.h"
#include "testaudio.h"
#include "testsettings.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

std::vector<float> guitarNote(int midi)
{
    return testaudio::renderNote(testaudio::kProgramNylonGuitar, midi, 1.2, 0.3);
}

} // namespace

TEST(Playing, JudgesTheRightNoteThenAWrongOneFromRealAudio)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    testsupport::resetStoredSettings();

    QTemporaryDir dir;
    const std::string fifo = dir.filePath("microphone").toStdString();
    const QByteArray played = dir.filePath("speaker.raw").toUtf8();
    testaudio::PipeMicrophone microphone(fifo);
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, fifo.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, played.constData());

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    QSignalSpy judged(&window, &MainWindow::noteJudged);

    Game& game = *window.currentGame();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return game.expectedNote().has_value(); }, testplay::kBusyMachineMs))
        << "no question was posed";
    const int asked = static_cast<int>(game.expectedNote()->midi);
    EXPECT_GE(asked, 48);
    EXPECT_LE(asked, 72);
    EXPECT_TRUE(window.staff()->questionPlacement().has_value()) << "the question is on the staff";
    const auto* prompt = window.findChild<QLabel*>("lblQuestionNoteName");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text().toStdString(), game.prompt());

    microphone.play(guitarNote(asked));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !judged.isEmpty(); }, testplay::kBusyMachineMs))
        << "the note was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Completed);

    // The next question comes once the window's own chord has ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return game.expectedNote().has_value(); }, testplay::kBusyMachineMs))
        << "no next question";
    const int next = static_cast<int>(game.expectedNote()->midi);
    const int wrong = next <= 60 ? next + 2 : next - 2;
    QTest::qWait(1500); // let the first note die away
    judged.clear();

    microphone.play(guitarNote(wrong));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !judged.isEmpty(); }, testplay::kBusyMachineMs))
        << "the wrong note was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Wrong);
    EXPECT_EQ(game.wrongCount(), 1);
    EXPECT_EQ(static_cast<int>(game.expectedNote()->midi), next) << "a wrong note does not move on";
}

TEST(Playing, TheFirstQuestionOfEarTrainingIsHeard)
{
    // The sounds take about two seconds to load, and the first question is posed after one
    // second of noise measurement: a question played before the player was ready is silent.
    testsupport::resetStoredSettings();
    QSettings().setValue("GameMode", static_cast<int>(GameMode::EarTraining));
    QTemporaryDir dir;
    const QString speaker = dir.filePath("speaker.raw");
    testaudio::PipeMicrophone microphone(dir.filePath("microphone").toStdString());
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, microphone.path().c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, speaker.toUtf8().constData());

    int asked = 0;
    {
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        Game& game = *window.currentGame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return game.expectedNote().has_value(); },
                                    testplay::kBusyMachineMs))
            << "no question was posed";
        asked = static_cast<int>(game.expectedNote()->midi);
        // The bank loads first, which takes its time on a busy machine: wait until the note has
        // been played whole, with a generous ceiling.
        const auto heard = [&] {
            const auto played = testaudio::readPlayback(speaker.toStdString());
            return played.size() > 2 * 44100u &&
                   testaudio::powerAt(played, testaudio::hzOf(asked), 44100) > 1.0;
        };
        EXPECT_TRUE(QTest::qWaitFor(heard, 30000)) << "the question was not heard";
        QTest::qWait(1200); // the rest of the note's 1000 ms
    }
    const auto played = testaudio::readPlayback(speaker.toStdString());
    ASSERT_GT(played.size(), 44100u) << "the playback stream wrote nothing";
    const double note = testaudio::powerAt(played, testaudio::hzOf(asked), 44100);
    const double below = testaudio::powerAt(played, testaudio::hzOf(asked - 1), 44100);
    const double above = testaudio::powerAt(played, testaudio::hzOf(asked + 1), 44100);
    EXPECT_GT(note, 10 * below) << "MIDI " << asked;
    EXPECT_GT(note, 10 * above) << "MIDI " << asked;
    EXPECT_GT(note, 1.0) << "the question was not heard";
}

TEST(Playing, AMidiKeyboardAnswersThroughTheSamePathAsAudio)
{
    testmidi::JackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << jack.problem().toStdString();
    testmidi::Keyboard keys("Pelicorda Test Keys");
    const std::string port = keys.listedName();
    ASSERT_FALSE(port.empty());

    testsupport::resetStoredSettings();
    QSettings store;
    store.setValue("UseMidiInput", true);
    store.setValue("midi/deviceName", QString::fromStdString(port));
    store.sync();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    ASSERT_TRUE(window.settings().useMidiInput);
    EXPECT_EQ(window.inputControl().currentInput(), (InstrumentInput{true, port}));
    EXPECT_FALSE(window.isCalibrating()) << "keys need no noise floor";
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    Game& game = *window.currentGame();

    // Right, on another channel than the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.expectedNote().has_value(); }, 3000))
        << "no question was posed";
    const int first = static_cast<int>(game.expectedNote()->midi);
    ASSERT_TRUE(keys.waitUntilConnected()) << "the window never connected to the keys";
    keys.press(first, 100, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !judged.isEmpty(); }, 3000))
        << "the key was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Completed);

    // Held over the next question, the same key is not counted again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.expectedNote().has_value(); }, 3000))
        << "no next question";
    QTest::qWait(500);
    EXPECT_TRUE(judged.isEmpty()) << "a held key counted twice";
    keys.release(first, true);

    // Wrong.
    const int second = static_cast<int>(game.expectedNote()->midi);
    const int wrong = second == 72 ? 71 : second + 1;
    QTest::qWait(100);
    keys.press(wrong);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !judged.isEmpty(); }, 3000))
        << "the wrong key was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Wrong);
    EXPECT_EQ(game.wrongCount(), 1);
    keys.release(wrong);

    // A device name is matched exactly: another case is another device, and audio takes over.
    QString upper = QString::fromStdString(port).toUpper();
    EXPECT_FALSE(window.inputControl().connectMidi(upper.toStdString()));
    EXPECT_FALSE(window.settings().useMidiInput);
}

// The MIDI keyboard's JACK server stopped while the window listened to it: no word, no
// fallback, the status still named the keyboard, the microphone was ignored, nothing came back
// with the server, and closing crashed in libjack. Now the microphone is heard with a message,
// and the keyboard again once it is back.
TEST(Playing, AKeyboardWhoseServerStopsFallsBackToAudioAndIsHeardAgainWhenBack)
{
    testmidi::JackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << jack.problem().toStdString();
    auto keys = std::make_unique<testmidi::Keyboard>("Pelicorda Leaving Keys");
    const std::string port = keys->listedName();
    ASSERT_FALSE(port.empty());
    testsupport::resetStoredSettings();
    QSettings().setValue("UseMidiInput", true);
    QSettings().setValue("midi/deviceName", QString::fromStdString(port));
    instrumentinputs::set(testsupport::store(), 0, InstrumentInput{true, port});
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");

    auto window = std::make_unique<MainWindow>();
    window->settingsRestore();
    window->show();
    window->startListening();
    ASSERT_TRUE(window->listening().isMidiActive());

    (void)keys.release(); // its client dies with the server
    jack.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->listening().isMidiActive(); }, 10000))
        << "the stop went unnoticed";
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QString("MIDI device \"%1\" is gone, so listening to audio input until it is back")
                  .arg(QString::fromStdString(port)));
    window->statusBar()->clearMessage(); // the message stands over the meter while it shows
    EXPECT_TRUE(window->levelMeter()->isVisibleTo(window.get()));
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 0), (InstrumentInput{true, port}))
        << "the choice is kept";

    ASSERT_TRUE(jack.start()) << jack.problem().toStdString();
    auto back = std::make_unique<testmidi::Keyboard>("Pelicorda Leaving Keys");
    ASSERT_EQ(back->listedName(), port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->listening().isMidiActive(); }, 10000))
        << "the keyboard was not heard again";
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QString("Listening to MIDI device \"%1\" again").arg(QString::fromStdString(port)));
    QSignalSpy played(&window->keys(), &NoteSource::notePlayed);
    EXPECT_TRUE(back->tapUntilHeard(60, [&] { return !played.isEmpty(); }));

    // The keyboard alone unplugged, the server running on: the same, and back again.
    back.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->listening().isMidiActive(); }, 10000))
        << "the unplugged keyboard went unnoticed";
    back = std::make_unique<testmidi::Keyboard>("Pelicorda Leaving Keys");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->listening().isMidiActive(); }, 10000))
        << "the keyboard plugged in again was not heard";
    window->close();
    window.reset();
}

using PlayingByEar = testplay::ByEarTest;

TEST_F(PlayingByEar, WithHeadphonesANoteIsJudgedWhileTheProgramStillSounds)
{
    // Without headphones the microphone is set aside while the window's sounds can be heard;
    // with them, the note that corrects a wrong one at once is judged over the wrong-answer
    // figure.
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& dialog) {
        auto* headphones = dialog.findChild<QCheckBox*>("chkHeadphones");
        ASSERT_NE(headphones, nullptr);
        EXPECT_FALSE(headphones->isChecked());
        headphones->setChecked(true);
        dialog.onOkClicked();
    });
    window.openSettings();
    ASSERT_TRUE(window.settings().useHeadphones);
    const int asked = testplay::expected(window);
    ASSERT_GE(asked, 0) << "no question";

    QSignalSpy judged(&window, &MainWindow::noteJudged);
    std::optional<bool> audibleWhenHeard; // when the asked note first reached the question
    QObject::connect(&window.listening(), &NoteSource::notePlayed, &window,
                     [&](const PlayedNote& played) {
                         if (played.note.midi == asked && !audibleWhenHeard)
                             audibleWhenHeard = window.soundOutput().isAudible();
                     });
    // Rendered before: a render after the verdict (the bank read from a cold disk) could take
    // longer than the figure sounds.
    const auto right = testaudio::renderNote(testaudio::kProgramNylonGuitar, asked, 1.0, 0.3);
    guitar->sound(asked <= 60 ? asked + 2 : asked - 2, testaudio::kProgramNylonGuitar);
    EXPECT_EQ(testplay::judgement(judged, testplay::kBusyMachineMs), AnswerResult::Wrong);
    judged.clear();
    guitar->damp();
    guitar->play(right);
    EXPECT_EQ(testplay::judgement(judged, testplay::kBusyMachineMs), AnswerResult::Completed);
    ASSERT_TRUE(audibleWhenHeard.has_value());
    EXPECT_TRUE(*audibleWhenHeard) << "the figure had faded before the note was heard";
}
