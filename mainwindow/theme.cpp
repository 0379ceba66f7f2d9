// The light and dark themes. This Qt has no colour-scheme hint, so the system palette's
// window colour at start-up tells which theme the desktop uses.

#include "mainwindow/mainwindow.h"

#include "mainwindow/themecolours.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scorewidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

namespace {

QColor blend(const QColor& a, const QColor& b, double weightA)
{
    return QColor::fromRgbF(static_cast<float>(weightA * a.redF() + (1 - weightA) * b.redF()),
                            static_cast<float>(weightA * a.greenF() + (1 - weightA) * b.greenF()),
                            static_cast<float>(weightA * a.blueF() + (1 - weightA) * b.blueF()));
}

QPalette paletteOf(const char* window, const char* text, const char* base, const char* alternate,
                   const char* button)
{
    // setColor() without a group sets the active, inactive and disabled colours alike. Colours for
    // disabled widgets must therefore be set after this function returns, or they are overwritten.
    QPalette p;
    p.setColor(QPalette::Window, QColor(window));
    p.setColor(QPalette::WindowText, QColor(text));
    p.setColor(QPalette::Base, QColor(base));
    p.setColor(QPalette::AlternateBase, QColor(alternate));
    p.setColor(QPalette::Text, QColor(text));
    p.setColor(QPalette::Button, QColor(button));
    p.setColor(QPalette::ButtonText, QColor(text));
    p.setColor(QPalette::Highlight, QColor("#0078D7"));
    p.setColor(QPalette::HighlightedText, QColor("#FFFFFF"));
    return p;
}

} // namespace

QPalette MainWindow::lightPalette()
{
    return paletteOf("#F0F0F0", "#000000", "#FFFFFF", "#F5F5F5", "#F0F0F0");
}

QPalette MainWindow::darkPalette()
{
    QPalette p = paletteOf("#2D2D2D", "#DCDCDC", "#1E1E1E", "#282828", "#3C3C3C");
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#787878"));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor("#787878"));
    return p;
}

// Leaves the application on the platform's palette, so the caller must apply a theme afterwards,
// as detectColourTheme() does.
ColourTheme MainWindow::systemTheme()
{
    // An empty palette hands the application back the platform's own, which says what the
    // desktop uses now; ours is set again right after.
    QApplication::setPalette(QPalette());
    // Lightness runs from 0 to 255 and is split in the middle: a window of #2D2D2D has 45 and
    // counts as dark, one of #F0F0F0 has 240 and counts as light.
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? ColourTheme::Dark
                                                                             : ColourTheme::Light;
}

void MainWindow::detectColourTheme()
{
    applyColourTheme(systemTheme());
}

void MainWindow::applyListeningButtonStyle()
{
    // A style sheet takes the palette's colours when it is set: set it again after a theme
    // change, or the text keeps the old theme's colour.
    if (!cmdListening)
        return;
    cmdListening->setStyleSheet({});
    // The palette() names hold no colour themselves, so the same text serves both themes.
    cmdListening->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; background: transparent; "
                       "padding: 0 4px; color: palette(window-text); }"
                       "QToolButton:focus { border-color: palette(highlight); }"));
}

void MainWindow::applyColourTheme(ColourTheme chosen)
{
    theme = chosen;
    QApplication::setPalette(theme == ColourTheme::Dark ? darkPalette() : lightPalette());
    applyListeningButtonStyle();
    if (sessions && cmdStartSession)
        updateStartButtonStyle();
    softenDisabledColours();
    applyIconTint();
    if (score)
        score->setColourTheme(theme);
    if (fretboard)
        fretboard->setColourTheme(theme);
    applyPromptColour();
    applyFeedbackColour();
    if (lblDiagnostics)
        lblDiagnostics->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-weight: bold; padding: 0 6px; }")
                .arg(themeColourName(ThemeColour::Warning, theme)));
}

void MainWindow::softenDisabledColours()
{
    QPalette p = QApplication::palette();
    // Blends start from the active colours, which this method leaves alone, so running it again
    // doesn't fade the disabled ones further.
    const QColor button = p.color(QPalette::Active, QPalette::Button);
    const QColor buttonText = p.color(QPalette::Active, QPalette::ButtonText);
    const QColor window = p.color(QPalette::Active, QPalette::Window);
    const QColor windowText = p.color(QPalette::Active, QPalette::WindowText);
    // In the dark theme, text of 220 on a button of 60 gives 0.4 * 220 + 0.6 * 60 = 124, or
    // #7C7C7C.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, blend(buttonText, button, 0.4));
    p.setColor(QPalette::Disabled, QPalette::WindowText, blend(windowText, window, 0.4));
    p.setColor(QPalette::Disabled, QPalette::Text, blend(windowText, window, 0.4));
    QApplication::setPalette(p);
}

// Keeps the untinted icons as the source for every later tint. It has to run before
// applyIconTint(), which replaces the buttons' icons: insert() overwrites an earlier entry, so a
// later run would record tinted ones.
void MainWindow::recordButtonIcons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (!button->icon().isNull())
            buttonIcons.insert(button, button->icon());
    }
}

void MainWindow::applyIconTint()
{
    // The icons are drawn as single-colour masks and take the palette's button text colour.
    const QPalette p = QApplication::palette();
    const QColor normal = p.color(QPalette::Active, QPalette::ButtonText);
    const QColor disabled = p.color(QPalette::Disabled, QPalette::ButtonText);
    for (auto it = buttonIcons.cbegin(); it != buttonIcons.cend(); ++it) {
        // Used without a check, so a recorded button must still exist whenever the theme changes.
        QAbstractButton* button = it.key();
        const qreal ratio = button->devicePixelRatioF();
        auto tinted = [&](QIcon::Mode mode, const QColor& colour) {
            const QPixmap source = it.value().pixmap(button->iconSize(), ratio, mode);
            // The size is in device pixels: an icon of 16x16 at ratio 2 needs 32x32. Setting the
            // ratio before painting makes the source land at its own size.
            QPixmap out(source.size());
            out.setDevicePixelRatio(source.devicePixelRatio());
            // A new pixmap's contents are undefined, and leftovers would show up as part of the
            // mask.
            out.fill(Qt::transparent);
            QPainter painter(&out);
            painter.drawPixmap(0, 0, source);
            // SourceIn keeps the alpha already drawn and replaces the colour, so half-transparent
            // edge pixels stay half transparent in the new colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(out.rect(), colour);
            return out;
        };
        QIcon icon;
        icon.addPixmap(tinted(QIcon::Normal, normal), QIcon::Normal);
        // With a disabled pixmap supplied, Qt doesn't make its own greyed version from the normal
        // one.
        icon.addPixmap(tinted(QIcon::Disabled, disabled), QIcon::Disabled);
        button->setIcon(icon);
    }
}
