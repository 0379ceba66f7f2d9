#include "listening/notetracker.h"
#include "music/note.h"

#include "rendernotes.h"
#include "syntheticinstruments.h"
#include "testaudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace {

constexpr int kRate = testaudio::kRate;
constexpr std::size_t kPoll = kRate / 100;

struct Played
{
    int midi;
    double seconds;
};

// Notes one after the other, each cut by a short fade at the next: a legato line, or the same
// note struck again.
std::vector<float> line(synthetic::Instrument instrument, const std::vector<Played>& notes,
                        std::vector<std::size_t>& onsets)
{
    std::vector<float> out(kRate / 4, 0.0f);
    for (const auto& n : notes) {
        synthetic::NoteShape shape;
        shape.heldSeconds = n.seconds + 0.3;
        auto sound = synthetic::render(instrument, n.midi, shape);
        sound.resize(static_cast<std::size_t>(n.seconds * kRate));
        const std::size_t fade = kRate / 100;
        for (std::size_t i = 0; i < fade; ++i)
            sound[sound.size() - 1 - i] *= float(i) / float(fade);
        onsets.push_back(out.size());
        out.insert(out.end(), sound.begin(), sound.end());
    }
    out.resize(out.size() + kRate / 4, 0.0f);
    return testaudio::add(std::move(out), testaudio::noise(0.0003f, out.size(), 5));
}

// A rendered note after a tenth of a second (and `offset` samples) of the room's faint noise.
std::vector<float> afterSilence(const std::vector<float>& note, std::uint32_t seed,
                                std::size_t offset = 0)
{
    std::vector<float> audio(kRate / 10 + offset, 0.0f);
    audio.insert(audio.end(), note.begin(), note.end());
    return testaudio::add(std::move(audio), testaudio::noise(0.0003f, audio.size(), seed));
}

// White noise 20 dB under the loudest of `audio`, not calibrated for.
std::vector<float> underNoise(std::vector<float> audio, std::uint32_t seed)
{
    const float level = testaudio::loudestFrameRms(audio) / 10.0f;
    const std::size_t size = audio.size();
    return testaudio::add(std::move(audio), testaudio::noise(level * std::sqrt(3.0f), size, seed));
}

std::vector<NoteTracker::Event> track(const std::vector<float>& audio, int lowest, int highest = 84)
{
    NoteTracker tracker(lowest);
    tracker.setHighestNote(highest);
    std::vector<NoteTracker::Event> events;
    tracker.beginCalibration();
    tracker.feed(testaudio::noise(0.0003f, kRate, 9), events);
    tracker.endCalibration();
    const std::int64_t start = tracker.consumed();
    for (std::size_t at = 0; at < audio.size(); at += kPoll)
        tracker.feed({audio.data() + at, std::min(kPoll, audio.size() - at)}, events);
    for (auto& event : events)
        event.sample -= start;
    return events;
}

} // namespace

TEST(NoteTracker, NamesEachNoteOfALineOnceAndSoonAfterItStarts)
{
    struct Case
    {
        const char* name;
        synthetic::Instrument instrument;
        int lowest;
        std::vector<Played> notes;
        bool inNoise = false; // white noise 20 dB under the line, not calibrated for
    };
    const Case cases[] = {
        // Sung legato with vibrato: a new note at each change of name, none from the vibrato.
        {"voice, legato", synthetic::Instrument::Voice, 60, {{60, 0.4}, {62, 0.4}, {64, 0.8}}},
        // The same key struck again is a note again.
        {"piano, repeated", synthetic::Instrument::Piano, 36, {{67, 0.4}, {67, 0.4}, {72, 0.5}}},
        // A low key struck again, softly, while it still sounds: its level barely rises, but
        // its partials come back brighter.
        {"piano, low key repeated", synthetic::Instrument::Piano, 35, {{36, 0.7}, {36, 0.5}}},
        // A note sung again after a breath, in noise that fills the breath: the new one swells,
        // but the sound broke off between them.
        {"voice, sung again in noise",
         synthetic::Instrument::Voice,
         59,
         {{69, 0.5}, {69, 0.5}, {69, 0.5}},
         true},
        // A bowed note held with wide vibrato stays one note.
        {"violin, held", synthetic::Instrument::Violin, 55, {{69, 1.5}}},
        // Low notes whose partials barely part in the short window: not an octave up there.
        {"violin, lowest notes",
         synthetic::Instrument::Violin,
         54,
         {{57, 0.4}, {58, 0.4}, {59, 0.4}, {57, 0.4}}},
        {"guitar, low", synthetic::Instrument::Guitar, 39, {{43, 0.5}, {44, 0.5}, {44, 0.5}}},
        // A high note after a louder one: not the louder one's tail.
        {"guitar, softer high note",
         synthetic::Instrument::Guitar,
         39,
         {{70, 0.3}, {77, 0.2}, {74, 0.2}}},
        // The next note under the short window's own range: the long window, holding mostly
        // the note before for a while, must not name that one again.
        {"piano, low leaps",
         synthetic::Instrument::Piano,
         35,
         {{41, 0.3}, {53, 0.3}, {39, 0.3}, {51, 0.4}}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> onsets;
        auto audio = line(c.instrument, c.notes, onsets);
        if (c.inNoise)
            audio = underNoise(std::move(audio), 11);
        const auto events = track(audio, c.lowest);
        ASSERT_EQ(events.size(), c.notes.size()) << c.name;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].note.midi, c.notes[i].midi) << c.name << ", note " << i;
            const double latencyMs =
                1000.0 * double(events[i].sample - std::int64_t(onsets[i])) / kRate;
            EXPECT_GE(latencyMs, 0.0) << c.name << ", note " << i;
            EXPECT_LE(latencyMs, 100.0) << c.name << ", note " << i;
        }
    }
}

