#pragma once

// The pieces Progress draws its charts with: a chart in the window's theme, a date axis, one
// colour per thing charted, and a chart that gives way to the sentence saying what it needs.

#include "storage/historystats.h"

#include <QColor>
#include <QString>

#include <vector>

class QChart;
class QChartView;
class QDate;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QStackedWidget;
class QWidget;

namespace progresscharts {

bool darkPalette(const QWidget* widget);
QChart* newChart(const QWidget* owner);
QDateTimeAxis* dateAxis(const std::vector<historystats::Day>& days);
// A date's place on a date axis.
qreal at(const QDate& date);

// One colour for each thing charted, the same hue in both themes, lighter on the dark one so it
// reads there.
enum class Charted
{
    RightFirstTime,
    MedianResponse,
    MeanCents,
    CentsSpread,
    InTime,
    MeanTiming,
};

QColor colourOf(Charted what, const QWidget* owner);
QLineSeries* lineOf(Charted what, const QString& name, const QWidget* owner);

// A chart over the days of two lines: a share in percent on the left axis, and another figure
// on the right one from `low` to `high`, its labels in `format`.
QChart* shareAndFigureChart(const QWidget* owner, const QString& title,
                            const std::vector<historystats::Day>& days, QLineSeries* share,
                            QLineSeries* figure, double low, double high, const QString& format);

// A chart, or in its place the sentence that says what it needs.
QStackedWidget* chartOrMessage(QChartView* view, QLabel*& message, QWidget* parent);
void showChart(QChartView* view, QLabel* message, const QString& needs, bool empty);

} // namespace progresscharts
