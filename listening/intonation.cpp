/*
 * Measures tuning in cents: NoteTracker averages the frames of one unbroken note, while
 * QuestionTuning keeps an optional figure per note and condenses them under the same in-tune limit
 * as judge().
 */
#include "listening/intonation.h"

#include <cmath>

namespace intonation {

TuningVerdict judge(double cents)
{
    const double off = std::abs(cents);
    if (off <= kInTuneCents)
        return TuningVerdict::InTune;
    if (off <= kSlightlyOffCents)
        return cents < 0 ? TuningVerdict::SlightlyFlat : TuningVerdict::SlightlySharp;
    return cents < 0 ? TuningVerdict::Flat : TuningVerdict::Sharp;
}

void NoteTracker::addFrame(long note, double frameCents)
{
    // Any change of note restarts the average, so frames 60, 60, 62, 60 end with a count of 1.
    if (midi && *midi == note) {
        ++frames;
        totalCents += frameCents;
        return;
    }
    midi = note;
    frames = 1;
    totalCents = frameCents;
}

void NoteTracker::reset()
{
    midi.reset();
    totalCents = 0.0;
    frames = 0;
}

std::optional<double> NoteTracker::cents(long note) const
{
    if (!midi || *midi != note || frames <= 0)
        return std::nullopt;
    return totalCents / frames;
}

void QuestionTuning::reset(std::size_t noteCount)
{
    notes.assign(noteCount, std::nullopt);
}

void QuestionTuning::setNote(std::size_t index, double cents)
{
    // Indexes skipped by this growth stay empty, and summary() passes over them.
    if (notes.size() < index + 1)
        notes.resize(index + 1);
    notes[index] = cents;
}

std::optional<TuningSummary> QuestionTuning::summary() const
{
    TuningSummary s;
    double total = 0.0;
    for (const auto& note : notes) {
        if (!note)
            continue;
        total += *note;
        ++s.noteCount;
        // Magnitude counts flat and sharp alike, though they cancel in the mean: +30 and -30
        // average 0.
        if (std::abs(*note) > kInTuneCents)
            ++s.outOfTuneCount;
    }
    if (s.noteCount == 0)
        return std::nullopt;
    s.meanCents = total / s.noteCount;
    return s;
}

} // namespace intonation
