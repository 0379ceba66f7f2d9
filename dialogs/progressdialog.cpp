/*
 * Turns the three filters into a request to the answer history and draws the summary that comes
 * back as a line of text, three charts and a map of notes. refresh asks for everything,
 * askForIntonation for the intonation alone where that is enough, and both keep the request number
 * in pending. showSummary drops a summary with another number, so quick changes of the filters end
 * with the figures for the last one. Export and clearing work on the whole history, whatever the
 * filters say.
 */
#include "dialogs/progressdialog.h"

#include "dialogs/messagebox.h"
#include "dialogs/progresscharts.h"
#include "games/gamemode.h"
#include "listening/playednote.h"
#include "music/note.h"
#include "storage/historystats.h"
#include "storage/samefile.h"
#include "widgets/accuracymap.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValueAxis>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

using namespace progresscharts;

namespace {

// 64 bits wide because it is multiplied by a number of days: 30 days are 2,592,000,000 ms, more
// than a 32-bit int holds.
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

} // namespace

// The filters are filled and set before their signals are connected, so building the window sends
// one request, from the refresh at the end. The necks, boxes and own files are given through their
// setters afterwards; the setters redraw nothing, and showMap reads the necks and boxes when a
// summary arrives.
ProgressDialog::ProgressDialog(AnswerHistory& answers, std::map<int, QString> instruments, int mode,
                               int instrument, QWidget* parent)
    : QDialog(parent), history(answers), names(std::move(instruments))
{
    setWindowTitle(tr("Progress"));
    resize(820, 620);
    cboInstrument = new QComboBox(this);
    cboInstrument->setObjectName(QStringLiteral("cboInstrument"));
    cboInstrument->setAccessibleName(tr("Instrument"));
    // Added without item data: chosenFilter takes an invalid QVariant to mean that this filter is
    // off. The first entry of the modes works the same way.
    cboInstrument->addItem(tr("All instruments"));
    for (const auto& [id, name] : names)
        cboInstrument->addItem(name, id);
    // findData gives -1 for an id that is not in the list, and the window then starts on all
    // instruments.
    cboInstrument->setCurrentIndex(std::max(0, cboInstrument->findData(instrument)));
    cboMode = new QComboBox(this);
    cboMode->setObjectName(QStringLiteral("cboMode"));
    cboMode->setAccessibleName(tr("Mode"));
    cboMode->addItem(tr("All modes"));
    for (const GameModeChoice& choice : gameModeChoices())
        cboMode->addItem(QString::fromStdString(gameModeName(choice.mode)),
                         static_cast<int>(choice.mode));
    cboMode->setCurrentIndex(std::max(0, cboMode->findData(mode)));
    cboPeriod = new QComboBox(this);
    cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
    cboPeriod->setAccessibleName(tr("Period"));
    cboPeriod->addItem(tr("Last 7 days"), 7);
    cboPeriod->addItem(tr("Last 30 days"), 30);
    // 0 stands for no limit; chosenFilter sets a starting time just for a number of days above 0.
    cboPeriod->addItem(tr("All time"), 0);
    cboPeriod->setCurrentIndex(1);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));

    daysView = new QChartView(this);
    daysView->setObjectName(QStringLiteral("chartDays"));
    daysView->setRenderHint(QPainter::Antialiasing);
    daysView->setAccessibleName(tr("Accuracy and median response time per day"));
    // A chart takes no keys, and a graphics view would keep Tab to itself.
    daysView->setFocusPolicy(Qt::NoFocus);
    daysView->viewport()->setFocusPolicy(Qt::NoFocus);
    neck = new AccuracyNeck(this);
    neck->setObjectName(QStringLiteral("mapNeck"));
    keys = new AccuracyKeys(this);
    keys->setObjectName(QStringLiteral("mapKeys"));
    // The map has three pages, the neck, the keys and a message, so it is put together here by
    // hand; chartOrMessage makes stacks of two pages, a chart and its message.
    map = new QStackedWidget(this);
    map->setObjectName(QStringLiteral("stackMap"));
    map->addWidget(neck);
    map->addWidget(keys);
    intonationView = new QChartView(this);
    intonationView->setObjectName(QStringLiteral("chartIntonation"));
    intonationView->setRenderHint(QPainter::Antialiasing);
    intonationView->setAccessibleName(tr("Intonation per day"));
    intonationView->setFocusPolicy(Qt::NoFocus);
    intonationView->viewport()->setFocusPolicy(Qt::NoFocus);
    timingView = new QChartView(this);
    timingView->setObjectName(QStringLiteral("chartTiming"));
    timingView->setRenderHint(QPainter::Antialiasing);
    timingView->setAccessibleName(tr("Timing per day"));
    timingView->setFocusPolicy(Qt::NoFocus);
    timingView->viewport()->setFocusPolicy(Qt::NoFocus);
    cboIntonationOf = new QComboBox(this);
    cboIntonationOf->setObjectName(QStringLiteral("cboIntonationOf"));
    cboIntonationOf->setAccessibleName(tr("Intonation of"));
    auto* intonationPage = new QWidget(this);
    auto* intonationLayout = new QVBoxLayout(intonationPage);
    auto* intonationRow = new QHBoxLayout;
    auto* intonationLabel = new QLabel(tr("Intonation &of:"), intonationPage);
    intonationLabel->setBuddy(cboIntonationOf);
    intonationRow->addWidget(intonationLabel);
    intonationRow->addWidget(cboIntonationOf);
    intonationRow->addStretch(1);
    intonationLayout->addLayout(intonationRow);
    // The view moves from the dialog into the new stack, and the message label comes back through
    // the second argument. The view's object name is set by now, as the label's name is made from
    // it.
    intonationLayout->addWidget(chartOrMessage(intonationView, intonationMessage, this), 1);
    mapMessage = new QLabel(map);
    mapMessage->setObjectName(QStringLiteral("mapMessage"));
    mapMessage->setAlignment(Qt::AlignCenter);
    mapMessage->setWordWrap(true);
    map->addWidget(mapMessage);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabsProgress"));
    tabs->addTab(chartOrMessage(daysView, daysMessage, this), tr("Accuracy and Speed"));
    tabs->addTab(map, tr("Notes"));
    tabs->addTab(intonationPage, tr("Intonation"));
    tabs->addTab(chartOrMessage(timingView, timingMessage, this), tr("Timing"));

    // Made in the order Tab visits them: a standard button made before the others left Tab
    // going round the other two.
    auto* buttons = new QDialogButtonBox(this);
    auto* cmdExport = buttons->addButton(tr("Export CSV..."), QDialogButtonBox::ActionRole);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    auto* cmdClear = buttons->addButton(tr("Clear History..."), QDialogButtonBox::ActionRole);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    buttons->addButton(QDialogButtonBox::Close);

    auto* filters = new QHBoxLayout;
    // The letter after the ampersand works with the buddy: Alt and that letter move the focus to
    // the box beside the label.
    for (auto [label, box] :
         {std::pair{tr("&Instrument:"), cboInstrument}, std::pair{tr("&Mode:"), cboMode},
          std::pair{tr("&Period:"), cboPeriod}}) {
        auto* text = new QLabel(label, this);
        text->setBuddy(box);
        filters->addWidget(text);
        filters->addWidget(box);
    }
    filters->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(lblSummary);
    layout->addWidget(tabs, 1);
    layout->addWidget(buttons);

    for (QComboBox* box : {cboInstrument, cboMode, cboPeriod})
        connect(box, &QComboBox::currentIndexChanged, this, &ProgressDialog::refresh);
    // Kept apart from the three filters: another string or note changes one chart, so the rest
    // need not be summed up again.
    connect(cboIntonationOf, &QComboBox::currentIndexChanged, this,
            &ProgressDialog::askForIntonation);
    connect(&history, &AnswerHistory::summaryReady, this, &ProgressDialog::showSummary);
    connect(cmdExport, &QPushButton::clicked, this, &ProgressDialog::onExportClicked);
    connect(cmdClear, &QPushButton::clicked, this, &ProgressDialog::onClearClicked);
    // The Close button has the reject role, so pressing it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

