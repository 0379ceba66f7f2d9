#pragma once

// The application's style with check boxes and radio buttons that can be seen: Fusion draws an
// indicator's edge a shade darker than the window, which on a dark window is all but invisible
// (about 1.2:1). This style draws the edge again in a colour between the window's text and the
// window, at least 3:1 against the window, as marks that carry meaning need; the mark itself is
// the style's own. Disabled indicators are left as the style draws them.

#include <QProxyStyle>

class ClearIndicatorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes the base style (the application's when null).
    explicit ClearIndicatorStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The edge's colour on a palette: how far towards the text the window's colour is moved.
    static QColor edgeColour(const QPalette& palette);

    // Puts the style in place once, over Fusion only: another style draws its own indicators.
    static void installOverFusion();
};
