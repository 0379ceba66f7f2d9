#include "listening/notetracker.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest power of two from `smallest` to `largest` that holds `periods` of the note.
int windowHolding(double periods, int lowestMidi, int smallest, int largest)
{
    const double needed = periods * kListeningSampleRate / music::midiToFrequency(lowestMidi);
    int size = smallest;
    while (size < needed && size < largest)
        size *= 2;
    return size;
}

// Whether the partials of `hz` lie too close together in a window of `size` samples to tell
// a missing one: at most a bin either side of a partial's main lobe is left for the noise.
bool partialsBarelyParted(double hz, int size)
{
    return hz < NoteTracker::kFewestBinsApart * kListeningSampleRate / size;
}

// Whether a window moved the period it found (`found`, its key maximum) up to `hz`, an octave
// or more, for the partials it found missing between.
bool movedUpFrom(std::optional<double> hz, double found)
{
    return hz && found > 0 && *hz > 1.5 * found;
}

} // namespace

int NoteTracker::longWindowFor(int lowestMidi)
{
    return windowHolding(3.0, lowestMidi, 2048, 8192);
}

int NoteTracker::fluxWindowFor(int lowestMidi)
{
    // Two periods of the lowest note, so its partials stand apart in the spectrum.
    return windowHolding(2.0, lowestMidi, kShortWindow, 4096);
}

NoteTracker::NoteTracker(int lowestMidi)
    : longSize(longWindowFor(lowestMidi)), shortAnalyzer(kShortWindow), longAnalyzer(longSize),
      // The short window's period search reaches half its length; a note is its own there when
      // its period fits twice, so the octave below it could have been tested too.
      shortLowestHz(4.0 * kListeningSampleRate / kShortWindow),
      flux(fluxWindowFor(lowestMidi), kHop), breaks(music::midiToFrequency(lowestMidi)),
      ring(static_cast<std::size_t>(longSize), 0.0f),
      window(static_cast<std::size_t>(longSize), 0.0f)
{
    shortAnalyzer.setFrameStep(kHop);
    longAnalyzer.setFrameStep(kHop);
    setLowestNote(lowestMidi);
}

void NoteTracker::setLowestNote(int midi)
{
    shortAnalyzer.setLowestNote(midi);
    longAnalyzer.setLowestNote(midi);
    breaks.setLowestHz(music::midiToFrequency(midi));
    levelWindow =
        std::clamp(static_cast<int>(2.0 * kListeningSampleRate / music::midiToFrequency(midi)),
                   kShortWindow, longSize);
}

void NoteTracker::setHighestNote(int midi)
{
    shortAnalyzer.setHighestNote(midi);
    longAnalyzer.setHighestNote(midi);
}

void NoteTracker::beginCalibration()
{
    calibrating = true;
    shortAnalyzer.beginCalibration();
    longAnalyzer.beginCalibration();
}

void NoteTracker::endCalibration()
{
    calibrating = false;
    shortAnalyzer.endCalibration();
    longAnalyzer.endCalibration();
    // The floor is the calibration's: overlapping hops would move it many times too fast.
    shortAnalyzer.setFloorFrozen(true);
    longAnalyzer.setFloorFrozen(true);
}

void NoteTracker::releaseRinging()
{
    shortAnalyzer.releaseRinging();
    longAnalyzer.releaseRinging();
    ringingHeld = false;
}

void NoteTracker::reset()
{
    releaseRinging();
    passing = false;
    resumedAt.reset();
    std::fill(ring.begin(), ring.end(), 0.0f);
    flux.reset();
    breaks.clear();
    sinceHop = 0;
    levelsKnown = 0;
    fluxesKnown = 0;
    attackHoldOff = 0;
    struck = false;
    current.reset();
    before.reset();
    candidate.reset();
    candidateHops = 0;
    silentHops = 0;
}

