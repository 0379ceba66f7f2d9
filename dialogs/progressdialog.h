#pragma once

// Where the player stands, from the practice history: the notes asked and how many were right
// first time (corrections apart) with the best streak, those and the median response time per
// day (per week past a month), the notes on the neck or the keys (a heat map), and the
// intonation of the notes heard (mean and spread of their cents). An empty chart says what it
// needs. Filtered by instrument, mode and period; the history can be exported as CSV or
// cleared.

#include "music/fretboard.h"
#include "storage/answerhistory.h"
#include "widgets/accuracymap.h"

#include <QDialog>

#include <map>

class QChartView;
class QComboBox;
class QLabel;
class QStackedWidget;

class ProgressDialog : public QDialog
{
    Q_OBJECT

public:
    // `instruments`: names by id. The filters start on `mode` and `instrument`.
    ProgressDialog(AnswerHistory& history, std::map<int, QString> instruments, int mode,
                   int instrument, QWidget* parent = nullptr);

    // The program's own files (its store and log; the history is known already), which an
    // export never writes onto.
    void setOwnFiles(const QStringList& files) { ownFiles = files; }
    // The necks of the fretted instruments by id, and the box in use on one of them: their notes
    // are shown on the neck, an answer with no place known at its note's places in the box.
    void setNecks(std::map<int, fretboard::Neck> fretted) { necks = std::move(fretted); }
    void setBox(int instrument, fretboard::FretRange frets) { boxes[instrument] = frets; }
    // Writes the history, all of it, to a CSV file; false when it could not be written or is
    // one of the program's own files.
    bool exportTo(const QString& path);

public slots:
    void refresh();
    void onExportClicked();
    void onClearClicked();

    // The figures asked for last are shown: the history sums them up on its own thread.
    bool isUpToDate() const { return pending == 0; }

private:
    // One of the program's own files, or the history itself.
    bool isOwnFile(const QString& path) const;
    history::Filter chosenFilter() const;
    historystats::IntonationOf intonationOf() const;
    void askForIntonation();
    void showSummary(quint64 request, const historystats::Summary& summary);
    void showTotals(const historystats::Summary& summary);
    void showDays(const std::vector<historystats::Day>& days, bool weekly);
    void showMap(const historystats::Summary& summary);
    // Counts the notes at their places in the instrument's box; the strings of its neck.
    int spreadOverTheBox(int instrument, const fretboard::Neck& shown,
                         const std::map<int, historystats::Tally>& notes,
                         std::map<std::pair<int, int>, AccuracyCell>& cells, int& frets) const;
    void showIntonation(const std::vector<historystats::Day>& days, bool weekly);
    // The notes played in time: the share in time and the mean timing, per day or week.
    void showTiming(const std::vector<historystats::Day>& days, bool weekly);
    // The strings and notes whose cents were measured, offered for the intonation chart.
    void offerIntonationChoices(const historystats::Summary& summary);

    quint64 pending = 0; // the request whose figures are awaited, 0 for none
    bool pendingIntonationOnly = false;
    QStringList ownFiles;
    std::map<int, fretboard::Neck> necks;
    std::map<int, fretboard::FretRange> boxes;

    AnswerHistory& history;
    std::map<int, QString> names;
    QComboBox* cboInstrument = nullptr;
    QComboBox* cboMode = nullptr;
    QComboBox* cboPeriod = nullptr;
    QLabel* lblSummary = nullptr;
    QChartView* daysView = nullptr;
    QLabel* daysMessage = nullptr; // what an empty chart needs
    QLabel* mapMessage = nullptr;
    QLabel* intonationMessage = nullptr;
    QStackedWidget* map = nullptr; // the neck or the keys
    AccuracyNeck* neck = nullptr;
    AccuracyKeys* keys = nullptr;
    QChartView* intonationView = nullptr;
    QChartView* timingView = nullptr;
    QLabel* timingMessage = nullptr;
    QComboBox* cboIntonationOf = nullptr; // every note, one string, or one note
};
