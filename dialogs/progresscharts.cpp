/*
 * Builds the Qt chart parts that a window fills with daily figures, in light or dark colours taken
 * from the palette of the widget handed in. Lines come from lineOf, get their points through at,
 * and go with the days into shareAndFigureChart, which adds the axes. A view has to pass through
 * chartOrMessage once before showChart can switch between it and its message.
 */
#include "dialogs/progresscharts.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QStackedWidget>
#include <QValueAxis>

#include <algorithm>

namespace progresscharts {

bool darkPalette(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

// The chart comes back without an owner: the caller hands it to a view or deletes it.
QChart* newChart(const QWidget* owner)
{
    auto* chart = new QChart;
    chart->setTheme(darkPalette(owner) ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

QDateTimeAxis* dateAxis(const std::vector<historystats::Day>& days)
{
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("d MMM"));
    if (!days.empty()) {
        const QDateTime first = days.front().date.startOfDay();
        const QDateTime last = days.back().date.startOfDay();
        // Half a day is added at both ends, so a single day still gets a range of 24 hours and the
        // outer points stand clear of the edges. The days must come oldest first.
        axis->setRange(first.addSecs(-12 * 3600), last.addSecs(12 * 3600));
        // One tick more than there are days, kept between 2 and 8: 1 day gives 2, 30 days give 8.
        axis->setTickCount(static_cast<int>(std::clamp<std::size_t>(days.size() + 1, 2, 8)));
    }
    return axis;
}

qreal at(const QDate& date)
{
    // Milliseconds since the epoch, the unit of a QDateTimeAxis, from the start of the day as in
    // dateAxis.
    return qreal(date.startOfDay().toMSecsSinceEpoch());
}

QColor colourOf(Charted what, const QWidget* owner)
{
    const bool dark = darkPalette(owner);
    switch (what) {
    case Charted::RightFirstTime:
        return dark ? QColor(86, 196, 110) : QColor(30, 130, 60);
    case Charted::MedianResponse:
        return dark ? QColor(120, 170, 255) : QColor(40, 90, 200);
    case Charted::MeanCents:
        return dark ? QColor(240, 160, 80) : QColor(190, 100, 20);
    case Charted::InTime:
        return dark ? QColor(80, 200, 190) : QColor(0, 120, 110);
    case Charted::MeanTiming:
        return dark ? QColor(200, 150, 240) : QColor(120, 60, 170);
    case Charted::CentsSpread: {
        QColor band = colourOf(Charted::MeanCents, owner);
        band.setAlpha(60);
        return band;
    }
    }
    return {};
}

QChart* shareAndFigureChart(const QWidget* owner, const QString& title,
                            const std::vector<historystats::Day>& days, QLineSeries* share,
                            QLineSeries* figure, double low, double high, const QString& format)
{
    QChart* chart = newChart(owner);
    chart->setTitle(title);
    chart->addSeries(share);
    chart->addSeries(figure);
    QDateTimeAxis* x = dateAxis(days);
    chart->addAxis(x, Qt::AlignBottom);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d%%"));
    chart->addAxis(percent, Qt::AlignLeft);
    auto* right = new QValueAxis;
    right->setRange(low, high);
    right->setLabelFormat(format);
    chart->addAxis(right, Qt::AlignRight);
    // Both the series and the axis must be in the chart before they are attached.
    share->attachAxis(x);
    share->attachAxis(percent);
    figure->attachAxis(x);
    figure->attachAxis(right);
    return chart;
}

QLineSeries* lineOf(Charted what, const QString& name, const QWidget* owner)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colourOf(what, owner));
    pen.setWidthF(2.0);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

QStackedWidget* chartOrMessage(QChartView* view, QLabel*& message, QWidget* parent)
{
    auto* stack = new QStackedWidget(parent);
    message = new QLabel(stack);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // Built from the view's name, which therefore has to be set before this call.
    message->setObjectName(view->objectName() + QStringLiteral("Message"));
    stack->addWidget(view);
    stack->addWidget(message);
    return stack;
}

void showChart(QChartView* view, QLabel* message, const QString& needs, bool empty)
{
    // Adding the view to the stack made the stack its parent; for a view outside a stack this is
    // null.
    auto* stack = qobject_cast<QStackedWidget*>(view->parentWidget());
    message->setText(needs);
    stack->setCurrentWidget(empty ? static_cast<QWidget*>(message) : view);
}

} // namespace progresscharts
