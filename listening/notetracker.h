#pragma once

// Names notes the moment they are played, from a stream of samples. Every hop of 512 samples
// (about 10 ms) the newest audio goes to the pitch detector twice: a short window, clear for
// notes whose period fits it twice over, and a window long enough for three periods of the
// lowest note, for the rest. A note is decided once its name holds for three hops in a row
// (five when it is heard far from the middle of its semitone, as a note glided into is), or at
// the first hop after an attack when it is heard very clearly and in tune (not the note
// sounding before, at the attack's own hop). Decided notes are events: a note of another
// name (beyond the midpoint by a margin, so vibrato does not cross it) or the same name struck
// again gives a new one; a note that goes on, wavers or decays gives none, and an octave from
// it with no attack must hold longer, as a period misread for a moment does not. Where the
// long window moves the period it found up an octave or a twelfth for partials it misses, the
// period found holds when the short window hears it clearly or it is the note sounding; a
// twelfth up is not taken, nor an octave up where the window barely parts the partials (in
// either window). Just after an attack, the long window naming the note before while the
// short one clearly hears another decides nothing.
// A note struck while another still rings (a damper, a pedal, a guitar's other string, a
// release) shares a period with it, and the partials between the new note's own are the old
// one's: from an attack until the note it brings is named, or the long window holds only what
// followed it, what sounded in the hop before is the background of both windows' evidence
// (FftAnalyzer::holdRinging), so only the partials the attack raised move a period's octave.
// Once it is named, a period it shares with the note before (both partials of it) is no note
// without an attack: under a pedal both ring on, and their common period with them.
// An attack is the level of the newest audio rising sharply over the hops just before, out of
// steady or fading sound (a swell that has been growing is none), with new partials sounding;
// or many new partials at once, as a note struck again while it still sounds brings; or a break
// in the sound (soundbreak.h), as a note sung or bowed again brings.
// While the input is set aside (the program sounds) the samples only pass: the note sounding is
// kept, so a note that rings on through the gap is the same note when listening resumes, not a
// new one; a note of another name then is one begun unheard, and its onset is put at the last
// sharp rise of level in the gap.
// Pure analysis: no device, no Qt widgets; allocates only in its constructor.

