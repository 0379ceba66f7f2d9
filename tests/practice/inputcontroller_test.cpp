// Which input is heard, through switches and failing devices, with scripted microphones and a
// MIDI port list the test writes.

#include "practice/inputcontroller.h"

#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "listening/midiport.h"
#include "storage/appsettings.h"
#include "scriptedsource.h"
#include "testsettings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// beside QString; inside the anonymous namespace below it would not be found, and a failed
// comparison would print the string's raw bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The ports the system lists now; a port of a stopped server answers nothing until remade.
struct PortList
{
    QStringList names;
    std::set<QString> refusing; // listed, but will not open
    // Each FakePort copies this number when it is made. Adding one therefore kills the ports that
    // exist, while a port made afterwards matches the new number and works.
    int serverEpoch = 0;
};

class FakePort : public MidiPort
{
public:
    explicit FakePort(const PortList& list) : list(list), epoch(list.serverEpoch) {}

    // A dead port lists nothing even when the names still hold its keyboard, so a stopped server
    // and an unplugged keyboard look alike from here; only isDead tells them apart.
    QStringList portNames() const override { return isDead() ? QStringList() : list.names; }
    bool isAvailable() const override { return !isDead(); }
    QString apiName() const override { return QStringLiteral("Fake"); }
    bool isDead() const override { return epoch != list.serverEpoch; }
    bool needsPolling() const override { return true; }
    // The bounds test comes first because the name lookup after it may not be given an index past
    // the end: with three names, index 3 is refused without touching the list.
    bool openPort(unsigned index) override
    {
        return index < static_cast<unsigned>(list.names.size()) &&
               !list.refusing.contains(list.names[static_cast<qsizetype>(index)]);
    }
    void closePort() override {}

private:
    // Held by reference, so a test that edits the names or the refusals changes what an already
    // open port answers. The list has to outlive the port.
    const PortList& list;
    int epoch;
};

// The order of the members matters, since they are destroyed from the last to the first: the spies
// go before the controller, the controller before the keys, pipeline and settings it was given,
// and the port list last, as the fake ports refer to it.
struct Inputs
{
    PortList ports{{"Keys A", "Keys B", "Computer Keyboard"}, {}};
    // Not owned: the pipeline owns the source, and this pointer lets a test change the devices
    // while the pipeline is using them.
    testaudio::ScriptedSource* microphone = nullptr;
    AppSettings settings;
    std::unique_ptr<ListeningPipeline> pipeline;
    HeldKeys keys;
    std::unique_ptr<InputController> controller;
    std::unique_ptr<QSignalSpy> status, changed;
    // The port the factory made last, owned by whoever called the factory. It is null until a
    // first port is asked for and is good only while that port lives.
    FakePort* lastPort = nullptr;

    explicit Inputs(std::function<void(Inputs&)> before = {})
    {
        // Every case writes to the same store, so it is reset first; otherwise an input remembered
        // for instrument 0 by one row would show up in the next.
        testsupport::resetStoredSettings();
        auto source = std::make_unique<testaudio::ScriptedSource>();
        // Taken before the move below, after which the unique_ptr is null.
        microphone = source.get();
        microphone->devices = {"Built-in", "USB Mic"};
        pipeline = std::make_unique<ListeningPipeline>(std::move(source));
        // Rows with nothing to prepare pass an empty function, and calling that would throw. The
        // pipeline and the microphone exist by now, so a row may change the device list as well as
        // the settings.
        if (before)
            before(*this);
        controller =
            std::make_unique<InputController>(*pipeline, keys, settings, testsupport::store());
        controller->setPortFactory([this] {
            auto port = std::make_unique<FakePort>(ports);
            lastPort = port.get();
            return port;
        });
        // The spies are attached before start() runs, so messages sent while the stored input is
        // being connected are caught too; the row with a keyboard gone at start-up depends on it.
        status = std::make_unique<QSignalSpy>(controller.get(), &InputController::statusMessage);
        changed = std::make_unique<QSignalSpy>(controller.get(), &InputController::inputChanged);
    }