// A field is set just when its box has something chosen and is otherwise left as a new Filter has
// it. The period counts back from this moment in steps of 24 hours, not from midnight, so two
// calls a minute apart start a minute apart.
history::Filter ProgressDialog::chosenFilter() const
{
    history::Filter filter;
    if (cboMode->currentData().isValid())
        filter.mode = cboMode->currentData().toInt();
    // The box holds the id as a number, while the filter takes it as text; exportTo turns its ids
    // into text in the same way.
    if (cboInstrument->currentData().isValid())
        filter.instrument = QString::number(cboInstrument->currentData().toInt());
    if (const int days = cboPeriod->currentData().toInt(); days > 0)
        filter.since = QDateTime::currentMSecsSinceEpoch() - days * kDayMs;
    return filter;
}

historystats::IntonationOf ProgressDialog::intonationOf() const
{
    // Item data: nothing for every note, -string for a string, the MIDI number for a note.
    const QVariant of = cboIntonationOf->currentData();
    // Validity is tested before the number, because an empty QVariant also reads as 0, which is a
    // MIDI note. So -3 means string 3, and 64 means note 64.
    if (!of.isValid())
        return {};
    if (of.toInt() < 0)
        return {-of.toInt(), std::nullopt};
    return {std::nullopt, of.toInt()};
}

