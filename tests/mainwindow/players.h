#pragma once

// Ways for a test to answer the window's questions: a guitar played into its microphone (SDL's
// disk driver reading a pipe), or keys pressed on the played-note path as a MIDI keyboard would.

#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "listening/samplerate.h"
#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"

#include "pipemicrophone.h"
#include "rendernotes.h"
#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace testplay {

// How long a real-time test waits for what it needs before giving up. Generous: a busy machine
// loads the sounds, plays the question and feeds a note late, and waiting costs nothing when it
// does not.
inline constexpr int kBusyMachineMs = 30000;

// One analysis frame of the window's listening.
inline constexpr int kFrameMs = ListeningPipeline::kFrameSize * 1000 / kListeningSampleRate;

// Waits for the window to judge a note, and returns how; Ignored when it never did.
inline AnswerResult judgement(QSignalSpy& judged, int timeoutMs)
{
    const bool done = QTest::qWaitFor([&] { return !judged.isEmpty(); }, timeoutMs);
    return done ? judged.first().at(0).value<AnswerResult>() : AnswerResult::Ignored;
}

class Guitar
{
public:
    // Points SDL's recording device at the pipe; before the window is made.
    Guitar()
    {
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
        SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, microphone.path().c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE,
                    dir.filePath("speaker.raw").toUtf8().constData());
    }

    static bool available() { return !testaudio::installedSoundFont().empty(); }

    // Waits until the window would judge a note, plays it, waits until the window has judged
    // it, and damps it: the window then hears silence before the next note.
    static constexpr int kJudgedWithinMs = kBusyMachineMs;

    AnswerResult play(MainWindow& window, int midi, double heldSeconds = 1.0)
    {
        // Played anyway when the wait runs out: the judgement then says what happened.
        (void)QTest::qWaitFor([&] { return window.questionFlow().isAnswerable(); },
                              kJudgedWithinMs);
        QSignalSpy judged(&window, &MainWindow::noteJudged);
        sound(midi, testaudio::kProgramNylonGuitar, heldSeconds);
        const AnswerResult result = judgement(judged, kJudgedWithinMs);
        microphone.damp();
        hearSilence();
        return result;
    }

    // Starts a note of a General MIDI program, without waiting.
    void sound(int midi, int program, double heldSeconds = 1.0)
    {
        microphone.play(testaudio::renderNote(program, midi, heldSeconds, 0.3));
    }

    // Plays recorded audio, without waiting.
    void play(const std::vector<float>& audio) { microphone.play(audio); }

    // Damps what sounds, without waiting.
    void damp() { microphone.damp(); }

    // Some of what it was asked to play has not reached the window yet.
    bool isPlaying() { return microphone.isPlaying(); }

    // Where SDL's disk driver writes what the window plays.
    QString speakerPath() const { return dir.filePath("speaker.raw"); }

    // Plays a note of a General MIDI program until `heard` holds, and damps it then; false
    // when it never held.
    template <typename Heard> bool playUntil(int midi, int program, double heldSeconds, Heard heard)
    {
        sound(midi, program, heldSeconds);
        const bool held = QTest::qWaitFor(heard, kBusyMachineMs);
        microphone.damp();
        hearSilence();
        return held;
    }

    // Waits until the window has heard a whole frame of silence after what was played.
    void hearSilence()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !microphone.isPlaying(); }, 3000));
        // Two frames hold a whole one whatever their alignment; a little more for the poll.
        QTest::qWait(2 * kFrameMs + 60);
    }

private:
    QTemporaryDir dir;
    testaudio::PipeMicrophone microphone{dir.filePath("microphone").toStdString()};
};

// A test whose window hears a guitar, on clean settings; skipped without a SoundFont.
struct ByEarTest : ::testing::Test
{
    std::optional<Guitar> guitar;

    void SetUp() override
    {
        if (!Guitar::available())
            GTEST_SKIP() << "no SoundFont installed";
        testsupport::resetStoredSettings();
        guitar.emplace();
    }
};

// The microphone's frames are set aside, as with a MIDI keyboard; call after startListening.
// Reset window.settings().useMidiInput before the window closes: no keyboard is really there.
inline void listenToKeys(MainWindow& window)
{
    window.settings().useMidiInput = true;
    window.listening().setMidiActive(true);
}

// Presses a key, waits until the window has judged it, and lets it go.
inline AnswerResult press(MainWindow& window, int midi)
{
    QSignalSpy judged(&window, &MainWindow::noteJudged);
    window.keys().press(midi, NoteOrigin::Midi);
    const AnswerResult result = judgement(judged, 2000);
    window.keys().release(midi);
    return result;
}

// The MIDI number the window's game expects next, once it expects one. The ceiling allows for a
// busy machine: the next question comes once the program's own sounds have played.
inline int expected(MainWindow& window, int timeoutMs = 15000)
{
    if (!QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                         timeoutMs))
        return -1;
    return static_cast<int>(window.currentGame()->expectedNote()->midi);
}

} // namespace testplay