    void start()
    {
        controller->openStoredAudio();
        started = controller->connectStoredInput();
        pipeline->start();
    }

    QString lastStatus() const
    {
        return status->isEmpty() ? QString() : status->last().at(0).toString();
    }
    // The meter shows while audio is the input: the last change said so.
    bool meterShown() const { return changed->isEmpty() || !changed->last().at(0).toBool(); }

    bool started = false;
};

// The fields after the two functions are what must hold once act has returned. An ASSERT that
// fails inside act leaves only that function, so the row's closing checks still run.
struct Row
{
    const char* name;
    std::function<void(Inputs&)> before; // the stored choice, before the controller exists
    std::function<void(Inputs&)> act;
    // Checked three ways: MIDI active in the pipeline, the setting that says so, and the meter
    // hidden.
    bool midi;
    QString status;
    // Empty means nothing was stored for the instrument: falling back at start-up or when a device
    // vanishes must not count as a choice, while a choice that fails to open is still remembered.
    std::optional<InstrumentInput> remembered; // instrument 0's input afterwards
    // Checked in the MIDI rows too, where the audio device stays the one opened at the start.
    std::string heardAudio = "Built-in";       // the device open afterwards
};

const auto useKeysA = [](Inputs& in) {
    in.settings.useMidiInput = true;
    in.settings.midiDeviceName = "Keys A";
};