// Asks for a whole summary under the present filters. The new number replaces the one in pending,
// so an answer still on its way to an earlier request will be ignored. The charts keep their old
// figures until the new ones arrive. The answer has to come after summarize has returned, since
// pending is set only then.
void ProgressDialog::refresh()
{
    pending = history.summarize(chosenFilter(), intonationOf());
    pendingIntonationOnly = false;
    lblSummary->setText(tr("Reading the practice history..."));
}

// Called when another string or note is chosen for the intonation chart. The text above the charts
// stays as it is until the answer comes.
void ProgressDialog::askForIntonation()
{
    // A whole summary on its way brings the intonation chosen now too.
    if (pending != 0 && !pendingIntonationOnly) {
        // Asking for the intonation alone would replace the number of the whole summary, which
        // would then be dropped on arrival and leave the other charts with old figures. Say
        // request 7 is a whole one and a string is chosen: request 8 is a whole one too, and 7 is
        // ignored.
        pending = history.summarize(chosenFilter(), intonationOf());
        return;
    }
    pending = history.summarize(chosenFilter(), intonationOf(), true);
    // Remembered for showSummary, which must then leave the days, timing, map and choices alone.
    pendingIntonationOnly = true;
}

// Receives the answers of the history, including those to requests that have since been replaced.
// pendingIntonationOnly belongs to the last request, so it may be read once the number has been
// found to match.
void ProgressDialog::showSummary(quint64 request, const historystats::Summary& summary)
{
    if (request != pending)
        return; // an answer to a question asked before the filters changed
    // From here on isUpToDate returns true, already before the charts below are redrawn.
    pending = 0;
    showTotals(summary);
    if (!pendingIntonationOnly) {
        showDays(summary.days, summary.weekly);
        showTiming(summary.timing, summary.weekly);
        showMap(summary);
        offerIntonationChoices(summary);
    }
    showIntonation(summary.intonation, summary.weekly);
}

void ProgressDialog::showTotals(const historystats::Summary& summary)
{
    // Right first time is the figure that counts: a note put right after a wrong one is counted
    // apart, as the summary of a session counts it.
    const int percent =
        summary.asked == 0 ? 0 : qRound(100.0 * summary.rightFirstTime / double(summary.asked));
    QString text;
    if (!summary.available) {
        text = tr("The practice history cannot be read just now.");
    } else if (summary.answers == 0) {
        text = tr("No answers yet for this choice.");
    } else {
        // tr puts the count in place of %n and picks the plural form; arg then fills %1 and %2.
        // The percent sign after %1 is plain text.
        text = tr("%n notes asked: %1% right first time, best streak %2.", nullptr, summary.asked)
                   .arg(percent)
                   .arg(summary.bestStreak);
        if (summary.corrected > 0)
            text += QLatin1Char(' ') +
                    tr("%n put right after a wrong note.", nullptr, summary.corrected);
    }
    // Added after whichever sentence was chosen above, so even a history with no answers for this
    // choice can mention some that are waiting.
    if (summary.unstored > 0)
        text += QLatin1Char(' ') +
                tr("%n answers of the last moments are still waiting to be stored and are not "
                   "counted yet.",
                   nullptr, static_cast<int>(summary.unstored));
    lblSummary->setText(text);
}

