// A scored session from Start to its summary, on a scripted clock.

#include "practice/sessioncontroller.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives a controller with a clock the test sets by hand, so elapsed times, and the scores and
// texts that rest on them, come out the same on every run. The clock callback captures this and
// reads now at each call, so an instance must stay where it was built: a copy or a moved one would
// still read the old object's now.
struct Controller
{
    SessionController controller;
    std::int64_t now = 0;

    Controller()
    {
        controller.setClock([this] { return now; });
    }

    // Sends the ticks that a timer would, just enough to pass from Countdown to the first
    // question. Call it after a start that goes straight to the countdown; now does not move
    // meanwhile.
    void countDown()
    {
        for (int i = 0; i < SessionController::kCountdownFrom; ++i)
            controller.onCountdownTick();
    }
};

} // namespace

TEST(SessionController, MicrophonesWaitForQuietKeysCountDownAtOnce)
{
    Controller audio;
    audio.controller.start(SessionType::SetOfQuestions, {5, 3000}, false);
    EXPECT_EQ(audio.controller.phase(), SessionPhase::NoiseCheck);
    EXPECT_EQ(audio.controller.statusText(SessionType::SetOfQuestions, std::nullopt),
              "Quiet please...");
    // Nothing here measures noise, so the test itself makes the step from NoiseCheck to Countdown.
    audio.controller.startCountdown();
    EXPECT_EQ(audio.controller.statusText(SessionType::SetOfQuestions, std::nullopt),
              "Get ready... 3");

    Controller keys;
    keys.controller.start(SessionType::SetOfQuestions, {5, 3000}, true);
    EXPECT_EQ(keys.controller.phase(), SessionPhase::Countdown);
    // The text shows 3 before any tick, so the first tick brings 2, the second still leaves the
    // session waiting, and the third starts it.
    keys.controller.onCountdownTick();
    EXPECT_EQ(keys.controller.statusText(SessionType::SetOfQuestions, std::nullopt),
              "Get ready... 2");
    keys.controller.onCountdownTick();
    EXPECT_FALSE(keys.controller.isRunning());
    keys.controller.onCountdownTick();
    EXPECT_TRUE(keys.controller.isRunning()) << "questions start on the third tick";

    // Stopping discards the session, so afterwards there is none left to read.
    keys.controller.stop();
    EXPECT_EQ(keys.controller.phase(), SessionPhase::Idle);
    EXPECT_FALSE(keys.controller.session());
}

TEST(SessionController, ASetRunsToItsSummary)
{
    // The expected "1,500" needs a locale that groups thousands with a comma; the machine's own
    // might not.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Controller c;
    // The spy must exist before the set ends, as it records only signals emitted after it is
    // attached.
    QSignalSpy finished(&c.controller, &SessionController::finished);
    c.controller.start(SessionType::SetOfQuestions, {2, 3000}, true);
    c.countDown();
    c.controller.questionAsked();
    EXPECT_EQ(c.controller.statusText(SessionType::SetOfQuestions, std::nullopt),
              "Question 1 of 2   Score: 0");
    c.now = 1000;
    c.controller.answered(AnswerResult::Wrong, false);
    c.now = 1500;
    c.controller.answered(AnswerResult::Completed, false);
    // Asked while the clock still stands at 1500, so the second question takes 2000 - 1500 = 500
    // ms.
    c.controller.questionAsked();
    EXPECT_EQ(c.controller.statusText(SessionType::SetOfQuestions, std::nullopt),
              "Question 2 of 2   Score: 145");
    c.now = 2000;
    c.controller.answered(AnswerResult::Completed, false);
    // A fatal check, because first() below needs a recorded signal.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(c.controller.phase(), SessionPhase::Idle);
    EXPECT_EQ(c.controller.statusText(SessionType::SetOfQuestions, 1500), "Best: 1,500");
    EXPECT_EQ(c.controller.statusText(SessionType::SuddenDeath, 7), "Best streak: 7");
    EXPECT_EQ(c.controller.statusText(SessionType::Endless, 7), "");

    const Session over = finished.first().at(0).value<Session>();
    const SessionSummary summary = SessionController::summary(over, true, 120);
    EXPECT_EQ(summary.title, "Set Complete");
    EXPECT_EQ(summary.text, "Score: 335\n\nNew high score! (was 120)");
    // The wrong answer spoils only the first question, hence 1 of 2. The times are 1500 ms and 500
    // ms, and their mean is 1000 ms.
    EXPECT_EQ(summary.details, (QStringList{"Right first time: 1 of 2", "Wrong notes: 1",
                                            "Average time per note: 1.0 s"}));
    EXPECT_EQ(SessionController::summary(over, false, 1500).text,
              "Score: 335\n\nHigh score: 1,500");
    QLocale::setDefault(QLocale::c());
}

TEST(SessionController, SuddenDeathEndsOnTimeAndSaysSo)
{
    Controller c;
    QSignalSpy finished(&c.controller, &SessionController::finished);
    c.controller.start(SessionType::SuddenDeath, {20, 2000}, true);
    c.countDown();
    c.controller.questionAsked();
    c.now = 500;
    // Of the 2000 ms limit 500 have passed, which leaves 1.5 s.
    EXPECT_EQ(c.controller.statusText(SessionType::SuddenDeath, std::nullopt), "Streak: 0   1.5 s");
    c.now = 2000;
    // Moving the clock ends nothing by itself; the controller notices the expired limit when it is
    // ticked.
    c.controller.tick();
    ASSERT_EQ(finished.count(), 1);
    const Session over = finished.first().at(0).value<Session>();
    const SessionSummary summary = SessionController::summary(over, false, std::nullopt);
    EXPECT_EQ(summary.title, "Sudden Death");
    EXPECT_EQ(summary.text, "Streak: 0") << "a first streak of 0 has no high-score line";
    EXPECT_EQ(summary.details, (QStringList{"Ended by running out of time"}));
}

// Between sessions, endless play says how it goes: questions right first time of those answered
// and the streak; questions answered during a session do not count towards it, and another
// mode starts it again.
TEST(SessionController, EndlessPlayCountsRightFirstTimeAndTheStreak)
{
    Controller c;
    EXPECT_EQ(c.controller.statusText(SessionType::Endless, std::nullopt), "")
        << "nothing to say before an answer";
    // Asks one question and feeds it the answers in order; Completed comes last because it closes
    // the question.
    const auto question = [&](std::initializer_list<AnswerResult> answers) {
        c.controller.questionAsked();
        for (const AnswerResult a : answers)
            c.controller.answered(a, false);
    };
    question({AnswerResult::Completed});
    question({AnswerResult::Wrong, AnswerResult::Completed});
    question({AnswerResult::Right, AnswerResult::Completed});
    question({AnswerResult::Completed});
    // Only the second question had a wrong answer, so 3 of 4 count. It also broke the streak,
    // which then grew to 2 with the last two; a Right before Completed does no harm.
    EXPECT_EQ(c.controller.statusText(SessionType::Endless, std::nullopt),
              "Right first time: 3 of 4   Streak: 2");

    c.controller.start(SessionType::SetOfQuestions, {2, 3000}, true);
    c.countDown();
    // If this question counted, the text below would become 3 of 5 with a streak of 0.
    question({AnswerResult::Wrong, AnswerResult::Completed});
    c.controller.stop();
    EXPECT_EQ(c.controller.statusText(SessionType::Endless, std::nullopt),
              "Right first time: 3 of 4   Streak: 2");

    c.controller.restartEndlessCount();
    EXPECT_EQ(c.controller.statusText(SessionType::Endless, std::nullopt), "");
}