const Row kRows[] = {
    {"microphone to MIDI",
     {},
     [](Inputs& in) {
         ASSERT_TRUE(in.controller->choose({true, "Keys A"}, in.controller->currentInput(), 0));
     },
     true,
     "",
     InstrumentInput{true, "Keys A"}},
    {"MIDI to a MIDI that will not open", useKeysA,
     [](Inputs& in) {
         // Keys B stays in the list, so this fails when the port is opened and not when its name
         // is looked up. The next row fails at the lookup; both must end with the same message.
         in.ports.refusing.insert("Keys B");
         EXPECT_FALSE(in.controller->choose({true, "Keys B"}, in.controller->currentInput(), 0));
     },
     false, "MIDI device \"Keys B\" not found, so listening to audio input",
     InstrumentInput{true, "Keys B"}},
    {"MIDI to a MIDI that is not listed", useKeysA,
     [](Inputs& in) {
         EXPECT_FALSE(in.controller->choose({true, "Keys C"}, in.controller->currentInput(), 0));
     },
     false, "MIDI device \"Keys C\" not found, so listening to audio input",
     InstrumentInput{true, "Keys C"}},
    {"MIDI to a microphone", useKeysA,
     [](Inputs& in) {
         in.controller->choose({false, "USB Mic"}, in.controller->currentInput(), 0);
     },
     false, "", InstrumentInput{false, "USB Mic"}, "USB Mic"},
    {"the computer keyboard",
     {},
     [](Inputs& in) {
         ASSERT_TRUE(
             in.controller->choose({true, "Computer Keyboard"}, in.controller->currentInput(), 0));
         EXPECT_TRUE(in.controller->isComputerKeyboardInUse());
         QSignalSpy played(&in.keys, &NoteSource::keyPressed);
         emit in.lastPort->noteOn(64, 90);
         ASSERT_EQ(played.size(), 1);
         EXPECT_EQ(played[0][0].value<PlayedNote>().origin, NoteOrigin::ComputerKeyboard);
         in.ports.names.clear(); // never "gone": it is the program's own
         in.controller->checkMidiDevice();
     },
     true,
     "",
     InstrumentInput{true, "Computer Keyboard"}},
    {"a keyboard gone at start-up",
     [](Inputs& in) {
         useKeysA(in);
         in.ports.names = {"Keys B"};
     },
     [](Inputs& in) { EXPECT_FALSE(in.started); }, false, "", std::nullopt},
    {"a microphone gone at start-up",
     [](Inputs& in) { in.settings.audioDeviceName = "Studio Mic"; },
     [](Inputs& in) {
         EXPECT_EQ(in.controller->audioDeviceDescription(), "Built-in (Studio Mic not found)");
     },
     false, "", std::nullopt},
    {"a keyboard gone while listening, and back", useKeysA,
     [](Inputs& in) {
         in.ports.names = {"Keys B"};
         in.controller->checkMidiDevice();
         EXPECT_FALSE(in.pipeline->isMidiActive());
         EXPECT_TRUE(in.meterShown());
         EXPECT_EQ(in.lastStatus(),
                   "MIDI device \"Keys A\" is gone, so listening to audio input until it is back");
         EXPECT_TRUE(in.controller->storesMidi()) << "the keyboard away is still the one chosen";
         // A second check with the list unchanged must neither reconnect nor give up on the
         // keyboard, or the check after its return would have nothing to restore.
         in.controller->checkMidiDevice();
         EXPECT_FALSE(in.pipeline->isMidiActive()) << "not back yet";
         in.ports.names = {"Keys A", "Keys B"};
         in.controller->checkMidiDevice();
     },
     true, "Listening to MIDI device \"Keys A\" again", std::nullopt},
    // Settings confirmed while the keyboard was away replaced it with the microphone for good.
    {"a keyboard gone, its choice confirmed, and back", useKeysA,
     [](Inputs& in) {
         in.ports.names = {"Keys B"};
         in.controller->checkMidiDevice();
         const InstrumentInput chosen = in.controller->chosenInput();
         EXPECT_EQ(chosen, (InstrumentInput{true, "Keys A"}));
         // The same input is passed as the new and the former choice, as when a dialog is
         // confirmed untouched. It succeeds though the keyboard is away, and nothing is stored for
         // the instrument.
         EXPECT_TRUE(in.controller->choose(chosen, chosen, 0));
         EXPECT_FALSE(in.pipeline->isMidiActive()) << "still away";
         in.ports.names = {"Keys A", "Keys B"};
         in.controller->checkMidiDevice();
     },
     true, "Listening to MIDI device \"Keys A\" again", std::nullopt},
    // The microphone heard again is the one chosen: its stored name, long enough to live on the
    // heap, was once read through a view of the string being replaced.
    {"a keyboard whose server stops",
     [](Inputs& in) {
         useKeysA(in);
         in.microphone->devices.push_back("USB Microphone Array (front)");
         in.settings.audioDeviceName = "USB Microphone Array (front)";
     },
     [](Inputs& in) {
         // The open port still carries epoch 0 and the list is now at 1, so the port is dead
         // although Keys A is still among the names.
         ++in.ports.serverEpoch;
         in.controller->checkMidiDevice();
     },
     false, "MIDI device \"Keys A\" is gone, so listening to audio input until it is back",
     std::nullopt, "USB Microphone Array (front)"},
    {"a microphone gone while listening, and back",
     [](Inputs& in) { in.settings.audioDeviceName = "USB Mic"; },
     [](Inputs& in) {
         in.microphone->devices = {"Built-in"};
         in.microphone->pending = {true, true};
         // The message arrives from the event loop, so the test waits for it, up to five seconds.
         // No message has been sent before, so the first one ends the wait.
         ASSERT_TRUE(QTest::qWaitFor([&] { return !in.lastStatus().isEmpty(); }, 5000));
         EXPECT_EQ(in.lastStatus(), "The recording device \"USB Mic\" is gone: listening to "
                                    "\"Built-in\" until it is back");
         EXPECT_EQ(in.settings.audioDeviceName, "USB Mic") << "the choice is kept";
         in.microphone->devices = {"Built-in", "USB Mic"};
         in.microphone->pending = {true, false};
         // The message about the lost device is still the last one here, so waiting for any
         // message would end at once; the wait looks for the word that only the return brings.
         ASSERT_TRUE(QTest::qWaitFor([&] { return in.lastStatus().contains("again"); }, 5000));
     },
     false, "Listening to \"USB Mic\" again", std::nullopt, "USB Mic"},
    {"an instrument whose keyboard is gone",
     {},
     [](Inputs& in) {
         instrumentinputs::set(testsupport::store(), 0, {true, "Keys C"});
         in.controller->applyForInstrument(0);
     },
     false,
     "MIDI device \"Keys C\" not found, so listening to audio input",
     InstrumentInput{true, "Keys C"}},
};

} // namespace

