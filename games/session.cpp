/*
 * Keeps the score, streaks and note times of one session from the events it is told about.
 * questionAsked opens a question and starts its clock, answered scores each note and restarts or
 * closes it, and tick ends a sudden death session whose note is overdue. Once finished is set,
 * these three change nothing more.
 */
#include "games/session.h"

#include <algorithm>

namespace {

constexpr int kBasePoints = Session::kBasePoints;
constexpr int kQuickest = Session::kBasePoints + Session::kMaxSpeedBonus;
constexpr long long kFullMarksWindowMs = 5000;
constexpr long long kMsPerPoint = 50;

} // namespace

Session::Session(SessionType type, const SessionOptions& options)
    : kind(type), setSize(options.setSize), timeLimitMs(options.timeLimitMs)
{
}

int Session::scoredOption(SessionType type, const SessionOptions& options)
{
    switch (type) {
    case SessionType::SetOfQuestions:
        return options.setSize;
    case SessionType::SuddenDeath:
        return options.timeLimitMs;
    case SessionType::Endless:
        break;
    }
    return 0;
}

int Session::pointsForAnswer(long long ms)
{
    // A negative time, a note stamped before its question, earns the full 200.
    if (ms < 0)
        return kQuickest;
    if (ms > kFullMarksWindowMs)
        return kBasePoints;
    // A note after 1200 ms earns 100 + 3800 / 50 = 176; the division drops fractions, so 4980 ms
    // earns just 100.
    return kBasePoints + static_cast<int>((kFullMarksWindowMs - ms) / kMsPerPoint);
}

void Session::questionAsked(long long nowMs)
{
    if (finished)
        return;
    questionStartMs = nowMs;
    questionOpen = true;
    wrongThisQuestion = 0;
}

void Session::answered(AnswerResult result, long long nowMs, bool alreadyCounted)
{
    if (finished || !questionOpen || result == AnswerResult::Ignored)
        return;
    const bool scored = kind != SessionType::Endless;
    if (result == AnswerResult::Wrong) {
        ++wrongCount;
        ++wrongThisQuestion;
        currentStreak = 0;
        // Sudden death ends here with its points intact; only a set of questions pays the penalty,
        // and its score may go below zero.
        if (kind == SessionType::SuddenDeath)
            finished = true;
        else if (scored)
            points -= kWrongPenalty;
        return;
    }
    if (alreadyCounted) {
        // The clock still restarts, so time spent on the repeated note is not charged to the next
        // one.
        if (result == AnswerResult::Right)
            questionStartMs = nowMs;
        return;
    }
    const std::int64_t t = nowMs - questionStartMs;
    ++timedNotes;
    totalNoteMs += t;
    if (scored)
        points += kind == SessionType::SuddenDeath ? 1 : pointsForAnswer(t);
    if (result == AnswerResult::Right) {
        // Each note is timed from the right note before it, not from the start of the question.
        questionStartMs = nowMs;
        return;
    }
    questionOpen = false;
    ++answeredCount;
    // A wrong note has already zeroed the streak, so a question completed after one adds to
    // answeredCount alone.
    if (wrongThisQuestion == 0) {
        ++firstTimeCount;
        longestStreak = std::max(longestStreak, ++currentStreak);
    }
    if (kind == SessionType::SetOfQuestions && answeredCount >= setSize)
        finished = true;
}

void Session::tick(long long nowMs)
{
    // The limit itself is already late: with 3000 ms allowed, a tick at exactly 3000 ends the
    // session, as timeLeftMs reaches 0.
    if (kind == SessionType::SuddenDeath && !finished && questionOpen &&
        nowMs - questionStartMs >= timeLimitMs) {
        finished = true;
        lateNote = true;
    }
}

std::optional<std::int64_t> Session::averageNoteMs() const
{
    if (timedNotes == 0)
        return std::nullopt;
    return totalNoteMs / timedNotes;
}

std::optional<std::int64_t> Session::timeLeftMs(long long nowMs) const
{
    if (kind != SessionType::SuddenDeath || !questionOpen || finished)
        return std::nullopt;
    return std::max<std::int64_t>(0, questionStartMs + timeLimitMs - nowMs);
}