TEST(NoteTracker, NoiseAndHumAloneAreNoNote)
{
    for (const auto& background :
         {testaudio::noise(0.02f, 3 * kRate, 3),
          testaudio::tone(50.0, 0.02f, 3 * kRate, {1.0f, 0.5f, 0.3f, 0.2f})}) {
        NoteTracker tracker(28);
        std::vector<NoteTracker::Event> events;
        tracker.beginCalibration();
        tracker.feed({background.data(), std::size_t(kRate)}, events);
        tracker.endCalibration();
        tracker.feed({background.data() + kRate, background.size() - kRate}, events);
        EXPECT_TRUE(events.empty());
    }
}

TEST(NoteTracker, NamesALowNoteWithAWeakFundamentalByItsPeriod)
{
    // A low string whose fundamental is 26 dB under its second partial and whose odd partials
    // sound 8 to 10 dB under their neighbours: the long window barely parts its partials, and
    // must not take the odd ones for missing and name the octave above.
    for (const int midi : {36, 37}) {
        auto audio = std::vector<float>(kRate / 10, 0.0f);
        const auto tone = testaudio::tone(music::midiToFrequency(midi), 0.05f, kRate / 2,
                                          {0.05f, 1.0f, 0.4f, 0.8f, 0.3f, 0.6f, 0.3f, 0.4f});
        audio.insert(audio.end(), tone.begin(), tone.end());
        audio.resize(audio.size() + kRate / 10, 0.0f);
        audio = testaudio::add(std::move(audio), testaudio::noise(0.0003f, audio.size(), midi));
        const auto events = track(audio, 35);
        ASSERT_EQ(events.size(), 1u) << midi;
        EXPECT_EQ(events.front().note.midi, midi);
    }
}

TEST(NoteTracker, NamesASampledGuitarRightAtItsFirstDecision)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    // A sampled nylon guitar: its low notes' long window hears the octave above at first, its
    // high notes' a twelfth under (the body ringing), and both windows hear some notes of the
    // fourth octave an octave low for a few hops after the attack.
    for (const int midi : {45, 46, 47, 52, 57, 63, 64, 65, 67, 69, 76, 79}) {
        const auto note = testaudio::renderNote(testaudio::kProgramNylonGuitar, midi, 0.6, 0.1);
        // The attack at several places within a hop.
        for (const std::size_t offset : {0u, 146u, 292u, 438u}) {
            const auto events = track(afterSilence(note, midi + offset, offset), 39);
            ASSERT_FALSE(events.empty()) << midi << " at offset " << offset;
            EXPECT_EQ(events.front().note.midi, midi) << "offset " << offset;
        }
    }
}

TEST(NoteTracker, NamesASampledBassVoiceRightAtItsFirstDecision)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    // Sung "oo" high in a bass voice: the short window hears the octave under some notes very
    // clearly (its partials barely part there), while the long window hears the note well.
    for (const int midi : {53, 55, 59}) {
        const auto note = testaudio::renderNote(testaudio::kProgramVoiceOohs, midi, 0.5, 0.1);
        const auto events = track(afterSilence(note, midi), 39);
        ASSERT_FALSE(events.empty()) << midi;
        EXPECT_EQ(events.front().note.midi, midi);
    }
}

