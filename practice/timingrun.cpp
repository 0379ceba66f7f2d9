#include "practice/timingrun.h"

#include "music/writtenrhythm.h"
#include "sound/soundoutput.h"

#include <cmath>

namespace {

// The beat the count-in clicks: the metre's (a dotted one for 6/8), else a quarter in 4.
timing::Beat beatOf(const std::optional<music::TimeSignature>& meter)
{
    if (!meter)
        return {};
    const int beatTicks = rhythm::beatTicks(*meter);
    return {rhythm::barTicks(*meter) / beatTicks, double(beatTicks) / rhythm::kTicksPerWhole};
}

} // namespace

TimingRun::TimingRun(const QuestionRhythm& r, const TimingChoices& choices)
    : rhythm(r), chosen(choices), tempo(timing::playedTempo(r.tempo, choices.tempoPercent)),
      window(timing::windowMs(choices.tolerance, tempo)), beat(beatOf(r.meter)),
      written(timing::writtenOnsetsMs(r.times, tempo)),
      pickupMs(r.pickup * timing::wholeNoteMs(tempo)),
      leadingRestMs(r.leadingRest * timing::wholeNoteMs(tempo)), placed(r.times.size())
{
}

void TimingRun::start(SoundOutput& sound, std::int64_t nowMs)
{
    const double beatMs = beat.wholes * timing::wholeNoteMs(tempo);
    downbeat = nowMs + std::llround(beat.perBar * beatMs);
    sound.startClicks(beatMs, beat.perBar);
    clicking = true;
}

void TimingRun::tick(SoundOutput& sound, std::int64_t nowMs)
{
    // Stopped half a beat before the downbeat's click, so the count-in is one bar exactly.
    const double beatMs = beat.wholes * timing::wholeNoteMs(tempo);
    if (clicking && !chosen.metronome && double(nowMs) >= double(downbeat) - beatMs / 2)
        stop(sound);
}

void TimingRun::stop(SoundOutput& sound)
{
    if (clicking)
        sound.stopClicks();
    clicking = false;
}

double TimingRun::writtenAtMs(std::size_t index) const
{
    // An anacrusis comes before the downbeat; a rest begins the first bar on it.
    const double first = double(downbeat) - pickupMs + leadingRestMs;
    return index < written.size() ? first + written[index] : first;
}

timing::NoteTiming TimingRun::place(std::size_t index, double onsetMs)
{
    const timing::NoteTiming t =
        timing::judge(onsetMs - chosen.inputDelayMs, writtenAtMs(index), window);
    if (index < placed.size() && !placed[index])
        placed[index] = t;
    return index < placed.size() ? *placed[index] : t;
}

timing::Summary TimingRun::summary() const
{
    std::vector<timing::NoteTiming> notes;
    for (const auto& p : placed)
        if (p)
            notes.push_back(*p);
    return timing::summarise(notes);
}