void NoteTracker::pass(std::span<const float> samples)
{
    if (!passing) {
        passing = true;
        passStart = samplesConsumed;
        passRise.reset();
        passLevelsKnown = 0;
        passEnergy = 0;
        passFill = 0;
    }
    for (const float x : samples) {
        passEnergy += double(x) * double(x);
        ++samplesConsumed;
        if (++passFill < kHop)
            continue;
        const double level = 10.0 * std::log10(std::max(1e-18, passEnergy / kHop));
        passEnergy = 0;
        passFill = 0;
        // The attack's rise of level, without its test of new partials: the program's own sound
        // is mixed in, so this is where the player's note most likely began, not proof of it.
        if (passLevelsKnown == kAttackHistory &&
            level - *std::min_element(passLevels.begin(), passLevels.end()) >= kAttackRiseDb &&
            level > longAnalyzer.floorDb() + FftAnalyzer::kGateDb)
            passRise = samplesConsumed - kHop;
        std::rotate(passLevels.begin(), passLevels.begin() + 1, passLevels.end());
        passLevels.back() = level;
        passLevelsKnown = std::min(passLevelsKnown + 1, kAttackHistory);
    }
}

void NoteTracker::resumeAfterPass()
{
    const std::int64_t onset = passRise.value_or(passStart);
    const auto kept = current;
    reset();
    current = kept;
    resumedAt = samplesConsumed;
    unheardOnset = onset;
}

void NoteTracker::feed(std::span<const float> samples, std::vector<Event>& events)
{
    if (passing && !samples.empty())
        resumeAfterPass();
    for (const float x : samples) {
        breaks.feed(x);
        ring[writeAt] = x;
        writeAt = (writeAt + 1) % ring.size();
        ++samplesConsumed;
        if (++sinceHop < kHop)
            continue;
        sinceHop = 0;
        const auto reading = analyseHop();
        ++hopsSinceAttack;
        ++hopsSinceEvent;
        // An attack that rises on just after a note was decided is that note's own.
        if (attackNow() && !calibrating && hopsSinceEvent > kSettlingHops) {
            hopsSinceAttack = 0;
            attackSample = attackStart();
            disagreedSinceAttack = false;
            // What came before the attack no longer counts towards the next note, and what
            // rang then is background for it.
            struck = true;
            candidate.reset();
            candidateHops = 0;
            shortAnalyzer.holdRinging();
            longAnalyzer.holdRinging();
            ringingHeld = true;
        }
        // Once the long window holds only what followed the attack, or the note it brought is
        // named, what rang before it is heard as itself again.
        if (ringingHeld && (!struck || hopsSinceAttack * kHop >= longSize))
            releaseRinging();
        // Once an attack has settled, the windows hold the new sound: a louder one before it
        // no longer gates it as its tail (a soft note after a loud one).
        if (struck && hopsSinceAttack == kSettlingHops) {
            shortAnalyzer.restartEnvelope();
            longAnalyzer.restartEnvelope();
        }
        if (!calibrating)
            decide(reading, events);
    }
}

