// Scored sessions in a running window: Start, the noise check, the countdown, questions answered
// by notes played into the real capture path (SDL's disk driver reading a pipe) or by keys, the
// summary and the high score after a restart.

#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "games/stepbystepgame.h"
#include "music/fretboard.h"
#include "mainwindow/mainwindow.h"
#include "practice/sessioncontroller.h"
#include "storage/appsettings.h"
#include "storage/highscores.h"
#include "widgets/fretboardwidget.h"

#include "players.h"
#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "snapshot.h"

namespace {

using testsupport::snapshot;

// Reads and closes the end-of-session summary whenever it shows.
struct SummaryWatcher
{
    QTimer timer;
    QString title, text, details;
    QLabel* status = nullptr; // the window's status line, read as the summary shows
    QString statusBehind;

    explicit SummaryWatcher(const char* picture)
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this, picture] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != "messageBox")
                return;
            title = box->windowTitle();
            text = box->findChild<QLabel*>("lblText")->text();
            details = box->findChild<QLabel*>("lblDetail")->text();
            if (status)
                statusBehind = status->text();
            snapshot(*box, picture);
            box->accept();
        });
        timer.start();
    }
};

enum class Countdown
{
    RealTime, // the controller's own timer, end to end
    Ticked,   // the test ticks it: its timing is the controller's own test's business
};

// Starts a session and waits through the noise check, if any, and the countdown.
void startSession(MainWindow& window, Countdown countdown = Countdown::Ticked)
{
    window.findChild<QPushButton*>("cmdStartSession")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.sessionControl().phase() == SessionPhase::Countdown; },
                        testplay::kBusyMachineMs))
        << "no countdown";
    snapshot(window, "session-countdown");
    if (countdown == Countdown::Ticked) {
        for (int tick = 0; tick < SessionController::kCountdownFrom; ++tick)
            window.sessionControl().onCountdownTick();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.sessionControl().isRunning(); },
                                testplay::kBusyMachineMs));
}

struct Sessions : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
};

// A guitar played into the window's microphone.
struct SessionsByEar : testplay::ByEarTest
{
    AnswerResult play(MainWindow& window, int midi) { return guitar->play(window, midi); }
};

} // namespace

TEST_F(SessionsByEar, ASetOfQuestionsIsScoredSummedUpAndItsBestKept)
{
    QSettings().setValue("Session/Type", 1);
    QSettings().setValue("Session/SetSize", 5);
    int best = 0;
    {
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        SummaryWatcher summary("session-summary");
        summary.status = window.findChild<QLabel*>("lblGameStatus");
        startSession(window, Countdown::RealTime);
        for (int question = 0; question < 5; ++question) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                                testplay::kBusyMachineMs))
                << "question " << question;
            const int asked = static_cast<int>(window.currentGame()->expectedNote()->midi);
            if (question == 1) {
                EXPECT_EQ(play(window, asked >= 70 ? asked - 2 : asked + 2), AnswerResult::Wrong);
                snapshot(window, "session-running");
            }
            // The first answers by ear, the rest on keys: the sums are the same.
            EXPECT_EQ(question < 2 ? play(window, asked) : testplay::press(window, asked),
                      AnswerResult::Completed)
                << "question " << question;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !summary.title.isEmpty(); }, testplay::kBusyMachineMs))
            << "no summary";
        EXPECT_EQ(summary.title, "Set Complete");
        EXPECT_TRUE(summary.text.startsWith("Score: ")) << summary.text.toStdString();
        EXPECT_TRUE(summary.text.contains("New high score!")) << summary.text.toStdString();
        EXPECT_TRUE(summary.details.contains("Right first time: 4 of 5"))
            << summary.details.toStdString();
        EXPECT_TRUE(summary.details.contains("Wrong notes: 1"));
        EXPECT_EQ(window.sessionControl().phase(), SessionPhase::Idle);
        const auto stored = highscores::best(testsupport::store(), window.currentHighScoreKey());
        ASSERT_TRUE(stored);
        best = *stored;
        EXPECT_EQ(summary.text.section('\n', 0, 0),
                  QString("Score: %1").arg(QLocale().toString(best)));
        // The status line behind the summary showed the score before the last answer.
        EXPECT_TRUE(summary.statusBehind.endsWith(QLocale().toString(best)))
            << summary.statusBehind.toStdString();
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    EXPECT_EQ(again.findChild<QLabel*>("lblGameStatus")->text(),
              QString("Best: %1").arg(QLocale().toString(best)))
        << "the best comes back after a restart";
}

