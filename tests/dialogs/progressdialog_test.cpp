// The progress window drawn from a practice history: each chart shows the days, places and
// cents of the answers chosen by the filters (the cents of every note or of one string), in
// both themes; the history is exported as CSV
// and cleared only once the player confirms.

#include "dialogs/progressdialog.h"
#include "games/gamemode.h"
#include "music/fretboard.h"
#include "widgets/accuracymap.h"

#include "answerdialogs.h"
#include "snapshot.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// Ten days of Random notes on a guitar (instrument 0): each day 20 answers, right more often as
// the days go on, on strings 1 to 6 at frets 0 to 4, heard a little sharp; and five answers on
// keys in Intervals with instrument 7.
struct History
{
    QTemporaryDir dir;
    AnswerHistory answers{dir.filePath("history.sqlite")};
    // Noon of the first day, nine days ago.
    const qint64 start =
        QDateTime(QDate::currentDate().addDays(-9), QTime(12, 0)).toMSecsSinceEpoch();

    History()
    {
        for (int day = 0; day < 10; ++day) {
            for (int n = 0; n < 20; ++n) {
                history::Answer a;
                a.time = start + day * kDayMs + n * 1000;
                a.mode = static_cast<int>(GameMode::RandomNotes);
                a.instrument = "0";
                a.asked = {60 + n % 5};
                a.expected = 60 + n % 5;
                a.right = n < 10 + day; // day 0: half right; day 9: 19 of 20
                a.played = a.right ? 60 + n % 5 : 61 + n % 5;
                a.responseMs = 2000 - day * 100;
                a.cents = 5.0 + (n % 2 == 0 ? 4.0 : -4.0);
                a.stringNumber = 1 + n % 6;
                a.fret = n % 5;
                answers.record(a);
            }
        }
        for (int n = 0; n < 5; ++n) {
            history::Answer a;
            a.time = start + 9 * kDayMs + 30000 + n;
            a.mode = static_cast<int>(GameMode::Intervals);
            a.instrument = "7";
            a.asked = {60, 64};
            a.expected = 64;
            a.played = 64;
            a.right = true;
            a.responseMs = 900;
            a.input = 1;
            answers.record(a);
        }
        answers.flush();
    }
};

// The history sums the figures up on its own thread: what the dialog shows once they are in.
void waitForFigures(ProgressDialog& dialog)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isUpToDate(); }, 10000));
}

QString headline(int asked, int percent, int streak)
{
    return QString("%1 notes asked: %2% right first time, best streak %3.")
        .arg(asked)
        .arg(percent)
        .arg(streak);
}

QString summaryOf(ProgressDialog& dialog)
{
    waitForFigures(dialog);
    return dialog.findChild<QLabel*>("lblSummary")->text();
}

} // namespace

