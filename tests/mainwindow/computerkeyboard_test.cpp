// The computer keyboard as the input: letters typed in the window and clicks on the drawn keys
// answer questions like any keyboard.

#include "dialogs/midiplayer.h"
#include "listening/virtualkeyboard.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "widgets/pianokeyswidget.h"

#include "players.h"
#include "snapshot.h"
#include "testsettings.h"
#include "whenopen.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The letter that plays a note from the keyboard's current octave.
int letterFor(int midi)
{
    const int offset = midi - appVirtualKeyboard().baseNote();
    for (const int key :
         {Qt::Key_A, Qt::Key_W, Qt::Key_S, Qt::Key_E, Qt::Key_D, Qt::Key_F, Qt::Key_T, Qt::Key_G,
          Qt::Key_Y, Qt::Key_H, Qt::Key_U, Qt::Key_J, Qt::Key_K, Qt::Key_O, Qt::Key_L, Qt::Key_P,
          Qt::Key_Semicolon, Qt::Key_Apostrophe})
        if (VirtualKeyboard::keyOffset(key) == offset)
            return key;
    return 0;
}

// A fresh store whose chosen input is the computer keyboard, with a silent audio driver.
void chooseComputerKeyboard()
{
    testsupport::resetStoredSettings();
    QSettings().setValue("UseMidiInput", true);
    QSettings().setValue("midi/deviceName", "Computer Keyboard");
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
}

// A window as the start-up sequence leaves it, listening.
void start(MainWindow& window)
{
    window.settingsRestore();
    window.show();
    window.startListening();
}

} // namespace

TEST(ComputerKeyboard, AnswersComeFromLettersAndFromClicksOnTheDrawnKeys)
{
    chooseComputerKeyboard();
    MainWindow window;
    start(window);
    ASSERT_TRUE(window.inputControl().isComputerKeyboardInUse());
    VirtualKeyboardWindow* keys = window.computerKeyboardWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys->isVisible(); }, 2000))
        << "the keyboard's window shows";
    EXPECT_TRUE(window.findChild<QAction*>("actionComputerKeyboard")->isChecked());
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    QSignalSpy played(&window.keys(), &NoteSource::notePlayed);

    // Typed in the main window.
    const int first = testplay::expected(window);
    ASSERT_GE(first, 0);
    const int letter = letterFor(first);
    ASSERT_NE(letter, 0) << "the keys shown were fitted to the question";
    QTest::keyPress(&window, static_cast<Qt::Key>(letter));
    EXPECT_EQ(testplay::judgement(judged, 2000), AnswerResult::Completed);
    ASSERT_FALSE(played.isEmpty());
    EXPECT_EQ(played.first().at(0).value<PlayedNote>().origin, NoteOrigin::ComputerKeyboard);
    testsupport::snapshot(*keys, "computer-keyboard");
    QTest::keyRelease(&window, static_cast<Qt::Key>(letter));

    // A wrong note, then the right one, clicked.
    judged.clear();
    const int second = testplay::expected(window);
    ASSERT_GE(second, 0);
    auto* drawn = keys->findChild<PianoKeysWidget*>("pianoKeys");
    const auto centreOf = [&](int midi) {
        for (const auto& [note, rect] : drawn->keyRects())
            if (note == midi)
                return rect.center().toPoint() + QPoint(0, static_cast<int>(rect.height() / 4));
        return QPoint(-1, -1);
    };
    const int wrong = second + 1 <= drawn->highestNote() ? second + 1 : second - 1;
    ASSERT_GE(centreOf(second).x(), 0) << "the asked note is on the keys shown";
    QSignalSpy keyOn(&appVirtualKeyboard(), &VirtualKeyboard::noteOn);
    QTest::mouseClick(drawn, Qt::LeftButton, {}, centreOf(wrong));
    EXPECT_EQ(keyOn.count(), 1) << "the click played nothing";
    EXPECT_EQ(testplay::judgement(judged, 2000), AnswerResult::Wrong);
    judged.clear();
    QTest::mouseClick(drawn, Qt::LeftButton, {}, centreOf(second));
    EXPECT_EQ(testplay::judgement(judged, 2000), AnswerResult::Completed);

    // The MIDI player takes the keyboard while it is open, letters typed in it included, and
    // gives it back.
    testsupport::whenOpen<MidiPlayer>([&](MidiPlayer& player) {
        EXPECT_TRUE(appVirtualKeyboard().isOpen());
        EXPECT_FALSE(keys->isPaused()) << "the player is a window the keys may be typed in";
        QTest::keyClick(&player, Qt::Key_D);
        EXPECT_TRUE(player.findChild<QLabel*>("lblNote")->text().startsWith("Last note: "));
        player.accept();
    });
    judged.clear();
    window.findChild<QPushButton*>("cmdMidiPlayer")->click();
    EXPECT_TRUE(judged.isEmpty()) << "nothing played in the player is an answer";
    EXPECT_TRUE(window.inputControl().isComputerKeyboardInUse());
    EXPECT_TRUE(appVirtualKeyboard().isOpen());

    // While a dialog is open the keyboard is paused.
    window.setDialogActive(true);
    EXPECT_TRUE(keys->isPaused());
    window.setDialogActive(false);
    window.settings().useMidiInput = false;
}

