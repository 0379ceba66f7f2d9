#pragma once

// How in tune the player was: the cents of each analysed frame averaged over one held note,
// one average per note of the question, and a verdict on the whole. Audio input only; MIDI
// notes are always in tune. Plain values used from the GUI thread.

#include <cstddef>
#include <optional>
#include <vector>

namespace intonation {

inline constexpr double kInTuneCents = 15.0;      // at most this far off is in tune
inline constexpr double kSlightlyOffCents = 30.0; // at most this far off is "a bit" off

enum class TuningVerdict : int
{
    InTune = 0,
    SlightlyFlat = 1,
    Flat = 2,
    SlightlySharp = 3,
    Sharp = 4
};

// Exactly 15 and exactly 30 cents fall into the milder class.
TuningVerdict judge(double cents);

// The running average of one held note's cents.
class NoteTracker
{
public:
    // Adds a frame to the tracked note, or starts tracking `midi` afresh.
    void addFrame(long midi, double cents);
    void reset();
    // The average while `midi` is the tracked note.
    std::optional<double> cents(long midi) const;

private:
    std::optional<long> midi;
    double totalCents = 0.0;
    int frames = 0;
};

struct TuningSummary
{
    double meanCents = 0.0;
    int noteCount = 0;      // measured notes
    int outOfTuneCount = 0; // measured notes more than 15 cents off

    bool operator==(const TuningSummary&) const = default;
};

// One measured average per note of the current question.
class QuestionTuning
{
public:
    void reset(std::size_t noteCount);
    void setNote(std::size_t index, double cents);
    std::optional<TuningSummary> summary() const;
    std::size_t size() const { return notes.size(); }

private:
    std::vector<std::optional<double>> notes;
};

} // namespace intonation