TEST(ProgressDialog, ChartsTheDaysThePlacesAndTheCentsInBothThemes)
{
    History h;
    const QPalette light = QApplication::palette();
    std::map<bool, std::vector<int>> hues; // of each series, by theme
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? QPalette(QColor(45, 45, 48)) : light);
        ProgressDialog dialog(h.answers, {{0, "Guitar"}, {7, "Piano"}},
                              static_cast<int>(GameMode::RandomNotes), 0);
        dialog.show();
        // The ninth day's first 19 answers are the longest run right.
        EXPECT_EQ(summaryOf(dialog), headline(200, 73, 19));

        const QChart* days = dialog.findChild<QChartView*>("chartDays")->chart();
        ASSERT_EQ(days->series().size(), 2);
        const auto* accuracy = qobject_cast<QLineSeries*>(days->series()[0]);
        ASSERT_EQ(accuracy->count(), 10);
        EXPECT_DOUBLE_EQ(accuracy->at(0).y(), 50.0);
        EXPECT_DOUBLE_EQ(accuracy->at(9).y(), 95.0);
        const auto* speed = qobject_cast<QLineSeries*>(days->series()[1]);
        EXPECT_DOUBLE_EQ(speed->at(9).y(), 1.1);
        hues[dark] = {accuracy->pen().color().hue(), speed->pen().color().hue()};

        auto* map = dialog.findChild<QStackedWidget*>("stackMap");
        const auto* neck = dialog.findChild<AccuracyNeck*>("mapNeck");
        ASSERT_EQ(map->currentWidget(), neck) << "the answers know their places";
        // String 1, open: the answers with n % 6 == 0 and n % 5 == 0, that is n = 0, right on
        // every day; string 1, fret 3: n = 18, right from the ninth day on.
        EXPECT_EQ(neck->place(1, 0), (AccuracyCell{10, 10}));
        EXPECT_EQ(neck->place(1, 3), (AccuracyCell{10, 1}));
        EXPECT_FALSE(neck->place(2, 0)) << "n = 6 is fret 1";

        const QChart* cents = dialog.findChild<QChartView*>("chartIntonation")->chart();
        ASSERT_EQ(cents->series().size(), 2);
        const auto* mean = qobject_cast<QLineSeries*>(cents->series()[1]);
        ASSERT_EQ(mean->count(), 10);
        EXPECT_DOUBLE_EQ(mean->at(3).y(), 5.0);

        // One string's notes: string 1 holds answers n = 0, 6, 12 and 18, all heard 9 sharp.
        auto* of = dialog.findChild<QComboBox*>("cboIntonationOf");
        of->setCurrentIndex(of->findText("String 1"));
        waitForFigures(dialog);
        const QChart* string1 = dialog.findChild<QChartView*>("chartIntonation")->chart();
        const auto* string1Mean = qobject_cast<QLineSeries*>(string1->series()[1]);
        ASSERT_EQ(string1Mean->count(), 10);
        EXPECT_DOUBLE_EQ(string1Mean->at(3).y(), 9.0);
        EXPECT_EQ(dialog.findChild<QLabel*>("lblSummary")->text(), headline(200, 73, 19))
            << "the totals are kept";
        of->setCurrentIndex(0);
        waitForFigures(dialog);

        auto* tabs = dialog.findChild<QTabWidget*>("tabsProgress");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            testsupport::snapshot(dialog,
                                  QString("progress-%1-%2").arg(tab).arg(dark ? "dark" : "light"));
        }
    }
    QApplication::setPalette(light);
    // One colour for each meaning: the themes swapped "right" and "median" between them.
    ASSERT_EQ(hues[false].size(), 2u);
    for (std::size_t i = 0; i < hues[false].size(); ++i)
        EXPECT_NEAR(hues[false][i], hues[true][i], 15) << "series " << i;
    EXPECT_GT(std::abs(hues[false][0] - hues[false][1]), 60) << "two meanings, two colours";
}

TEST(ProgressDialog, TheFiltersChooseTheAnswersShown)
{
    History h;
    ProgressDialog dialog(h.answers, {{0, "Guitar"}, {7, "Piano"}},
                          static_cast<int>(GameMode::Intervals), 7);
    EXPECT_EQ(summaryOf(dialog), headline(5, 100, 5));
    const auto* keys = dialog.findChild<AccuracyKeys*>("mapKeys");
    EXPECT_EQ(dialog.findChild<QStackedWidget*>("stackMap")->currentWidget(), keys)
        << "no places on a neck: the keys";
    EXPECT_EQ(keys->note(64), (AccuracyCell{5, 5}));
    dialog.show();
    dialog.findChild<QTabWidget*>("tabsProgress")->setCurrentIndex(1);
    QApplication::processEvents();
    testsupport::snapshot(dialog, "progress-keys");
    dialog.findChild<QComboBox*>("cboMode")->setCurrentIndex(0);
    dialog.findChild<QComboBox*>("cboInstrument")->setCurrentIndex(0);
    EXPECT_EQ(summaryOf(dialog), headline(205, 73, 19));
    // The last seven days: those of the ten whose noon lies less than a week ago.
    const qint64 weekAgo = QDateTime::currentMSecsSinceEpoch() - 7 * kDayMs;
    int answers = 5, right = 5;
    for (int day = 0; day < 10; ++day)
        if (h.start + day * kDayMs >= weekAgo) {
            answers += 20;
            right += 10 + day;
        }
    dialog.findChild<QComboBox*>("cboPeriod")->setCurrentIndex(0);
    EXPECT_EQ(summaryOf(dialog), headline(answers, qRound(100.0 * right / answers), 19));
}