#include "listening/fftanalyzer.h"
#include "listening/soundbreak.h"
#include "listening/spectralflux.h"
#include "music/note.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class NoteTracker
{
public:
    static constexpr int kHop = 512;
    static constexpr int kShortWindow = 1024;
    static constexpr int kStableHops = 3;
    static constexpr int kOctaveStableHops = 10; // an octave leap with no attack
    static constexpr int kSettlingHops = 4;      // after an attack, its partials settle
    static constexpr int kSilentHops = 5;        // without a note: the note has ended
    static constexpr double kClearConfidence = 12.0;
    static constexpr double kFaintConfidence = 5.0; // a note this faint waits the attack out
    static constexpr double kFewestBinsApart = 6.0; // partials, to move a period up an octave
    // dB: the short window, heard over what is left of the note before, must be this clear.
    static constexpr double kShortConfidence = 10.0;
    // Heard an octave or a twelfth under the long window, the short one must be this clear and
    // this many times as clear as the long one (its clarity stops at 60 dB, so the long window
    // must hear its own note under 15 dB).
    static constexpr double kLowerShortConfidence = 30.0;
    static constexpr double kLowerShortRatio = 4.0;
    static constexpr double kChangeCents = 70.0;  // from the note sounding, to name another
    static constexpr double kCentredCents = 30.0; // a reading this near its semitone is centred
    static constexpr int kOffCentreExtraHops = 2; // more hops for a reading that is not
    // An attack: the level of the newest audio (two periods of the lowest note at least)
    // rises this much over the lowest of the hops just before.
    static constexpr double kAttackRiseDb = 6.0;
    static constexpr int kAttackHistory = 3;
    static constexpr int kAttackHoldOff = 8; // hops: one attack rises for a while
    static constexpr double kSwellDb = 1.5;  // a rise per hop before it: a swell, not an attack
    // An attack's onset is put at the steepest rise of level, in blocks this long, over the
    // audio its detection looked at: the hop alone would put it up to a hop (and a level
    // window) late.
    static constexpr int kOnsetBlock = 64;
    // The spectral flux (dB of new sound per bin, spectralflux.h) over the mean of the hops
    // before: an attack with a rise of level brightens this much, one without it this much.
    static constexpr int kFluxHistory = 6;
    static constexpr double kFluxWithLevelDb = 0.3;
    static constexpr double kFluxAloneDb = 1.0;

    struct Event
    {
        std::int64_t sample = 0; // the end of the audio consumed when it was decided
        // Where the note began: its attack, or the first hop that named it when it came
        // without one (legato).
        std::int64_t onsetSample = 0;
        music::Note note;
        // It was sounding when listening resumed after a pass: its onset was not heard, and
        // onsetSample is the last rise of level in the audio passed (else where the pass began).
        bool begunUnheard = false;
    };

    // `lowestMidi`: the lowest note searched for (a semitone under the instrument's lowest).
    explicit NoteTracker(int lowestMidi);

    void beginCalibration();
    void endCalibration();
    bool isCalibrated() const { return longAnalyzer.isCalibrated(); }

    // Consumes samples; appends the notes decided in them to `events`.
    void feed(std::span<const float> samples, std::vector<Event>& events);
    // Samples heard while the input is set aside: counted, never named. The note sounding is
    // kept for the first feed after them, which starts the windows afresh.
    void pass(std::span<const float> samples);
    // Forgets the audio and the note sounding (another device, another input).
    void reset();
    // Another lowest note whose notes fit the same long window: the calibration is kept.
    void setLowestNote(int midi);
    // The highest note searched for (FftAnalyzer::setHighestNote), in both windows.
    void setHighestNote(int midi);

    // The note of the latest event while it still sounds.
    std::optional<music::Note> sounding() const { return current; }
    std::int64_t consumed() const { return samplesConsumed; }
    int longWindow() const { return longSize; }
    // A power of two holding three periods of the lowest note, from 2048 to 8192 samples.
    static int longWindowFor(int lowestMidi);
    // A power of two holding two periods of the lowest note, from 1024 to 4096 samples.
    static int fluxWindowFor(int lowestMidi);

private:
    struct Reading
    {
        music::Note note;
        double confidence = 0;
        bool unsure = false; // neither names a note nor breaks one
    };
    std::optional<Reading> analyseHop();
    bool attackNow();
    std::int64_t attackStart() const;
    // The newest audio's flux over the mean of the hops before; takes it into their history.
    double fluxRise();
    void decide(const std::optional<Reading>& reading, std::vector<Event>& events);
    void resumeAfterPass();
    void releaseRinging();

    int longSize;
    FftAnalyzer shortAnalyzer;
    FftAnalyzer longAnalyzer;
    double shortLowestHz; // the lowest note the short window names alone
    SpectralFlux flux;
    SoundBreak breaks;
    std::array<double, kFluxHistory> fluxes{}; // of the hops before, oldest first
    int fluxesKnown = 0;
    int levelWindow = kShortWindow; // samples the attack's level is measured over
    std::vector<float> ring;        // the last longSize samples, the oldest at `writeAt`
    std::size_t writeAt = 0;
    std::vector<float> window; // the ring in order, for the detector
    int sinceHop = 0;
    std::int64_t samplesConsumed = 0;
    std::array<double, kAttackHistory> levels{}; // dB of the hops before, oldest first
    int levelsKnown = 0;
    int attackHoldOff = 0;
    bool struck = false;      // an attack since the last event
    bool ringingHeld = false; // the windows' evidence takes what rang before it as background
    int hopsSinceAttack = 0;
    std::int64_t attackSample = 0;
    bool disagreedSinceAttack = false; // the windows were an octave or a twelfth apart
    int hopsSinceEvent = 0;
    bool calibrating = false;
    std::optional<music::Note> current;
    std::optional<int> before; // the note of the event before the latest
    std::optional<int> candidate;
    int candidateHops = 0;
    std::int64_t candidateSince = 0; // the start of the hop that first named the candidate
    int silentHops = 0;
    // A pass: where it began, its hops' levels (dB, oldest first) and its last sharp rise.
    bool passing = false;
    std::int64_t passStart = 0;
    std::array<double, kAttackHistory> passLevels{};
    int passLevelsKnown = 0;
    double passEnergy = 0;
    int passFill = 0;
    std::optional<std::int64_t> passRise;
    // Since the last pass: a note first named before the long window held only audio heard
    // since began unheard.
    std::optional<std::int64_t> resumedAt;
    std::int64_t unheardOnset = 0;
};