void ProgressDialog::offerIntonationChoices(const historystats::Summary& summary)
{
    // Read before clear removes the items. The choice is found again by its data, not its
    // position, as the strings and notes on offer change with the filters.
    const QVariant keep = cboIntonationOf->currentData();
    // Clearing and filling the box changes its current index. Without the blocker that would call
    // askForIntonation and send a new request from inside the handling of this one.
    const QSignalBlocker quiet(cboIntonationOf);
    cboIntonationOf->clear();
    cboIntonationOf->addItem(tr("Every note"));
    // Strings go in as negative numbers and notes as positive ones, which is how intonationOf
    // tells them apart.
    for (const int s : summary.measuredStrings)
        cboIntonationOf->addItem(tr("String %1").arg(s), -s);
    for (const int midi : summary.measuredNotes)
        cboIntonationOf->addItem(QString::fromStdString(music::noteName(midi, 0)), midi);
    cboIntonationOf->setCurrentIndex(keep.isValid() ? std::max(0, cboIntonationOf->findData(keep))
                                                    : 0);
}

// The chart is built anew for each summary, even with no days; it then lies hidden behind the
// message.
void ProgressDialog::showDays(const std::vector<historystats::Day>& days, bool weekly)
{
    showChart(daysView, daysMessage,
              tr("No answers yet for this choice: play some questions and each day's figures "
                 "are charted here."),
              days.empty());
    auto* accuracy = lineOf(Charted::RightFirstTime, tr("Right first time (%)"), this);
    auto* speed = lineOf(Charted::MedianResponse, tr("Median response (s)"), this);
    // The right axis reaches at least 1 second and ends on a whole one: with 2.3 s as the slowest
    // day it runs from 0 to 3.
    double slowest = 1.0;
    for (const auto& day : days) {
        // A day with nothing asked is divided by 1 instead of 0 and is drawn at 0 percent.
        accuracy->append(at(day.date), 100.0 * day.rightFirstTime / std::max(1, day.asked));
        speed->append(at(day.date), day.medianResponseMs / 1000.0);
        slowest = std::max(slowest, day.medianResponseMs / 1000.0);
    }
    QChart* chart =
        shareAndFigureChart(this,
                            weekly ? tr("Right first time and median response time per week")
                                   : tr("Right first time and median response time per day"),
                            days, accuracy, speed, 0, std::ceil(slowest), QStringLiteral("%.1f s"));
    // setChart gives the new chart to the view and hands the old one back to the caller, so it is
    // deleted here, after the view has let go of it. Its series and axes go with it.
    QChart* old = daysView->chart();
    daysView->setChart(chart);
    delete old;
}

void ProgressDialog::showTiming(const std::vector<historystats::Day>& days, bool weekly)
{
    showChart(timingView, timingMessage,
              tr("Timing needs notes played in time: turn on In time in Melodies or Echo, and "
                 "each day's timing is charted here."),
              days.empty());
    auto* inTime = lineOf(Charted::InTime, tr("In time (%)"), this);
    auto* mean = lineOf(Charted::MeanTiming, tr("Mean timing (ms, late above 0)"), this);
    // At least 50 ms either way, so that small differences do not fill the whole height.
    double widest = 50.0;
    for (const auto& day : days) {
        inTime->append(at(day.date), 100.0 * day.inTime / std::max(1, day.timed));
        mean->append(at(day.date), day.meanTimingMs);
        widest = std::max(widest, std::abs(day.meanTimingMs));
    }
    // Rounded up to the next multiple of 50 and used on both sides of 0, which keeps notes in time
    // on the middle line: a mean of -120 ms gives an axis from -150 to 150.
    const double reach = std::ceil(widest / 50.0) * 50.0;
    QChart* chart =
        shareAndFigureChart(this,
                            weekly ? tr("Notes in time and their mean timing per week")
                                   : tr("Notes in time and their mean timing per day"),
                            days, inTime, mean, -reach, reach, QStringLiteral("%+d ms"));
    QChart* old = timingView->chart();
    timingView->setChart(chart);
    delete old;
}