TEST(ProgressDialog, ExportsEveryAnswerAndClearsOnlyWhenConfirmed)
{
    History h;
    ProgressDialog dialog(h.answers, {{0, "Guitar"}}, static_cast<int>(GameMode::RandomNotes), 0);
    const QString csv = h.dir.filePath("out.csv");
    ASSERT_TRUE(dialog.exportTo(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 206);
    EXPECT_EQ(lines[0], "time,mode,session,instrument,key,scale,asked,asked_midi,expected,"
                        "expected_midi,played,played_midi,right,response_ms,cents,input,string,"
                        "fret,timing_ms,tolerance_ms,tempo");
    EXPECT_TRUE(
        lines[1].endsWith(",Random notes,,Guitar,\"C, no sharps or flats\","
                          "Chromatic (any note),C4,60,C4,60,C4,60,yes,2000,9.0,microphone,1,0,,,"))
        << lines[1].toStdString();

    QString said;
    testsupport::answerMessageWhenItComes(said, QMessageBox::Cancel);
    dialog.onClearClicked();
    EXPECT_TRUE(said.startsWith("Are you sure?")) << said.toStdString();
    EXPECT_EQ(h.answers.read({}).size(), 205u) << "cancelled: nothing cleared";
    testsupport::answerMessageWhenItComes(said, QMessageBox::Ok);
    dialog.onClearClicked();
    EXPECT_TRUE(h.answers.read({}).empty());
    EXPECT_EQ(summaryOf(dialog), "No answers yet for this choice.");
}

namespace {

// An answer on a guitar's staff, with no place on the neck: `at` seconds after `start`.
history::Answer staffAnswer(qint64 start, int at, int asked, bool right)
{
    history::Answer a;
    a.time = start + at * 1000;
    a.mode = static_cast<int>(GameMode::RandomNotes);
    a.instrument = "0";
    a.asked = {asked};
    a.expected = asked;
    a.played = right ? asked : asked + 1;
    a.right = right;
    a.responseMs = 1500;
    a.input = 1;
    return a;
}

} // namespace

// "43 answers, 51% right" counted a note put right after a wrong one as right, where the
// session's summary said none was right first time; the Notes tab showed keys for a guitar
// whose answers named no string; an empty chart drew axes of its own.
TEST(ProgressDialog, RightFirstTimeLeadsCorrectionsCountApartAndAGuitarsNotesLieOnItsNeck)
{
    QTemporaryDir dir;
    AnswerHistory answers(dir.filePath("history.sqlite"));
    const qint64 start = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch();
    // E4 right; C4 wrong, then right; E4 wrong, wrong, right; C4 right.
    int at = 0;
    for (const auto& [note, right] : std::initializer_list<std::pair<int, bool>>{
             {64, true}, {60, false}, {60, true}, {64, false}, {64, false}, {64, true}, {60, true}})
        answers.record(staffAnswer(start, at++, note, right));
    answers.flush();
    ProgressDialog dialog(answers, {{0, "Guitar"}}, static_cast<int>(GameMode::RandomNotes), 0);
    dialog.setNecks({{0, fretboard::makeNeck({40, 45, 50, 55, 59, 64}, 19)}});
    dialog.setBox(0, {0, 4});
    dialog.refresh();
    EXPECT_EQ(summaryOf(dialog), headline(4, 50, 1) + " 2 put right after a wrong note.");

    auto* map = dialog.findChild<QStackedWidget*>("stackMap");
    const auto* neck = dialog.findChild<AccuracyNeck*>("mapNeck");
    ASSERT_EQ(map->currentWidget(), neck) << "a guitar's notes lie on its neck";
    // In frets 0 to 4 E4 is the open first string and C4 the second string's first fret.
    EXPECT_EQ(neck->place(1, 0), (AccuracyCell{2, 1}));
    EXPECT_EQ(neck->place(2, 1), (AccuracyCell{2, 1}));
    EXPECT_FALSE(neck->place(2, 5)) << "outside the box";

    // Keys measure no cents: the intonation chart says what it needs instead of empty axes.
    const auto* intonation = dialog.findChild<QChartView*>("chartIntonation");
    const auto* needs = dialog.findChild<QLabel*>("chartIntonationMessage");
    ASSERT_TRUE(intonation && needs);
    EXPECT_FALSE(intonation->isVisibleTo(&dialog));
    EXPECT_TRUE(needs->text().startsWith("Intonation needs answers played into the microphone"));
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>("tabsProgress");
    tabs->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(needs->isVisible());
    testsupport::snapshot(dialog, "progress-intonation-empty");
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    testsupport::snapshot(dialog, "progress-neck-from-the-staff");
}

TEST(ProgressDialog, PastAMonthOfAnswersTheChartsGoByWeek)
{
    QTemporaryDir dir;
    AnswerHistory answers(dir.filePath("history.sqlite"));
    // Every third day for nine weeks.
    const qint64 start =
        QDateTime(QDate::currentDate().addDays(-62), QTime(12, 0)).toMSecsSinceEpoch();
    for (int day = 0; day <= 62; day += 3)
        answers.record(staffAnswer(start + day * kDayMs, 0, 60, true));
    answers.flush();
    ProgressDialog dialog(answers, {{0, "Guitar"}}, static_cast<int>(GameMode::RandomNotes), 0);
    dialog.findChild<QComboBox*>("cboPeriod")->setCurrentIndex(2); // all time
    waitForFigures(dialog);
    const QChart* days = dialog.findChild<QChartView*>("chartDays")->chart();
    EXPECT_TRUE(days->title().endsWith("per week")) << days->title().toStdString();
    const auto* accuracy = qobject_cast<QLineSeries*>(days->series()[0]);
    ASSERT_NE(accuracy, nullptr);
    EXPECT_GE(accuracy->count(), 9);
    EXPECT_LE(accuracy->count(), 10);
    for (int i = 1; i < accuracy->count(); ++i)
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(accuracy->at(i).x())).date().dayOfWeek(),
                  Qt::Monday);
}

