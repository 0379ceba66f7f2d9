#pragma once

// Where the player stands, from the practice history: accuracy and median response time per
// day, accuracy per note on the neck or the keys (a heat map), and the intonation of the notes
// heard per day (mean and spread of their cents). Filtered by instrument, mode and period; the
// history can be exported as CSV or cleared.

#include "storage/answerhistory.h"

#include <QDialog>

#include <map>

class QChartView;
class QComboBox;
class QLabel;
class AccuracyKeys;
class AccuracyNeck;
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
    void showDays(const std::vector<historystats::Day>& days);
    void showMap(const historystats::Summary& summary);
    void showIntonation(const std::vector<historystats::Day>& days);
    // The strings and notes whose cents were measured, offered for the intonation chart.
    void offerIntonationChoices(const historystats::Summary& summary);

    quint64 pending = 0; // the request whose figures are awaited, 0 for none
    bool pendingIntonationOnly = false;
    QStringList ownFiles;

    AnswerHistory& history;
    std::map<int, QString> names;
    QComboBox* cboInstrument = nullptr;
    QComboBox* cboMode = nullptr;
    QComboBox* cboPeriod = nullptr;
    QLabel* lblSummary = nullptr;
    QChartView* daysView = nullptr;
    QStackedWidget* map = nullptr; // the neck or the keys
    AccuracyNeck* neck = nullptr;
    AccuracyKeys* keys = nullptr;
    QChartView* intonationView = nullptr;
    QComboBox* cboIntonationOf = nullptr; // every note, one string, or one note
};