// Chooses between the message, the neck and the keys, and fills the page before bringing it to the
// front.
void ProgressDialog::showMap(const historystats::Summary& summary)
{
    if (summary.answers == 0) {
        mapMessage->setText(tr("No answers yet for this choice: each note asked is shown here, "
                               "on the neck or the keys, by how often it was right first time."));
        map->setCurrentWidget(mapMessage);
        return;
    }
    // On the neck for a fretted instrument, or when the answers know their places; else on the
    // keys. An answer whose place is not known counts at each place its note has in the box.
    const QVariant chosen = cboInstrument->currentData();
    // With all instruments chosen, -1 is looked up, an id that is expected to have no neck.
    const auto chosenNeck = necks.find(chosen.isValid() ? chosen.toInt() : -1);
    const auto& places = summary.places;
    if (!places.empty() || chosenNeck != necks.end()) {
        std::map<std::pair<int, int>, AccuracyCell> cells;
        // The neck is drawn with at least 4 frets. The number of strings starts from the answers
        // themselves, so places can be shown without a chosen neck: answers on strings 2 and 5
        // give five strings.
        int strings = 0, frets = 4;
        for (const auto& [place, tally] : places) {
            cells[place] = {tally.answers, tally.right};
            strings = std::max(strings, place.first);
            frets = std::max(frets, place.second);
        }
        // Adds to the cells and may raise frets, so it has to run before setPlaces. Its result is
        // the full number of strings, including those without answers.
        if (chosenNeck != necks.end())
            strings = std::max(strings, spreadOverTheBox(chosenNeck->first, chosenNeck->second,
                                                         summary.unplacedNotes, cells, frets));
        neck->setPlaces(strings, frets, cells);
        map->setCurrentWidget(neck);
        return;
    }
    std::map<int, AccuracyCell> notes;
    for (const auto& [midi, tally] : summary.notes)
        notes[midi] = {tally.answers, tally.right};
    keys->setNotes(notes);
    map->setCurrentWidget(keys);
}

// Adds to cells and frets, which the caller has already filled from the answers with known places.
// A note's tally counts in full at every place found: 4 answers for a note with two places add 4
// to both, so the cells can sum to more than the answers given.
int ProgressDialog::spreadOverTheBox(int instrument, const fretboard::Neck& shown,
                                     const std::map<int, historystats::Tally>& notes,
                                     std::map<std::pair<int, int>, AccuracyCell>& cells,
                                     int& frets) const
{
    const int count = static_cast<int>(shown.strings.size());
    const fretboard::FretRange whole{0, shown.maxFret};
    const auto box = boxes.find(instrument);
    for (const auto& [midi, tally] : notes) {
        // Without a box for this instrument the whole neck is searched. A note that the box does
        // not hold is looked for on the whole neck next, and one found nowhere adds nothing.
        auto at = fretboard::positionsOf(shown, midi, box != boxes.end() ? box->second : whole);
        if (at.empty())
            at = fretboard::positionsOf(shown, midi, whole);
        for (const fretboard::Position& p : at) {
            // Strings are counted from the highest, 1, as the history counts them.
            AccuracyCell& cell = cells[{count - p.string, p.fret}];
            // Added rather than assigned, as the cell may already hold answers whose place was
            // known. On six strings, p.string 0 becomes string 6 and p.string 5 becomes string 1.
            cell.answers += tally.answers;
            cell.right += tally.right;
            frets = std::max(frets, p.fret);
        }
    }
    return count;
}

