// The tuner, the settings dialog, the level meter and the device watch, in a running window.

#include "dialogs/optionsdialog.h"
#include "dialogs/tunerdialog.h"
#include "listening/listeningpipeline.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"
#include "storage/instrumentinputs.h"
#include "widgets/vumeter.h"

#include "answerdialogs.h"
#include "jackserver.h"
#include "pipemicrophone.h"
#include "scriptedsource.h"
#include "testaudio.h"
#include "testsettings.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "snapshot.h"

#include <cmath>

namespace {

using testsupport::snapshot;

// Each test resets the stored settings, arranges its sound input first (SDL hints, or a
// ScriptedSource handed to the window), then builds a MainWindow and calls settingsRestore() and
// startListening(). From there it changes the outside world, such as a tone, a keyboard or the
// device list, and waits with QTest::qWaitFor, which keeps the event loop turning so that the
// window can react. Results are read back from widgets, the live settings and the store, which can
// differ: the device chosen is kept while another is heard.
struct Tools : ::testing::Test
{
    void SetUp() override { testsupport::resetStoredSettings(); }
};

// Runs `work` on the modal dialog the window opens next, once it is up.

} // namespace

TEST_F(Tools, TheTunerShowsHowFarOffARealNoteIs)
{
    // Declared first so that it is destroyed last: the microphone and the speaker file in it are
    // still in use until the window has gone.
    QTemporaryDir dir;
    testaudio::PipeMicrophone microphone(dir.filePath("microphone").toStdString());
    // SDL's disk driver records from one file and plays into another. The hints come before the
    // window because the driver is picked when audio starts, and they are process-wide, so they
    // outlast this test.
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, microphone.path().c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, dir.filePath("speaker.raw").toUtf8().constData());

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    // The noise floor is measured from what is heard first. A tone played before this ends would
    // be taken for the room.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCalibrating(); }, 3000));
    window.openTuner();
    auto* tuner = window.findChild<TunerDialog*>("TunerDialog");
    ASSERT_NE(tuner, nullptr);

    struct Row
    {
        const char* name;
        // The tone's frequency is 440 × 2^(cents / 1200): 20 gives about 445.1 Hz, 0 gives 440 Hz
        // and -12 gives about 437.0 Hz.
        double cents;
    };
    for (const Row& row :
         {Row{"20 cents sharp", 20}, Row{"in tune", 0}, Row{"12 cents flat", -12}}) {
        // The previous row's reading must have cleared. Otherwise the wait for a text after the
        // tone would be met at once by the old note.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tuner->centsText().isEmpty(); }, 4000))
            << row.name;
        // A bowed A4, held steady, `cents` off.
        microphone.play(testaudio::tone(440.0 * std::pow(2.0, row.cents / 1200.0), 0.2f, 72000,
                                        {1.0f, 0.6f, 0.4f, 0.3f, 0.2f}));
        // The streamed details are evaluated only on failure: the detector's status, the level it
        // heard and the floor it compared with tell a missed note from a quiet one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tuner->centsText().isEmpty(); }, 3000))
            << row.name << ": "
            << detectionStatusName(window.listening().pitchDetector().diagnostics().status) << " "
            << window.listening().pitchDetector().diagnostics().rmsDb << " floor "
            << window.listening().pitchDetector().floorDb();
        QTest::qWait(400); // past the attack
        EXPECT_EQ(tuner->noteText(), "A") << row.name;
        // The slider's middle, 50, means in tune. With 2 either way, 20 cents sharp must read 68
        // to 72 and 12 cents flat 36 to 40.
        EXPECT_NEAR(tuner->sliderValue() - 50, row.cents, 2) << row.name;
        if (row.cents == 20)
            snapshot(*tuner, "tuner-sharp");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tuner->isHandleVisible(); }, 4000))
        << "silence hides the handle";
    tuner->close();
}

TEST_F(Tools, TheSettingsDialogSwitchesToAMidiKeyboardAndTheChoiceIsRemembered)
{
    // The virtual keyboards need a JACK server. Where none can run the test is skipped, with the
    // reason, and does not fail.
    testmidi::JackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << jack.problem().toStdString();
    testmidi::Keyboard keys("Pelicorda Settings Keys");
    const QString port = QString::fromStdString(keys.listedName());
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    {
        // The inner scope destroys this window before the second one is built, so the second can
        // know the choice only from what was stored.
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        // Arranged before openSettings(), since the checks after that call need the dialog to have
        // been answered within it. The lambda captures by reference, which holds because it runs
        // while these locals are alive.
        testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& dialog) {
            auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
            // Each tab is pictured under its own label in lower case with hyphens for spaces, so a
            // label "A B" would give "settings-a-b".
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                snapshot(dialog, "settings-" + tabs->tabText(i).toLower().replace(' ', '-'));
            }
            tabs->setCurrentIndex(0);
            auto* midi = dialog.findChild<QComboBox*>("cboMidiDevice");
            // findData() matches the data stored with the entry, not the text shown. A port that
            // is not listed gives -1, which leaves nothing selected, and the checks below then
            // fail.
            midi->setCurrentIndex(midi->findData(port));
            dialog.findChild<QRadioButton*>("rdoMidi")->setChecked(true);
            dialog.onOkClicked();
        });
        window.openSettings();
        EXPECT_TRUE(window.settings().useMidiInput) << "the new input is in use at once";
        EXPECT_EQ(window.inputControl().currentInput(),
                  (InstrumentInput{true, port.toStdString()}));
        // isVisibleTo() asks whether the meter itself is hidden within the window, whatever the
        // state of the window on the screen.
        EXPECT_FALSE(window.levelMeter()->isVisibleTo(&window)) << "keys have no level";
        EXPECT_EQ(instrumentinputs::get(testsupport::store(), 0),
                  (InstrumentInput{true, port.toStdString()}))
            << "remembered for the instrument";
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    again.startListening();
    EXPECT_EQ(again.inputControl().currentInput(), (InstrumentInput{true, port.toStdString()}))
        << "and after a restart";
}