TEST_F(SessionsByEar, SuddenDeathEndsAtTheFirstWrongNoteAndAtTheFirstLateOne)
{
    QSettings().setValue("Session/Type", 2);
    // Long enough for a note rendered and played on a busy machine to be judged in time.
    QSettings().setValue("Session/TimeLimitMs", 8000);
    MainWindow window;
    window.settingsRestore();
    // The session's time stands still unless the test moves it: a note is late only when the
    // test says so, however slowly a busy machine plays and hears it.
    std::int64_t sessionTime = 0;
    window.sessionControl().setClock([&] { return sessionTime; });
    window.show();
    window.startListening();
    {
        SummaryWatcher summary("session-sudden-death");
        startSession(window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                            testplay::kBusyMachineMs));
        const int asked = static_cast<int>(window.currentGame()->expectedNote()->midi);
        EXPECT_EQ(play(window, asked), AnswerResult::Completed);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                            testplay::kBusyMachineMs));
        const int next = static_cast<int>(window.currentGame()->expectedNote()->midi);
        play(window, next >= 70 ? next - 2 : next + 2);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !summary.title.isEmpty(); }, testplay::kBusyMachineMs))
            << "no summary";
        EXPECT_EQ(summary.title, "Sudden Death");
        EXPECT_TRUE(summary.text.startsWith("Streak: 1")) << summary.text.toStdString();
        EXPECT_TRUE(summary.details.startsWith("Ended by a wrong note"))
            << summary.details.toStdString();
    }
    {
        // The note never played runs out of time once the clock passes the limit.
        SummaryWatcher summary("session-timed-out");
        startSession(window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                            testplay::kBusyMachineMs));
        sessionTime += 8001;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !summary.title.isEmpty(); }, testplay::kBusyMachineMs))
            << "no summary";
        EXPECT_TRUE(summary.details.startsWith("Ended by running out of time"))
            << summary.details.toStdString();
        EXPECT_TRUE(summary.text.contains("High score: 1")) << summary.text.toStdString();
    }
}

TEST_F(Sessions, StepByStepReachesItsSecondLevelFromPlayedNotesAndResumesThere)
{
    QSettings().setValue("Session/Type", 1);
    QSettings().setValue("Guitar/FretboardView", true);
    {
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        testplay::listenToKeys(window);
        auto* modes = window.findChild<QComboBox*>("cboGameMode");
        modes->setCurrentIndex(modes->findData(static_cast<int>(GameMode::StepByStep)));
        EXPECT_EQ(window.settings().sessionType, SessionType::Endless)
            << "step by step is always endless";
        const auto* sessionModel =
            qobject_cast<QStandardItemModel*>(window.findChild<QComboBox*>("cboSession")->model());
        EXPECT_FALSE(sessionModel->item(1)->isEnabled());
        EXPECT_FALSE(window.findChild<QPushButton*>("cmdStartSession")->isVisibleTo(&window));

        const auto* status = window.findChild<QLabel*>("lblGameStatus");
        const auto* prompt = window.findChild<QLabel*>("lblQuestionNoteName");
        bool passed = false;
        for (int question = 0; question < 80 && !passed; ++question) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return window.currentGame()->expectedNote().has_value(); },
                                testplay::kBusyMachineMs))
                << "question " << question;
            if (question == 0) {
                EXPECT_TRUE(status->text().startsWith("Level 1 of 13: C to E"))
                    << status->text().toStdString();
            }
            const int asked = static_cast<int>(window.currentGame()->expectedNote()->midi);
            ASSERT_EQ(testplay::press(window, asked), AnswerResult::Completed);
            passed = prompt->text().startsWith("Level 2!");
        }
        ASSERT_TRUE(passed) << "no second level";
        EXPECT_EQ(prompt->text(), "Level 2! Next, a new note: F") << "named as on the fretboard";
        const auto& marked = window.fretboardView()->playedNotes();
        ASSERT_EQ(marked.size(), 4u) << "the level's notes are marked on the fretboard";
        EXPECT_EQ(marked.back().label, "F");
        EXPECT_FALSE(marked.back().positions.empty());
        // With the strings named, each note was marked at the one place a question names; the
        // news marks every place the box has for it.
        const auto* guide =
            dynamic_cast<const fretboard::Guide*>(window.currentGame()->fretboardGuide());
        ASSERT_NE(guide, nullptr);
        const auto levelNotes =
            dynamic_cast<const StepByStepGame*>(window.currentGame())->levelNotes();
        ASSERT_EQ(levelNotes.size(), marked.size());
        for (std::size_t i = 0; i < marked.size(); ++i)
            EXPECT_EQ(marked[i].positions.size(),
                      guide->positionsInBox(static_cast<long>(levelNotes[i])).size())
                << marked[i].label.toStdString();
        snapshot(window, "step-by-step-level-2");
        EXPECT_TRUE(status->text().startsWith("Level 2 of 13")) << status->text().toStdString();
        window.settings().useMidiInput = false; // no keyboard was really connected: none is stored
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    again.show();
    again.startListening();
    testplay::listenToKeys(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.currentGame()->expectedNote().has_value(); },
                                testplay::kBusyMachineMs));
    EXPECT_TRUE(again.findChild<QLabel*>("lblGameStatus")->text().startsWith("Level 2 of 13"))
        << "resumed after a restart: "
        << again.findChild<QLabel*>("lblGameStatus")->text().toStdString();
}

// During a scored session the whole option panel was disabled, Replay and Melodies... with it:
// a player could not hear the question again. Only the options themselves stand still.
TEST_F(Sessions, TheModesButtonsWorkDuringASessionAndOnlyItsOptionsStandStill)
{
    QSettings().setValue("Session/Type", 1);
    QSettings().setValue("GameMode", static_cast<int>(GameMode::EarTraining));
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    auto* reveal = window.findChild<QSpinBox*>("spnRevealAfter");
    QPushButton* replay = nullptr;
    for (auto* button : reveal->parentWidget()->findChildren<QPushButton*>())
        if (button->text() == "Replay")
            replay = button;
    ASSERT_NE(replay, nullptr);
    startSession(window);
    EXPECT_TRUE(replay->isEnabled()) << "Replay is heard during a session";
    EXPECT_FALSE(reveal->isEnabled()) << "the mode's options stand still";
    window.findChild<QPushButton*>("cmdStartSession")->click(); // Stop
    EXPECT_TRUE(reveal->isEnabled());
}
