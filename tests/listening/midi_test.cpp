// Keys into notes: raw MIDI messages, the held-key rule, and real MIDI ports on a private JACK
// server (RtMidi's ALSA client cannot start on a machine without a sequencer, so this also
// shows the fall-back to another API).

#include "listening/heldkeys.h"
#include "listening/mididetector.h"
#include "listening/midiinput.h"
#include "listening/virtualkeyboard.h"
#include "listening/midimessage.h"

#include "jackserver.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(MidiMessage, KeysGoDownAndUpOnAnyChannel)
{
    struct Row
    {
        const char* name;
        std::vector<unsigned char> message;
        MidiKeyEvent expected;
    };
    const Row rows[] = {
        {"note-on", {0x90, 60, 100}, {MidiKeyEvent::On, 60, 100}},
        {"note-on, channel 16", {0x9F, 61, 1}, {MidiKeyEvent::On, 61, 1}},
        {"note-off", {0x80, 62, 40}, {MidiKeyEvent::Off, 62, 0}},
        {"note-on with velocity 0 is a release", {0x93, 63, 0}, {MidiKeyEvent::Off, 63, 0}},
        {"control change", {0xB0, 64, 127}, {}},
        {"too short", {0x90, 60}, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readMidiKeyEvent(row.message), row.expected) << row.name;
}

TEST(HeldKeys, OnlyTheMostRecentKeyCounts)
{
    HeldKeys keys;
    keys.setKeySignature(-3); // E flat major: the black key between D and E is E flat
    QSignalSpy pressed(&keys, &HeldKeys::keyPressed);
    QSignalSpy played(&keys, &HeldKeys::notePlayed);
    QSignalSpy silence(&keys, &HeldKeys::silence);

    keys.press(63, NoteOrigin::Midi);
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_GE(played.count(), 1);
    const auto first = played.last().at(0).value<PlayedNote>();
    EXPECT_EQ(first.note.name, "Eb");
    EXPECT_EQ(first.note.midi, 63);
    EXPECT_EQ(first.origin, NoteOrigin::Midi);

    keys.press(67, NoteOrigin::Midi);
    keys.release(63); // the first key comes up while the second is held: nothing changes
    EXPECT_EQ(silence.count(), 0);
    keys.poll();
    EXPECT_EQ(played.last().at(0).value<PlayedNote>().note.midi, 67);

    keys.release(67);
    EXPECT_EQ(silence.count(), 1);
    played.clear();
    keys.poll();
    EXPECT_TRUE(played.isEmpty()) << "no key, no note";
}

class Midi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!jack.isRunning())
            GTEST_SKIP() << jack.problem().toStdString();
    }

    testmidi::JackServer jack;
};

TEST_F(Midi, PortsAreListedWithTheComputerKeyboardLastAndDeliverKeys)
{
    testmidi::Keyboard keyboard("Pelicorda Test Keys");
    MidiInput input;
    ASSERT_TRUE(input.isAvailable());
    EXPECT_FALSE(input.apiName().isEmpty());
    const QStringList ports = input.portNames();
    ASSERT_EQ(ports.size(), static_cast<qsizetype>(input.devicePortCount()) + 1);
    EXPECT_EQ(ports.last(), MidiInput::kComputerKeyboard);
    const auto index = ports.indexOf(QString::fromStdString(keyboard.listedName()));
    ASSERT_GE(index, 0) << ports.join(", ").toStdString();

    QSignalSpy on(&input, &MidiInput::noteOn);
    QSignalSpy off(&input, &MidiInput::noteOff);
    ASSERT_TRUE(input.openPort(static_cast<unsigned>(index)));
    ASSERT_TRUE(keyboard.tapUntilHeard(40, [&] { return off.count() > 0; }));
    QTest::qWait(100);
    on.clear();
    off.clear();
    keyboard.press(60, 90, 5);
    keyboard.release(60, true, 5);
    keyboard.press(62);
    keyboard.release(62);
    ASSERT_TRUE(QTest::qWaitFor([&] { return off.count() == 2; }, 3000));
    ASSERT_EQ(on.count(), 2);
    EXPECT_EQ(on.at(0).at(0).toInt(), 60);
    EXPECT_EQ(on.at(0).at(1).toInt(), 90);
    EXPECT_EQ(off.at(0).at(0).toInt(), 60);
    EXPECT_EQ(on.at(1).at(0).toInt(), 62);

    // The computer keyboard is the last port, and its keys come out as a device's.
    QSignalSpy opened(&appVirtualKeyboard(), &VirtualKeyboard::openChanged);
    EXPECT_TRUE(input.openPort(input.devicePortCount()));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(appVirtualKeyboard().keyPress(Qt::Key_A, false));
    EXPECT_EQ(on.count(), 3);
    EXPECT_EQ(on.at(2).at(0).toInt(), 60);
    input.closePort();
    EXPECT_EQ(off.count(), 3) << "closing ends the held note";
    EXPECT_FALSE(appVirtualKeyboard().isOpen());
}

