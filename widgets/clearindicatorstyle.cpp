/*
 * Draws check boxes and radio buttons through the base style, then strokes a clearer edge over the
 * enabled ones. The edge's colour is worked out from the option's palette at each drawing, so it
 * follows a change of palette.
 */
#include "widgets/clearindicatorstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Of the window's text: 55% gives 4.2:1 on a dark window and 4.6:1 on a light one.
constexpr double kTowardsText = 0.55;

} // namespace

ClearIndicatorStyle::ClearIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

// Mixes each channel by itself: a window at 0.2 with text at 1.0 gives 0.2 + 0.55 * 0.8 = 0.64.
QColor ClearIndicatorStyle::edgeColour(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const auto mix = [](double a, double b) { return a + kTowardsText * (b - a); };
    return QColor::fromRgbF(static_cast<float>(mix(window.redF(), text.redF())),
                            static_cast<float>(mix(window.greenF(), text.greenF())),
                            static_cast<float>(mix(window.blueF(), text.blueF())));
}

void ClearIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const
{
    // The base style goes first, or its own edge would cover the new one.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool box = element == PE_IndicatorCheckBox;
    const bool radio = element == PE_IndicatorRadioButton;
    if ((!box && !radio) || !(option->state & State_Enabled))
        return;
    // Keyboard focus keeps the style's highlighted edge.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(edgeColour(option->palette), 1.0));
    // Half a pixel inwards, so the one-pixel pen fills whole pixels inside the rectangle: a side
    // from 0 to 13 is stroked at 0.5 and 12.5.
    const QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (box)
        painter->drawRect(edge);
    else
        painter->drawEllipse(edge);
    painter->restore();
}

void ClearIndicatorStyle::installOverFusion()
{
    QStyle* current = QApplication::style();
    // The first test keeps a second call from wrapping the style again.
    if (qobject_cast<ClearIndicatorStyle*>(current) ||
        current->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    // Wraps a fresh Fusion, not `current`, because setStyle() deletes the application's old style.
    // The proxy owns its base and the application owns the proxy.
    QApplication::setStyle(
        new ClearIndicatorStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}