std::optional<NoteTracker::Reading> NoteTracker::analyseHop()
{
    const auto split = ring.begin() + static_cast<std::ptrdiff_t>(writeAt);
    std::copy(split, ring.end(), window.begin());
    std::copy(ring.begin(), split, window.end() - (split - ring.begin()));
    const std::span<const float> all(window);
    auto shortHz = shortAnalyzer.detectFundamental(all.last(kShortWindow));
    auto longHz = longAnalyzer.detectFundamental(all);
    if (calibrating)
        return std::nullopt;
    // A window moves the period it found up an octave or a twelfth for the partials it finds
    // missing between. At the resolution of these windows that is the weakest of its rules,
    // and none where the partials barely part: a violin's low notes, whose partials lie five
    // bins apart in the short window, read an octave up there with their vibrato.
    const double shortFound = shortAnalyzer.diagnostics().keyMaximumFrequency;
    if (movedUpFrom(shortHz, shortFound) && partialsBarelyParted(shortFound, kShortWindow))
        shortHz = shortFound;
    // The two windows an octave or a twelfth apart: one of them hears a partial, or a
    // resonance, for the note (an attack, a body or a string ringing along, a note only partly
    // in the long window). Once that happened after an attack, nothing is decided until the
    // attack has settled (a sampled guitar's G4 reads G3 in both windows for a while); then the
    // long window holds unless the short one hears clearly: the higher note at least as clearly
    // as the long window hears its own, the lower one far more clearly (a short window often
    // hears an octave low with fair clarity).
    const double apart =
        shortHz && longHz
            ? 100.0 * std::abs(music::frequencyToMidi(*shortHz) - music::frequencyToMidi(*longHz))
            : 0;
    // Only where the short window holds two periods of the lower of them.
    const bool harmonicApart =
        (std::abs(apart - 1200.0) < 50.0 || std::abs(apart - 1902.0) < 50.0) &&
        std::min(*shortHz, *longHz) >= 2.0 * kListeningSampleRate / kShortWindow;
    disagreedSinceAttack = disagreedSinceAttack || harmonicApart;
    // The long window moved its period up: a fundamental 20 dB under the next partial, a string
    // plucked at a third of its length, an FM bass whose attack sounds its third partial first
    // all read so.
    const double found = longAnalyzer.diagnostics().keyMaximumFrequency;
    // A twelfth up is never taken here: an FM bass, whose partials off the multiples of three
    // are weak all along, reads so for as long as it sounds. Nor is an octave up where the
    // partials barely part (a low piano string's odd partials read as missing), unless the
    // short window clearly hears the note it moved to.
    const double shortConfidence = shortAnalyzer.diagnostics().confidence;
    const double longConfidence = longAnalyzer.diagnostics().confidence;
    const bool shortHearsMove =
        shortHz && longHz && shortConfidence >= kShortConfidence && apart < 50.0;
    if (movedUpFrom(longHz, found) &&
        (*longHz > 2.5 * found || (!shortHearsMove && partialsBarelyParted(found, longSize))))
        longHz = found;
    const bool movedUp = movedUpFrom(longHz, found);
    const auto names = [](double hz, double midi) {
        return std::abs(music::frequencyToMidi(hz) - midi) < 0.5;
    };
    // Nothing is decided on it while an attack settles.
    const bool unsettled = (disagreedSinceAttack || movedUp) && hopsSinceAttack <= kSettlingHops;
    const auto shortReading = [&] {
        return Reading{music::frequencyToNote(*shortHz, 0), shortConfidence, unsettled};
    };
    const auto longReading = [&](double hz) {
        return Reading{music::frequencyToNote(hz, 0), longConfidence, unsettled};
    };
    // The period found is the note sounding: the note goes on.
    if (movedUp && current && !struck && names(found, current->midi))
        return longReading(found);
    // Just after an attack the long window holds more of the note before than of the new one:
    // where it names the note sounding before while the short window clearly hears another
    // (the next note under the short window's own range, or an octave over the note before),
    // it decides nothing yet.
    if (longHz && shortHz && struck && hopsSinceAttack * kHop < longSize / 2 && current &&
        names(*longHz, current->midi) && !names(*shortHz, current->midi) &&
        shortConfidence >= kShortConfidence) {
        auto before = longReading(*longHz);
        before.unsure = true;
        return before;
    }
    if (harmonicApart) {
        // The short window clearly hears the note sounding, the long one only faintly its
        // octave: the note goes on (a low string in noise).
        if (current && !struck && names(*shortHz, current->midi) &&
            shortConfidence >= kShortConfidence && longConfidence < kClearConfidence)
            return shortReading();
        // The short window hears the very period the long one found, clearly: it holds.
        if (movedUp && names(found, music::frequencyToMidi(*shortHz)) &&
            shortConfidence >= kShortConfidence)
            return shortReading();
        // The short window a twelfth over the long one, whose own partials between sound: the
        // short window hears the third partial alone (an FM bass's attack sounds it first).
        if (*shortHz > 2.5 * *longHz && longAnalyzer.ownPartialsSound(*longHz, 3))
            return longReading(*longHz);
        const bool shortClearer =
            *shortHz > *longHz ? shortConfidence >= std::max(longConfidence, kShortConfidence)
                               : shortConfidence >= std::max(kLowerShortRatio * longConfidence,
                                                             kLowerShortConfidence);
        return shortClearer ? shortReading() : longReading(*longHz);
    }
    // The short window names a new note first, once the long one hears a note too.
    if (shortHz && longHz && *shortHz >= shortLowestHz && shortConfidence >= kShortConfidence)
        return shortReading();
    if (longHz)
        return longReading(*longHz);
    return std::nullopt;
}