// Draws the mean as a line inside a band that reaches one spread above and below it. A day with
// mean 4 and spread 9 has a band from -5 to 13, so widest becomes 13 and the axis runs from -15 to
// 15.
void ProgressDialog::showIntonation(const std::vector<historystats::Day>& days, bool weekly)
{
    showChart(intonationView, intonationMessage,
              tr("Intonation needs answers played into the microphone: the cents of each note "
                 "heard are charted here."),
              days.empty());
    QChart* chart = newChart(this);
    chart->setTitle(weekly ? tr("Intonation of the notes heard: mean and spread of cents per week")
                           : tr("Intonation of the notes heard: mean and spread of cents per day"));
    auto* mean = lineOf(Charted::MeanCents, tr("Mean (cents)"), this);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    double widest = 10.0;
    for (const auto& day : days) {
        mean->append(at(day.date), day.meanCents);
        upper->append(at(day.date), day.meanCents + day.spreadCents);
        lower->append(at(day.date), day.meanCents - day.spreadCents);
        widest = std::max(widest, std::abs(day.meanCents) + day.spreadCents);
    }
    auto* spread = new QAreaSeries(upper, lower);
    spread->setName(tr("Spread (one standard deviation)"));
    spread->setBrush(colourOf(Charted::CentsSpread, this));
    spread->setPen(Qt::NoPen);
    // Added before the mean, so that the line is drawn over the band.
    chart->addSeries(spread);
    chart->addSeries(mean);
    QDateTimeAxis* x = dateAxis(days);
    chart->addAxis(x, Qt::AlignBottom);
    auto* cents = new QValueAxis;
    // Rounded up to a multiple of 5, at least 10 and at most 50; a day reaching beyond 50 cents
    // runs off the chart instead of flattening the others.
    const double limit = std::min(50.0, std::ceil(widest / 5.0) * 5.0);
    cents->setRange(-limit, limit);
    cents->setLabelFormat(QStringLiteral("%+d"));
    chart->addAxis(cents, Qt::AlignLeft);
    // The list type is written out because the two pointers are of different classes, from which
    // no common type would be deduced.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{spread, mean}) {
        s->attachAxis(x);
        s->attachAxis(cents);
    }
    QChart* old = intonationView->chart();
    intonationView->setChart(chart);
    delete old;
}

bool ProgressDialog::isOwnFile(const QString& path) const
{
    return isOneOf(path, ownFiles + QStringList{history.path()});
}

// Tests for an own file itself, although onExportClicked has done so, because it can also be
// called directly.
bool ProgressDialog::exportTo(const QString& path)
{
    if (isOwnFile(path))
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export
    // leaves an existing file as it was. commit also returns false when an earlier write failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    historystats::CsvNames csvNames;
    for (const auto& [id, name] : names)
        csvNames.instruments[QString::number(id)] = name;
    csvNames.input = [](int input) {
        return QString::fromLatin1(originName(static_cast<NoteOrigin>(input)));
    };
    // Reads with an empty filter, not chosenFilter, so the choices in the window do not narrow the
    // export.
    file.write(historystats::toCsv(history.read({}), csvNames).toUtf8());
    return file.commit();
}

void ProgressDialog::onExportClicked()
{
    // Where the user keeps documents, not the folder the program happened to start in.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export History"), QDir(folder).filePath(QStringLiteral("pelicorda-history.csv")),
        tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    // Asked before exportTo, whose false does not tell an own file from one that could not be
    // written. An export that works shows no message.
    if (isOwnFile(path))
        showMessageBox(this, tr("Export History"), tr("The history could not be exported."),
                       ownFileText(shown), kButtonsOk, QMessageBox::Ok);
    else if (!exportTo(path))
        showMessageBox(this, tr("Export History"), tr("The history could not be exported."),
                       tr("%1 could not be written.").arg(shown), kButtonsOk, QMessageBox::Ok);
}

void ProgressDialog::onClearClicked()
{
    // Any answer other than OK leaves the history as it is.
    if (showMessageBox(this, tr("Clear History"), tr("Are you sure?"),
                       tr("Every answer kept so far will be forgotten, for every instrument and "
                          "mode. Weak spots start again from nothing. High scores are kept."),
                       kButtonsOkCancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    history.clear();
    // Comes after the clearing, so the new request follows it, and a summary asked for earlier is
    // dropped by its number.
    refresh();
}