TEST(InputController, SwitchesAndFailingDevicesLeaveTheRightInputHeard)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        Inputs in(row.before);
        in.start();
        row.act(in);
        EXPECT_EQ(in.pipeline->isMidiActive(), row.midi);
        // The setting follows what is heard, not what was chosen: it is false while a chosen
        // keyboard is away.
        EXPECT_EQ(in.settings.useMidiInput, row.midi);
        EXPECT_EQ(in.meterShown(), !row.midi);
        EXPECT_EQ(in.lastStatus(), row.status);
        EXPECT_EQ(instrumentinputs::get(testsupport::store(), 0), row.remembered);
        EXPECT_EQ(in.pipeline->audioSource().getDeviceName(), row.heardAudio);
    }
}

TEST(InputController, AnInstrumentKeepsTheInputItWasPlayedWithUnlessItHasItsOwn)
{
    Inputs in;
    in.start();
    ASSERT_TRUE(in.controller->connectMidi("Keys A"));
    in.controller->rememberFor(1);
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 1), (InstrumentInput{true, "Keys A"}));
    instrumentinputs::set(testsupport::store(), 2, {false, "USB Mic"});
    in.controller->rememberFor(2);
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 2), (InstrumentInput{false, "USB Mic"}));

    in.controller->applyForInstrument(2);
    EXPECT_EQ(in.controller->currentInput(), (InstrumentInput{false, "USB Mic"}));
    EXPECT_TRUE(in.pipeline->isCalibrating()) << "a new device's noise floor is measured";
    in.controller->applyForInstrument(1);
    EXPECT_EQ(in.controller->currentInput(), (InstrumentInput{true, "Keys A"}));

    // The MIDI player borrows the port and gives it back.
    in.controller->lendPort();
    // Keys A disappears while its port is lent out, so taking the port back cannot reopen it and
    // has to fall back to audio.
    in.ports.names = {"Keys B"};
    in.controller->takePortBack();
    EXPECT_FALSE(in.pipeline->isMidiActive());
    EXPECT_EQ(in.lastStatus(), "MIDI device \"Keys A\" not found, so listening to audio input");
}

// The lists the dialogs show, and the keyboard Getting Started offers, come from the controller.
TEST(InputController, ListsTheInputsAndOffersTheKeyboardInUseElseTheFirstPluggedIn)
{
    // The computer's keyboard is put first on purpose: offering simply the first name in the list
    // would then give the wrong answer.
    Inputs in([](Inputs& i) { i.ports.names = {"Computer Keyboard", "Keys A", "Keys B"}; });
    in.start();
    const DeviceLists lists = in.controller->deviceLists();
    EXPECT_EQ(lists.audio, (QStringList{"Built-in", "USB Mic"}));
    EXPECT_EQ(lists.midi, (QStringList{"Computer Keyboard", "Keys A", "Keys B"}));
    EXPECT_EQ(in.controller->keyboardToOffer(), "Keys A") << "never the computer's keyboard";
    ASSERT_TRUE(in.controller->connectMidi("Keys B"));
    EXPECT_EQ(in.controller->keyboardToOffer(), "Keys B") << "the one in use";
    in.ports.names = {"Computer Keyboard"};
    in.controller->connectAudio({});
    EXPECT_EQ(in.controller->keyboardToOffer(), "") << "none plugged in";
}