bool NoteTracker::attackNow()
{
    const std::span<const float> newest = std::span<const float>(window).last(levelWindow);
    const double level = 20.0 * std::log10(std::max(1e-9f, FftAnalyzer::rms(newest)));
    const double lowestBefore = *std::min_element(levels.begin(), levels.end());
    const double brightening = fluxRise();
    const bool levelRise = level - lowestBefore >= kAttackRiseDb &&
                           // A swell that has been rising for a while (a sung or bowed note
                           // growing) is no new attack: an attack rises out of steady or fading
                           // sound.
                           levels[1] - levels[0] <= kSwellDb;
    // Asked every hop, so a break is heard once, whatever else makes the attack.
    const bool broke = breaks.heard();
    // An attack sounds new partials: with a rise of level a few (a dip in a held note brings
    // none back brighter), or on its own many at once (a note struck again while it still
    // sounds, however softly, so its level does not fall, as a note released does while an FM
    // sound's partials change); or the sound breaks off and comes back (sung or bowed again).
    const bool attack = levelsKnown == kAttackHistory && attackHoldOff == 0 &&
                        level > longAnalyzer.floorDb() + FftAnalyzer::kGateDb &&
                        ((levelRise && brightening >= kFluxWithLevelDb) ||
                         (brightening >= kFluxAloneDb && level >= lowestBefore) || broke);
    if (attackHoldOff > 0)
        --attackHoldOff;
    if (attack)
        attackHoldOff = kAttackHoldOff;
    std::rotate(levels.begin(), levels.begin() + 1, levels.end());
    levels.back() = level;
    levelsKnown = std::min(levelsKnown + 1, kAttackHistory);
    return attack;
}

std::int64_t NoteTracker::attackStart() const
{
    const int span = std::min(levelWindow + kHop, longSize);
    const std::span<const float> recent = std::span<const float>(window).last(span);
    const int blocks = span / kOnsetBlock;
    // The rise of each block's level over the lowest of the blocks just before it.
    std::array<double, kAttackHistory> before{};
    int known = 0;
    double steepest = -1e9;
    int at = blocks - kHop / kOnsetBlock; // the newest hop, where the rise was seen
    for (int b = 0; b < blocks; ++b) {
        const double level =
            20.0 * std::log10(std::max(1e-9f, FftAnalyzer::rms(recent.subspan(
                                                  static_cast<std::size_t>(b * kOnsetBlock),
                                                  static_cast<std::size_t>(kOnsetBlock)))));
        if (known == kAttackHistory) {
            const double rise = level - *std::min_element(before.begin(), before.end());
            if (rise > steepest) {
                steepest = rise;
                at = b;
            }
        }
        std::rotate(before.begin(), before.begin() + 1, before.end());
        before.back() = level;
        known = std::min(known + 1, kAttackHistory);
    }
    return samplesConsumed - span + std::int64_t(at) * kOnsetBlock;
}