TEST(ComputerKeyboard, TextFieldsKeepTheirLettersAndControlKeysAreNeverTaken)
{
    testsupport::resetStoredSettings();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    MainWindow window;
    window.settingsRestore();
    VirtualKeyboardWindow* keys = window.computerKeyboardWindow();
    QDialog dialog(&window);
    auto* text = new QLineEdit(&dialog);
    auto* number = new QSpinBox(&dialog);
    QDialog other(&window);
    auto* elsewhere = new QLineEdit(&other);

    keys->allowKeysIn(&dialog);
    EXPECT_FALSE(keys->takesKeysFrom(text)) << "a text field types";
    EXPECT_TRUE(keys->takesKeysFrom(number->findChild<QLineEdit*>())) << "a spin box plays";
    EXPECT_TRUE(keys->takesKeysFrom(&dialog));
    EXPECT_FALSE(keys->takesKeysFrom(elsewhere)) << "a window not allowed";
    keys->disallowKeysIn(&dialog);
    EXPECT_FALSE(keys->takesKeysFrom(number->findChild<QLineEdit*>()));

    appVirtualKeyboard().open();
    QSignalSpy on(&appVirtualKeyboard(), &VirtualKeyboard::noteOn);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(on.isEmpty()) << "Ctrl+A is the window's";
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(on.count(), 1);
    appVirtualKeyboard().close();
}

TEST(ComputerKeyboard, AKeyboardGoneWhenThePlayerClosesLeavesTheWindowListeningToAudio)
{
    testsupport::resetStoredSettings();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    // The keyboard the window listened to is unplugged while the player is open.
    testplay::listenToKeys(window);
    window.settings().midiDeviceName = "Unplugged Keyboard";
    testsupport::whenOpen<MidiPlayer>([](MidiPlayer& player) { player.accept(); });
    window.findChild<QPushButton*>("cmdMidiPlayer")->click();
    EXPECT_FALSE(window.listening().isMidiActive()) << "the microphone is heard again";
    EXPECT_FALSE(window.settings().useMidiInput);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "MIDI device \"Unplugged Keyboard\" not found, so listening to audio input");
}

// A letter still held when the window or the MIDI player closes: closing the input releases it,
// and that note-off reached a question flow or a synthesizer already destroyed.
TEST(ComputerKeyboard, ALetterHeldWhileTheWindowOrThePlayerClosesIsReleasedSafely)
{
    chooseComputerKeyboard();
    QSignalSpy released(&appVirtualKeyboard(), &VirtualKeyboard::noteOff);
    {
        auto window = std::make_unique<MainWindow>();
        start(*window);
        ASSERT_TRUE(window->inputControl().isComputerKeyboardInUse());

        testsupport::whenOpen<MidiPlayer>([&](MidiPlayer& player) {
            QTest::keyPress(&player, Qt::Key_D); // held as the player closes
            player.accept();
        });
        window->findChild<QPushButton*>("cmdMidiPlayer")->click();
        EXPECT_EQ(released.count(), 1) << "the player's held key was let go";

        QTest::keyPress(window.get(), Qt::Key_A); // held as the window closes
        window->close();
        window.reset();
    }
    EXPECT_EQ(released.count(), 2) << "the window's held key was let go";
    EXPECT_FALSE(appVirtualKeyboard().isOpen());
}

// The keys' window was tied to the MIDI player before the player had a native window, so the
// player's modality blocked every click on the drawn keys while it was open.
TEST(ComputerKeyboard, TheDrawnKeysPlayWhileTheMidiPlayerIsOpen)
{
    chooseComputerKeyboard();
    MainWindow window;
    start(window);
    VirtualKeyboardWindow* keys = window.computerKeyboardWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys->isVisible(); }, 2000));
    auto* drawn = keys->findChild<PianoKeysWidget*>("pianoKeys");
    QSignalSpy keyOn(&appVirtualKeyboard(), &VirtualKeyboard::noteOn);
    testsupport::whenOpen<MidiPlayer>([&](MidiPlayer& player) {
        ASSERT_FALSE(drawn->keyRects().empty());
        const QRectF key = drawn->keyRects().front().second;
        const QPoint low = key.center().toPoint() + QPoint(0, static_cast<int>(key.height() / 4));
        QTest::mouseClick(drawn, Qt::LeftButton, {}, low);
        EXPECT_EQ(keyOn.count(), 1) << "the click on a drawn key was blocked";
        // What decides blocking on a real desktop: a modal window lets through only the windows
        // that belong to it.
        ASSERT_NE(keys->windowHandle(), nullptr);
        EXPECT_EQ(keys->windowHandle()->transientParent(), player.windowHandle());
        player.accept();
    });
    window.findChild<QPushButton*>("cmdMidiPlayer")->click();
    window.settings().useMidiInput = false;
}
