// How soon the window judges what it hears: notes played into its microphone through SDL's disk
// driver, measured on the listening pipeline's own count of the samples it has read.

#include "listening/listeningpipeline.h"
#include "mainwindow/mainwindow.h"
#include "sound/noteplayer.h"
#include "sound/soundoutput.h"
#include "storage/melodies.h"

#include "players.h"
#include "testaudio.h"
#include "testsettings.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using LatencyByEar = testplay::ByEarTest;
using R = AnswerResult;

constexpr std::int64_t kRate = kListeningSampleRate;

// Consecutive notes of one length, each cut by a short fade where the next begins: a line
// played legato on the nylon guitar.
std::vector<float> legatoLine(const std::vector<int>& notes, double seconds)
{
    std::vector<float> out;
    const auto length = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        auto note = testaudio::renderNote(testaudio::kProgramNylonGuitar, notes[i],
                                          last ? 1.0 : seconds + 0.1, last ? 0.3 : 0.0);
        if (!last) {
            note.resize(length);
            const std::size_t fade = kRate / 200;
            for (std::size_t k = 0; k < fade; ++k)
                note[length - 1 - k] *= float(k) / float(fade);
        }
        out.insert(out.end(), note.begin(), note.end());
    }
    return out;
}

} // namespace

TEST_F(LatencyByEar, EachNoteOfAQuickLegatoLineIsJudgedWithin100MsOfItsOnset)
{
    // Three eighth notes at 120 beats a minute (250 ms each), then a held one.
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Melodies));
    const std::string tune = melodies::addUser(
        testsupport::store(), {"", "", "X:1\nT:Eighths\nL:1/8\nK:C\nc d e g4|]\n", std::nullopt});
    QSettings().setValue("Melodies/Tune", QString::fromStdString(tune));
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    ASSERT_GE(testplay::expected(window), 0);
    std::vector<int> notes;
    for (const auto& note : window.currentGame()->question()->notes)
        notes.push_back(static_cast<int>(note.midi));
    ASSERT_EQ(notes.size(), 4u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.questionFlow().isAnswerable(); },
                                testplay::kBusyMachineMs));

    // Positions in what the pipeline has read: where the line starts, its first loud sample.
    const ListeningPipeline& pipeline = window.listening();
    std::optional<std::int64_t> lineStart;
    bool dimmed = false;
    QObject::connect(&pipeline, &ListeningPipeline::inputSamples,
                     [&](std::span<const float> samples, bool dim) {
                         dimmed = dimmed || dim;
                         const auto first = pipeline.samplesRead() - std::int64_t(samples.size());
                         for (std::size_t i = 0; i < samples.size() && !lineStart; ++i)
                             if (std::abs(samples[i]) > 0.01f)
                                 lineStart = first + std::int64_t(i);
                     });
    // Each verdict, and where the pipeline decided the note it judged: the verdict comes in the
    // same poll, so a busy machine's late poll does not count against the listening.
    std::vector<std::int64_t> decided;
    QObject::connect(&pipeline, &ListeningPipeline::noteDecided,
                     [&](const PlayedNote&, std::int64_t sample) { decided.push_back(sample); });
    std::vector<std::pair<R, std::int64_t>> verdicts;
    QObject::connect(&window, &MainWindow::noteJudged, [&](R result) {
        verdicts.emplace_back(result, decided.empty() ? -1 : decided.back());
    });

    const double eighth = 0.25;
    guitar->play(legatoLine(notes, eighth));
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdicts.size() >= notes.size(); }, 5000))
        << verdicts.size() << " verdicts";
    ASSERT_TRUE(lineStart.has_value());
    EXPECT_FALSE(dimmed) << "the program made no sound meanwhile";
    EXPECT_EQ(decided.size(), notes.size()) << "one note decided for each played";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(verdicts[i].first, i + 1 < notes.size() ? R::Right : R::Completed)
            << "note " << i;
        const auto onset = *lineStart + std::int64_t(double(i) * eighth * kRate);
        const double ms = 1000.0 * double(verdicts[i].second - onset) / kRate;
        std::printf("note %zu judged %.0f ms after its onset\n", i, ms);
        EXPECT_GT(ms, 0.0) << "note " << i;
        EXPECT_LE(ms, 100.0) << "note " << i;
    }
}

TEST_F(LatencyByEar, ListeningResumesWithin100MsOfEachSoundFallingUnderAudibility)
{
    // The program's three kinds of sound: the figure after a wrong note, the note ear training
    // asks for, and the phrase an echo question plays.
    struct Case
    {
        const char* name;
        GameMode mode;
        bool afterWrongNote;
    };
    for (const Case& c : {Case{"wrong-answer figure", GameMode::RandomNotes, true},
                          Case{"ear training's note", GameMode::EarTraining, false},
                          Case{"echo phrase", GameMode::Echo, false}}) {
        SCOPED_TRACE(c.name);
        testsupport::resetStoredSettings();
        QSettings().setValue("GameMode", static_cast<int>(c.mode));
        QFile::remove(guitar->speakerPath());
        MainWindow window;
        window.settingsRestore();
        window.show();

        // At each poll: whether the input was set aside, and how far the output had got (SDL's
        // disk driver writes what it plays as it plays it, in stereo frames).
        QFile speaker(guitar->speakerPath());
        std::vector<std::pair<bool, qint64>> polls;
        QObject::connect(&window.listening(), &ListeningPipeline::inputSamples,
                         [&](std::span<const float>, bool dimmed) {
                             polls.emplace_back(dimmed, speaker.size() / 8);
                         });
        window.startListening();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.soundOutput().isReady(); },
                                    testplay::kBusyMachineMs));
        int asked = testplay::expected(window);
        ASSERT_GE(asked, 0);
        if (c.afterWrongNote) {
            ASSERT_EQ(guitar->play(window, asked >= 70 ? asked - 2 : asked + 2), R::Wrong);
            asked = testplay::expected(window);
        }
        // Answerable again once the sound is over: the note the player gives then is judged.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.questionFlow().isAnswerable(); },
                                    testplay::kBusyMachineMs));
        const R result = guitar->play(window, asked, 0.6);
        EXPECT_TRUE(result == R::Right || result == R::Completed) << "the note after the sound";

        // The first poll that listened again after the input was set aside for the sound, and
        // the sound's last sample at audibility or above before it. That poll analyses all the
        // input since the poll before it, the last to set input aside: input from there on is
        // judged, however late a busy machine made the poll.
        const auto dim = std::find_if(polls.begin(), polls.end(), [](auto& p) { return p.first; });
        ASSERT_NE(dim, polls.end()) << "the input was set aside while the program sounded";
        const auto resumed = std::find_if(dim, polls.end(), [](auto& p) { return !p.first; });
        ASSERT_NE(resumed, polls.end());
        // Either channel: the synthesizer's chorus and reverb leave one louder than the other.
        const auto played = testaudio::readPlaybackLoudest(guitar->speakerPath().toStdString());
        qint64 lastAudible = -1;
        for (qint64 i = 0; i < std::min<qint64>(resumed->second, qint64(played.size())); ++i)
            if (played[std::size_t(i)] >= NotePlayer::kAudibleLevel)
                lastAudible = i;
        ASSERT_GE(lastAudible, dim->second) << "the sound was played while the input was aside";
        const auto listenedFrom = std::prev(resumed)->second;
        const double ms =
            1000.0 * double(listenedFrom - lastAudible) / NotePlayer::kDefaultSampleRate;
        std::printf("%s: listening again %.0f ms after the output fell under audibility\n", c.name,
                    ms);
        EXPECT_LE(ms, 100.0);
    }
}