double NoteTracker::fluxRise()
{
    const double now = flux.measure(
        std::span<const float>(window).last(static_cast<std::size_t>(flux.windowSize())),
        longAnalyzer.floorDb());
    double before = 0;
    for (int i = kFluxHistory - fluxesKnown; i < kFluxHistory; ++i)
        before += fluxes[static_cast<std::size_t>(i)];
    const double rise = fluxesKnown >= kAttackHistory ? now - before / fluxesKnown : 0.0;
    std::rotate(fluxes.begin(), fluxes.begin() + 1, fluxes.end());
    fluxes.back() = now;
    fluxesKnown = std::min(fluxesKnown + 1, kFluxHistory);
    return rise;
}

namespace {

// Whether both notes are partials 2, 3, 4, 5, 6 or 8 of `low`: an octave, a twelfth, two
// octaves, a seventeenth, a nineteenth or three octaves over it.
bool sharedPeriod(int low, int a, int b)
{
    auto partial = [low](int midi) {
        const int d = midi - low;
        return d == 12 || d == 19 || d == 24 || d == 28 || d == 31 || d == 36;
    };
    return a != b && partial(a) && partial(b);
}

} // namespace

void NoteTracker::decide(const std::optional<Reading>& reading, std::vector<Event>& events)
{
    if (!reading) {
        candidate.reset();
        candidateHops = 0;
        if (++silentHops >= kSilentHops)
            current.reset(), before.reset();
        return;
    }
    silentHops = 0;
    if (reading->unsure)
        return;
    // A note heard barely periodic as an attack settles is often a partial that sounds first
    // (an FM bass's third): it counts for nothing yet.
    if (reading->confidence < kFaintConfidence && hopsSinceAttack <= kSettlingHops)
        return;
    int midi = static_cast<int>(reading->note.midi);
    if (current && !struck) {
        // Vibrato and a note played a little off stay the note sounding.
        if (std::abs(music::heardAs(current->midi, reading->note.frequency, 0).cents) <
            kChangeCents)
            midi = static_cast<int>(current->midi);
    }
    if (candidate == midi) {
        ++candidateHops;
    } else {
        candidate = midi;
        candidateHops = 1;
        candidateSince = samplesConsumed - kHop;
    }
    // A reading far from the middle of its semitone is often a note still gliding in (a singer
    // scooping up to it): it is not decided at once, and must hold longer.
    const bool centred = std::abs(reading->note.cents) <= kCentredCents;
    const bool clear = struck && centred && reading->confidence >= kClearConfidence;
    // The note sounding before an attack, named at the attack's own hop: the windows hold more
    // of the note before than of the new one, so it is not decided at once.
    const bool sameAsBefore = struck && hopsSinceAttack == 0 && current && current->midi == midi;
    // An octave from the note sounding, with no attack, is more often the note's own period
    // misread than a slur to its octave: it must hold longer.
    const bool octaveOfCurrent = current && !struck && std::abs(midi - current->midi) == 12;
    const int hopsNeeded =
        (octaveOfCurrent ? kOctaveStableHops : kStableHops) + (centred ? 0 : kOffCentreExtraHops);
    if (candidateHops < hopsNeeded && (!clear || sameAsBefore))
        return;
    // With no attack, a period the note sounding shares with the one before it (both ring
    // under a pedal) is neither of them.
    if (current && before && !struck && sharedPeriod(midi, int(current->midi), *before))
        return;
    const bool isNew = !current || current->midi != midi || struck;
    if (isNew) {
        const music::Note note = music::heardAs(midi, reading->note.frequency, 0);
        const bool unheard = !struck && resumedAt && candidateSince < *resumedAt + longSize;
        events.push_back({samplesConsumed,
                          struck    ? attackSample
                          : unheard ? unheardOnset
                                    : candidateSince,
                          note, unheard});
        hopsSinceEvent = 0;
        if (current)
            before = int(current->midi);
        current = note;
        struck = false;
    }
}