// The notes played in time are charted per day: the share within their tolerance and their mean
// timing; a history with none says what the chart needs.
TEST(ProgressDialog, NotesPlayedInTimeAreChartedByTheirShareInTimeAndTheirMeanTiming)
{
    QTemporaryDir dir;
    AnswerHistory answers{dir.filePath("history.sqlite")};
    const qint64 noon =
        QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toMSecsSinceEpoch();
    // Yesterday three of four in time, 30 ms late on average; today both, on the beat.
    const std::vector<std::pair<int, double>> played = {{0, 10.0},  {0, 30.0}, {0, -20.0},
                                                        {0, 100.0}, {1, 5.0},  {1, -5.0}};
    for (std::size_t n = 0; n < played.size(); ++n) {
        history::Answer a;
        a.time = noon + played[n].first * kDayMs + qint64(n) * 1000;
        a.mode = static_cast<int>(GameMode::Melodies);
        a.instrument = "0";
        a.asked = {60, 62, 64, 65, 67, 69};
        a.expected = 60 + int(n);
        a.played = a.expected.value();
        a.right = true;
        a.responseMs = 500;
        a.input = 1;
        a.timingMs = played[n].second;
        a.toleranceMs = 80.0;
        a.tempo = 120.0;
        answers.record(a);
    }
    answers.flush();
    ProgressDialog dialog(answers, {{0, "Guitar"}}, static_cast<int>(GameMode::Melodies), 0);
    dialog.show();
    waitForFigures(dialog);
    const QChart* chart = dialog.findChild<QChartView*>("chartTiming")->chart();
    ASSERT_EQ(chart->series().size(), 2);
    const auto* inTime = qobject_cast<QLineSeries*>(chart->series()[0]);
    const auto* mean = qobject_cast<QLineSeries*>(chart->series()[1]);
    ASSERT_EQ(inTime->count(), 2);
    EXPECT_DOUBLE_EQ(inTime->at(0).y(), 75.0);
    EXPECT_DOUBLE_EQ(inTime->at(1).y(), 100.0);
    EXPECT_DOUBLE_EQ(mean->at(0).y(), 30.0);
    EXPECT_DOUBLE_EQ(mean->at(1).y(), 0.0);
    EXPECT_NE(inTime->pen().color().hue(), mean->pen().color().hue());
    auto* tabs = dialog.findChild<QTabWidget*>("tabsProgress");
    tabs->setCurrentIndex(tabs->count() - 1);
    QApplication::processEvents();
    testsupport::snapshot(dialog, "progress-timing");

    answers.clear();
    ProgressDialog empty(answers, {{0, "Guitar"}}, static_cast<int>(GameMode::Melodies), 0);
    empty.show();
    waitForFigures(empty);
    const auto* message = empty.findChild<QLabel*>("chartTimingMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith("Timing needs notes played in time"));
}