// Switching from one keyboard to another that will not open closed the first and left the
// window deaf: the pipeline stayed on MIDI, the meter hidden, and the instrument's remembered
// input became audio. Now the microphone is heard and the choice is kept for when it is back.
TEST_F(Tools, ASwitchToAKeyboardThatWillNotOpenFallsBackToAudioAndKeepsTheChoice)
{
    testmidi::JackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << jack.problem().toStdString();
    testmidi::Keyboard first("Pelicorda First Keys");
    // Held by pointer so that it can be unplugged in mid-test, between being chosen in the dialog
    // and OK.
    auto second = std::make_unique<testmidi::Keyboard>("Pelicorda Second Keys");
    const QString firstPort = QString::fromStdString(first.listedName());
    const QString secondPort = QString::fromStdString(second->listedName());
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    instrumentinputs::set(testsupport::store(), 0, InstrumentInput{true, firstPort.toStdString()});
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    window.inputControl().applyForInstrument(window.settings().instrumentId);
    // The first keyboard must really be open here, or the later fall back to audio would prove
    // nothing about leaving a working one.
    ASSERT_TRUE(window.listening().isMidiActive());

    QString said;
    testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& dialog) {
        auto* midi = dialog.findChild<QComboBox*>("cboMidiDevice");
        midi->setCurrentIndex(midi->findData(secondPort));
        second.reset(); // unplugged before OK
        // Set up before OK is pressed, because the message box comes up inside onOkClicked() and
        // needs an answer for that call to return.
        testsupport::answerMessageWhenItComes(said);
        dialog.onOkClicked();
    });
    window.openSettings();
    EXPECT_TRUE(said.contains("Could not find MIDI device")) << said.toStdString();
    EXPECT_FALSE(window.listening().isMidiActive()) << "the microphone is heard again";
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QString("MIDI device \"%1\" not found, so listening to audio input").arg(secondPort));
    window.statusBar()->clearMessage(); // the message stands over the meter while it shows
    EXPECT_TRUE(window.levelMeter()->isVisibleTo(&window));
    // The store keeps the keyboard asked for although audio is what is heard: a failed opening
    // must not rewrite the choice.
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 0),
              (InstrumentInput{true, secondPort.toStdString()}))
        << "the instrument keeps the keyboard chosen";
}

// With the keyboard away, Settings showed the first MIDI device in its place and OK stored it,
// turning MIDI off for good: a choice the player never changed was lost. The devices away are
// shown as not connected and kept, and the keyboard is heard again once it is back.
TEST_F(Tools, SettingsKeepsAChosenDeviceThatIsAwayAndItIsHeardAgainWhenBack)
{
    testmidi::JackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << jack.problem().toStdString();
    auto keys = std::make_unique<testmidi::Keyboard>("Pelicorda Away Keys");
    const QString port = QString::fromStdString(keys->listedName());
    auto source = std::make_unique<testaudio::ScriptedSource>();
    // The window takes over the source, so the test keeps a reference to go on changing the device
    // list. It is valid only as long as the window holds the source.
    testaudio::ScriptedSource& devices = *source;
    devices.devices = {"Built-in", "USB Mic"};
    QSettings().setValue("audio/deviceName", "USB Mic");
    instrumentinputs::set(testsupport::store(), 0, InstrumentInput{true, port.toStdString()});
    MainWindow window(std::move(source));
    window.settingsRestore();
    window.show();
    window.startListening();
    window.inputControl().applyForInstrument(window.settings().instrumentId);
    ASSERT_TRUE(window.listening().isMidiActive());

    keys.reset();
    devices.devices = {"Built-in"};
    // Nothing tells the window directly that the keyboard went; it has to notice while the event
    // loop runs. The microphone was taken off the list first, so both choices are away when
    // Settings opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.listening().isMidiActive(); }, 5000))
        << "the keyboard's going was not noticed";
    testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& dialog) {
        auto* midi = dialog.findChild<QComboBox*>("cboMidiDevice");
        auto* audio = dialog.findChild<QComboBox*>("cboAudioDevice");
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("rdoMidi")->isChecked());
        EXPECT_EQ(midi->currentText(), port + " (not connected)");
        EXPECT_EQ(audio->currentText(), "USB Mic (not connected)");
        // OK is pressed with nothing touched. Whatever the boxes hold is what gets stored, so the
        // absent devices must be entries of their own.
        dialog.onOkClicked();
    });
    window.openSettings();
    EXPECT_EQ(window.settings().midiDeviceName, port.toStdString());
    EXPECT_EQ(window.settings().audioDeviceName, "USB Mic");
    // storesMidi() is about the choice and isMidiActive() about what is heard. With the keyboard
    // away the first is true while the second is false.
    EXPECT_TRUE(window.inputControl().storesMidi()) << "the keyboard is still the one chosen";
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 0),
              (InstrumentInput{true, port.toStdString()}));

    keys = std::make_unique<testmidi::Keyboard>("Pelicorda Away Keys");
    // The keyboard is looked for by its listed name. If it came back under another one, the wait
    // below would fail for the wrong reason.
    ASSERT_EQ(keys->listedName(), port.toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.listening().isMidiActive(); }, 5000))
        << "the keyboard was not heard again when it came back";
}