TEST(NoteTracker, NamesAnFmBassByItsFundamentalNotTheThirdPartialItsAttackSoundsFirst)
{
    const auto opl3 = testaudio::opl3SoundFont();
    if (opl3.empty())
        GTEST_SKIP() << "Debian's opl3-soundfont is not installed";
    testaudio::NoteRenderer renderer(opl3);
    for (const int midi : {28, 30, 33, 34, 37, 38, 42, 48, 53}) {
        const auto note = renderer.render(testaudio::kProgramFingerBass, midi, 0.5, 0.1);
        const auto events = track(afterSilence(note, midi), 27);
        ASSERT_FALSE(events.empty()) << midi;
        EXPECT_EQ(events.front().note.midi, midi);
        EXPECT_EQ(events.size(), 1u) << midi;
    }
}

TEST(NoteTracker, KeepsTheOctaveOfALowStringHeldInNoise)
{
    // A G#2 held for a second in white noise 20 dB under it: as it fades, the long window comes
    // to hear its octave, faintly, while the short one still hears the note clearly.
    for (const std::uint32_t seed : {7u, 12u, 18u}) {
        std::vector<std::size_t> onsets;
        const auto events =
            track(underNoise(line(synthetic::Instrument::Guitar, {{44, 1.0}}, onsets), seed), 39);
        ASSERT_EQ(events.size(), 1u) << "noise " << seed;
        EXPECT_EQ(events.front().note.midi, 44) << "noise " << seed;
    }
}

// Both windows once stopped at 1300 Hz: a piano's C7 was named C6. They reach the instrument's
// top note now.
TEST(NoteTracker, NamesTheTopNotesOfAPianoAndAViolinOnceTheSearchReachesThem)
{
    for (const auto& [instrument, midi, lowest, highest] :
         {std::tuple{synthetic::Instrument::Piano, 96, 35, 108},
          std::tuple{synthetic::Instrument::Piano, 108, 35, 108},
          std::tuple{synthetic::Instrument::Violin, 100, 54, 100}}) {
        synthetic::NoteShape shape;
        shape.heldSeconds = 0.6;
        const auto events =
            track(afterSilence(synthetic::render(instrument, midi, shape), midi), lowest, highest);
        ASSERT_EQ(events.size(), 1u) << midi;
        EXPECT_EQ(events.front().note.midi, midi);
    }
}

// While the program sounds the tracker only passes the audio: a note the player holds on
// through it is the same note afterwards, not one to judge again (a bowed note's vibrato, a
// piano's ringing string); a note begun unheard in the gap is new, and its onset is put at the
// rise it made there; a note struck again after the gap is heard struck.
TEST(NoteTracker, ANoteHeldThroughTheProgramsSoundIsTheSameNoteWhenListeningResumes)
{
    const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * kRate); };
    synthetic::NoteShape held;
    held.heldSeconds = 3.0;
    const auto violin = synthetic::render(synthetic::Instrument::Violin, 69, held);
    // The program's chord, which the microphone hears through the gap.
    synthetic::NoteShape chordShape;
    chordShape.heldSeconds = 0.15;
    const auto chord = synthetic::render(synthetic::Instrument::Piano, 57, chordShape);
    const auto guitar = synthetic::render(synthetic::Instrument::Guitar, 64);

    struct Row
    {
        const char* name;
        std::vector<float> audio;
        std::vector<int> named;           // the notes of the events
        std::vector<bool> unheard;        // begun unheard, per event
        std::optional<std::size_t> onset; // of the last event, where it is known
    };
    const std::size_t gapFrom = at(0.7), gapTo = at(1.3);
    auto throughGap = testaudio::add(violin, [&] {
        std::vector<float> c(gapFrom, 0.0f);
        c.insert(c.end(), chord.begin(), chord.end());
        return c;
    }());
    // Bowed until the gap, then a guitar note begun in it.
    auto changed = violin;
    changed.resize(gapFrom + at(0.1), 0.0f);
    for (std::size_t i = 0; i < at(0.1); ++i)
        changed[gapFrom + i] *= 1.0f - float(i) / float(at(0.1));
    changed.resize(gapFrom + at(0.3), 0.0f);
    changed.insert(changed.end(), guitar.begin(), guitar.end());
    // Held through the gap, then bowed again after it.
    auto again = throughGap;
    again.resize(at(1.8));
    again.resize(at(1.85), 0.0f);
    again.insert(again.end(), violin.begin(), violin.end());
    const Row rows[] = {
        {"held on through the gap", throughGap, {69}, {false}, std::nullopt},
        {"another note begun in the gap", changed, {69, 64}, {false, true}, gapFrom + at(0.3)},
        {"held on, then bowed again", again, {69, 69}, {false, false}, at(1.85)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto audio = afterSilence(row.audio, 3);
        const std::size_t lead = at(0.1);
        NoteTracker tracker(55);
        std::vector<NoteTracker::Event> events;
        tracker.beginCalibration();
        tracker.feed(testaudio::noise(0.0003f, kRate, 9), events);
        tracker.endCalibration();
        const std::int64_t start = tracker.consumed();
        for (std::size_t p = 0; p < audio.size(); p += kPoll) {
            const std::span<const float> poll(audio.data() + p, std::min(kPoll, audio.size() - p));
            if (p >= lead + gapFrom && p < lead + gapTo)
                tracker.pass(poll);
            else
                tracker.feed(poll, events);
        }
        std::vector<int> named;
        std::vector<bool> unheard;
        for (const auto& event : events) {
            named.push_back(int(event.note.midi));
            unheard.push_back(event.begunUnheard);
        }
        EXPECT_EQ(named, row.named);
        EXPECT_EQ(unheard, row.unheard);
        if (row.onset && !events.empty()) {
            const double ms =
                1000.0 *
                double(events.back().onsetSample - start - std::int64_t(lead + *row.onset)) / kRate;
            EXPECT_LE(std::abs(ms), 25.0) << "onset " << ms << " ms from the note's start";
        }
    }
}
// A held note's vibrato moves its high partials by several bins, which read as the new sound of
// a note struck again: a violin held three seconds with 30-cent vibrato was struck anew every
// tenth of a second or so.
TEST(NoteTracker, AHeldNotesVibratoStrikesNoNewNote)
{
    struct Row
    {
        synthetic::Instrument instrument;
        int midi;
        double vibratoCents;
    };
    const Row rows[] = {
        {synthetic::Instrument::Violin, 57, 30.0}, {synthetic::Instrument::Violin, 65, 30.0},
        {synthetic::Instrument::Violin, 76, 50.0}, {synthetic::Instrument::Voice, 48, 50.0},
        {synthetic::Instrument::Voice, 67, 50.0},
    };
    for (const Row& row : rows) {
        synthetic::NoteShape shape;
        shape.heldSeconds = 3.0;
        shape.vibratoCents = row.vibratoCents;
        const auto events =
            track(afterSilence(synthetic::render(row.instrument, row.midi, shape), 3), 39);
        ASSERT_EQ(events.size(), 1u) << synthetic::nameOf(row.instrument) << " " << row.midi;
        EXPECT_EQ(events.front().note.midi, row.midi);
    }
}

