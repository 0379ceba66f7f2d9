/*
 * Asks graded rhythm patterns on a single pitch and moves the grade by how they were timed. Each
 * question is drawn from the current grade, and the timing summary that comes back updates the
 * grade the next draw uses.
 */
#include "games/rhythmgame.h"

#include <algorithm>

RhythmGame::RhythmGame() : generator(std::random_device{}()) {}

Question RhythmGame::makeQuestion(const QuestionScope& scope)
{
    std::vector<rhythmpatterns::Pattern> choices = rhythmpatterns::ofGrade(grading.grade);
    // Another pattern than the last, when the grade has another.
    if (choices.size() > 1)
        std::erase_if(choices, [&](const auto& p) { return lastBody == p.body; });
    const rhythmpatterns::Pattern& pattern =
        choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(generator)];
    lastBody = pattern.body;
    // Written on the middle of the instrument's range; any note played counts.
    const long middle = std::clamp<long>((scope.lowMidi + scope.highMidi) / 2, 0, 127);
    Question q;
    // The count comes from the same parsed tune as the rhythm below, so each time has its note.
    q.notes.assign(rhythmpatterns::noteCount(pattern), music::noteFromMidi(middle, 0));
    q.anyNote = true;
    q.keySignature = 0;
    q.rhythm = rhythmpatterns::rhythmOf(pattern, kWrittenTempo);
    return q;
}

std::string RhythmGame::prompt() const
{
    if (!question())
        return Game::prompt();
    return isAnswered() ? "Rhythm played" : "Play the rhythm on any note, after the count-in";
}

void RhythmGame::timingJudged(const timing::Summary& summary)
{
    // A summary with no notes counts as a miss, as does 3 in time out of 4.
    grading =
        rhythmpatterns::afterPattern(grading, summary.notes > 0 && summary.inTime == summary.notes);
}