TEST_F(Tools, ADeviceThatGoesIsReportedAndTheProgramListensOn)
{
    auto source = std::make_unique<testaudio::ScriptedSource>();
    testaudio::ScriptedSource& devices = *source;
    devices.devices = {"Built-in", "USB Mic"};
    QSettings().setValue("audio/deviceName", "USB Mic");
    MainWindow window(std::move(source));
    window.settingsRestore();
    window.show();
    window.startListening();

    devices.devices = {"Built-in"};
    // Raises a device change by hand. The second flag is true here, where the device in use goes,
    // and false below, where it comes back.
    devices.pending = {true, true};
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window.statusBar()->currentMessage().isEmpty(); }, 2000));
    EXPECT_EQ(
        window.statusBar()->currentMessage(),
        "The recording device \"USB Mic\" is gone: listening to \"Built-in\" until it is back");
    // What is heard, what is chosen and what the button shows are checked apart: "Built-in" is
    // heard, "USB Mic" stays the setting, and the button says it was not found.
    EXPECT_EQ(window.listening().audioSource().getDeviceName(), "Built-in");
    EXPECT_EQ(window.settings().audioDeviceName, "USB Mic")
        << "the choice is kept for when it returns";
    const auto* listeningTo = window.findChild<QToolButton*>("cmdListening");
    EXPECT_TRUE(listeningTo->text().contains("(USB Mic not found)"))
        << listeningTo->text().toStdString();

    devices.devices = {"Built-in", "USB Mic"};
    devices.pending = {true, false};
    // The bar still shows the earlier message, so waiting for just any text would end at once.
    // "again" occurs only in the new one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.statusBar()->currentMessage().contains("again"); }, 2000));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Listening to \"USB Mic\" again");
    EXPECT_EQ(window.listening().audioSource().getDeviceName(), "USB Mic");
}

TEST_F(Tools, TheLevelMeterShowsWhatIsPlayedAndFollowsTheTheme)
{
    auto source = std::make_unique<testaudio::ScriptedSource>();
    testaudio::ScriptedSource& microphone = *source;
    MainWindow window(std::move(source));
    window.settingsRestore();
    window.resize(875, 700);
    window.show();
    window.startListening();
    // Appends to what the source has not yet delivered, so sounds are heard in the order they are
    // played and none is cut off.
    auto play = [&](const std::vector<float>& audio) {
        microphone.queued.insert(microphone.queued.end(), audio.begin(), audio.end());
    };
    play(testaudio::noise(0.0005f, 48000)); // the room, for the noise measurement
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCalibrating(); }, 3000));

    // 0.98 is just under full scale, 1.0, which is loud enough for the clipping state. It is
    // queued only after the noise measurement, so as not to raise the floor.
    play(testaudio::tone(220.0, 0.98f, 9600));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.levelMeter()->state() == VuMeter::Clipping; }, 2000));
    snapshot(window, "meter-clipping");

    // The desktop turns dark: the device button's text follows.
    window.applyColourTheme(ColourTheme::Dark);
    auto* button = window.findChild<QToolButton*>("cmdListening");
    const QImage image = button->grab().toImage();
    // Looks for the lightest pixel of the button, on a scale of 0 to 255. Dark text left on the
    // dark bar would keep the maximum low; light text lifts it above 160.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, QColor(image.pixel(x, y)).lightness());
    EXPECT_GT(brightest, 160) << "the text is light on the dark bar";
    // The queued tone is used up by now, so the meter has to come down from clipping by itself.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.levelMeter()->state() == VuMeter::Normal; }, 3000));
    snapshot(window, "meter-normal-dark");
    // The theme sets the application's palette, which outlives this window, so the light one is
    // put back for the tests that follow.
    window.applyColourTheme(ColourTheme::Light);
}