// An attack's onset was put at the start of the 10 ms hop that heard it; it is the steepest rise
// of level now, to a 64-sample block.
TEST(NoteTracker, AnAttacksOnsetIsPutWhereTheLevelRisesNotAtTheHop)
{
    const auto note = synthetic::render(synthetic::Instrument::Guitar, 52);
    for (const std::size_t offset : {0u, 150u, 300u, 450u}) {
        const auto events = track(afterSilence(note, 3, offset), 39);
        ASSERT_FALSE(events.empty()) << offset;
        const std::int64_t start = std::int64_t(kRate / 10 + offset);
        // The helper counts decisions from the end of calibration; onsets likewise.
        const double ms = 1000.0 * double(events.front().onsetSample - 48000 - start) / kRate;
        EXPECT_LE(std::abs(ms), 2.0) << "offset " << offset;
    }
}

// A note struck while the one before rings on (a piano's pedal held, a guitar's open string)
// shares a period with it: a fifth up, the twelfth under the new note; a fourth down, two octaves
// under it. The decision the attack brought was that common period before what rang became the
// evidence's background; once the new note was named, the common period came back as a note of
// its own, and the new note after it again.
TEST(NoteTracker, ANoteStruckWhileAnotherRingsIsNamedByThePartialsTheAttackBrought)
{
    struct Case
    {
        synthetic::Instrument instrument;
        int first, second;
    };
    const Case cases[] = {
        {synthetic::Instrument::Piano, 67, 74},  // G3 at the attack, or G3 after D5
        {synthetic::Instrument::Piano, 67, 60},  // C3 at the attack, or C3 after C4
        {synthetic::Instrument::Guitar, 64, 71}, // E3 after B4
    };
    for (const auto& c : cases) {
        const auto first = synthetic::render(c.instrument, c.first);
        const auto second = synthetic::render(c.instrument, c.second);
        const std::size_t at = kRate / 2;
        std::vector<float> audio(first.begin(), first.end());
        audio.resize(std::max(audio.size(), at + second.size()), 0.0f);
        for (std::size_t i = 0; i < second.size(); ++i)
            audio[at + i] += second[i];
        const auto events = track(afterSilence(audio, 7), 35);
        std::string heard;
        for (const auto& e : events)
            heard += " " + music::noteName(e.note.midi, 0);
        ASSERT_EQ(events.size(), 2u) << c.first << " then " << c.second << ":" << heard;
        EXPECT_EQ(events[0].note.midi, c.first) << heard;
        EXPECT_EQ(events[1].note.midi, c.second) << c.first << " then " << c.second << ":" << heard;
    }
}