TEST_F(Midi, TheDetectorReportsOnlyTheFirstKeyOfAnyPort)
{
    testmidi::Keyboard left("Pelicorda Left Hand");
    testmidi::Keyboard right("Pelicorda Right Hand");
    MidiDetector detector;
    QSignalSpy detected(&detector, &MidiDetector::detected);
    QSignalSpy timedOut(&detector, &MidiDetector::timedOut);
    detector.start(5000);
    EXPECT_EQ(detector.listeningPortCount(), 2u);

    // Two keys at once on two ports: each port's client has its own thread, so either may be
    // first, but only one is reported.
    right.press(70);
    left.press(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detected.isEmpty(); }, 3000));
    QTest::qWait(200);
    ASSERT_EQ(detected.count(), 1);
    const int note = detected.first().at(0).toInt();
    EXPECT_TRUE(note == 70 || note == 50) << note;
    const std::string port = (note == 70 ? right : left).listedName();
    EXPECT_EQ(detector.detectedPort().toStdString(), port) << "the port that played is named";

    // Once the wait has timed out, a key reports nothing.
    detector.start(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timedOut.isEmpty(); }, 2000));
    left.press(52);
    QTest::qWait(200);
    EXPECT_EQ(detected.count(), 1);
}

// The JACK server stopped (or stopped and came back) while a port was open, then the input was
// closed: RtMidi unregistered its port on the dead server and the program crashed in libjack.
// The input now knows its client is dead and lets it go; a new one works on the new server.
TEST_F(Midi, AnInputWhoseJackServerStoppedIsClosedWithoutACrash)
{
    for (const bool comesBack : {false, true}) {
        auto keys = std::make_unique<testmidi::Keyboard>("Pelicorda Vanishing Keys");
        auto input = std::make_unique<MidiInput>();
        const qsizetype index =
            input->portNames().indexOf(QString::fromStdString(keys->listedName()));
        ASSERT_GE(index, 0);
        ASSERT_TRUE(input->openPort(static_cast<unsigned>(index)));
        EXPECT_FALSE(input->isDead());

        (void)keys.release(); // its client dies with the server
        jack.stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->isDead(); }, 5000))
            << "the stop went unnoticed";
        if (comesBack) {
            ASSERT_TRUE(jack.start()) << jack.problem().toStdString();
        }
        EXPECT_EQ(input->devicePortCount(), 0u) << "a dead client lists nothing";
        input.reset(); // crashed here
        if (comesBack) {
            testmidi::Keyboard again("Pelicorda Returning Keys");
            MidiInput fresh;
            EXPECT_TRUE(fresh.portNames().contains(QString::fromStdString(again.listedName())));
        } else {
            ASSERT_TRUE(jack.start()) << jack.problem().toStdString();
        }
    }
}
