#pragma once

// The scorekeeper of one session: a scored one, or an endless one, which counts the questions
// answered right first time and the streak but scores nothing. It is told when each question is
// asked, how each played note was judged and the time on every run-loop tick; it never reads a
// clock. All times are milliseconds on the one clock the window starts with the session.

#include "games/question.h"
#include "games/sessiontypes.h"

#include <cstdint>
#include <optional>

class Session
{
public:
    static constexpr int kBasePoints = 100;    // a right note in a set of questions
    static constexpr int kMaxSpeedBonus = 100; // more for a quick one
    static constexpr int kWrongPenalty = 25;

    Session(SessionType type, const SessionOptions& options);
    // An endless session: no score (what a signal carrying a session starts from).
    Session() : Session(SessionType::Endless, SessionOptions{}) {}

    SessionType type() const { return kind; }
    bool isScored() const { return kind != SessionType::Endless; }
    // What qualifies a score in the high-score table: the set size or the time limit.
    static int scoredOption(SessionType type, const SessionOptions& options);
    // 100 to 200: one point more for every 50 ms under five seconds.
    static int pointsForAnswer(long long ms);

    void questionAsked(long long nowMs);
    // `alreadyCounted`: a right note at a place of the question reached before earns nothing.
    void answered(AnswerResult result, long long nowMs, bool alreadyCounted);
    void tick(long long nowMs);

    bool isFinished() const { return finished; }
    bool timedOut() const { return lateNote; }
    int score() const { return points; }
    int questionsAnswered() const { return answeredCount; }
    int correctFirstTime() const { return firstTimeCount; }
    int wrongNotes() const { return wrongCount; }
    // Questions in a row right first time, up to the latest, and the most of them.
    int streak() const { return currentStreak; }
    int bestStreak() const { return longestStreak; }
    std::optional<std::int64_t> averageNoteMs() const;
    std::optional<std::int64_t> timeLeftMs(long long nowMs) const;

private:
    SessionType kind;
    int setSize;
    int timeLimitMs;
    std::int64_t questionStartMs = 0;
    bool questionOpen = false;
    int wrongThisQuestion = 0;
    bool finished = false;
    bool lateNote = false;
    int points = 0;
    int answeredCount = 0;
    int firstTimeCount = 0;
    int wrongCount = 0;
    int currentStreak = 0;
    int longestStreak = 0;
    int timedNotes = 0;
    std::int64_t totalNoteMs = 0;
};
