#pragma once

// One question played in time: a bar of clicks counted in at the tempo chosen, then each note
// answered placed against where the question's rhythm puts it (games/timingjudge.h). The flow
// starts a run when a question with a rhythm can be answered, hands it the onset of each note
// answered right, and reads the summary when the question is complete. Times are milliseconds
// on the flow's clock; the clicks go to the sound output, which counts the beat to the frame.

#include "games/question.h"
#include "games/timingjudge.h"

#include <cstdint>
#include <optional>
#include <vector>

class SoundOutput;

// How the player chose to play in time.
struct TimingChoices
{
    bool inTime = false;
    timing::Tolerance tolerance = timing::Tolerance::Normal;
    int tempoPercent = 100;
    bool metronome = false;    // the clicks go on while the player plays
    double inputDelayMs = 0.0; // taken off each onset heard: the input's measured delay

    bool operator==(const TimingChoices&) const = default;
};

class TimingRun
{
public:
    TimingRun(const QuestionRhythm& rhythm, const TimingChoices& choices);

    // Counts in from `nowMs`: the clicks start at once, and the bar after them is the tune's
    // first full bar (an anacrusis comes in the count-in's last beats, a first bar's rest
    // after its downbeat).
    void start(SoundOutput& sound, std::int64_t nowMs);
    // The clicks stop with the count-in unless the metronome plays on; a run's tick.
    void tick(SoundOutput& sound, std::int64_t nowMs);
    void stop(SoundOutput& sound);

    // Where the note at `index` belongs on the flow's clock.
    double writtenAtMs(std::size_t index) const;
    // Places the note at `index` begun at `onsetMs` (the flow's clock, before the delay is taken
    // off); a note placed again keeps its first placing.
    timing::NoteTiming place(std::size_t index, double onsetMs);

    const std::vector<std::optional<timing::NoteTiming>>& placings() const { return placed; }
    timing::Summary summary() const;
    double quarterBpm() const { return tempo; }
    double windowMs() const { return window; }
    timing::Tolerance tolerance() const { return chosen.tolerance; }
    std::int64_t downbeatMs() const { return downbeat; }

private:
    QuestionRhythm rhythm;
    TimingChoices chosen;
    double tempo = 120.0;
    double window = 80.0;
    timing::Beat beat;
    std::vector<double> written; // from the tune's first note
    double pickupMs = 0.0;
    double leadingRestMs = 0.0;
    std::int64_t downbeat = 0;
    bool clicking = false;
    std::vector<std::optional<timing::NoteTiming>> placed;
};
