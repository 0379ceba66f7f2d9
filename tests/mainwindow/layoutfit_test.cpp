// The window's rows at its least size and at a large one, in both themes, for every mode and a
// running session: no control covers another and no text is cut, checked on the widgets'
// geometry; pictures under PELICORDA_SNAPSHOT_DIR for a person to look at.

#include "games/gamemode.h"
#include "mainwindow/mainwindow.h"
#include "practice/sessioncontroller.h"
#include "storage/appsettings.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scorewidget.h"

#include "players.h"
#include "snapshot.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LayoutFit = testsupport::SilentWindowTest;

bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QString describe(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* box = qobject_cast<const QComboBox*>(w))
        text = box->currentText();
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text.left(30));
}

// Whether the control's text needs more room than it has.
bool isCut(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return false;
        if (label->wordWrap())
            return label->heightForWidth(label->width()) > label->height();
        return label->minimumSizeHint().width() > label->width();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()),
                         box->fontMetrics().height());
        return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width() >
               box->width();
    }
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return w->minimumSizeHint().width() > w->width();
    return false;
}

// Every visible control of the window's central area that covers another or is cut short.
std::vector<std::string> faultsOf(QMainWindow& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : window.centralWidget()->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !isControl(w) || isControl(w->parentWidget()))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->text().isEmpty())
            continue;
        controls.push_back(w);
    }
    std::vector<std::string> faults;
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (isCut(controls[i]))
            faults.push_back("cut: " + describe(controls[i]).toStdString());
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (place(controls[i]).intersects(place(controls[j])))
                faults.push_back("overlap: " + describe(controls[i]).toStdString() + " and " +
                                 describe(controls[j]).toStdString());
    }
    return faults;
}

struct Size
{
    int width, height;
};
constexpr Size kSizes[] = {{800, 600}, {1600, 1000}};
constexpr ColourTheme kThemes[] = {ColourTheme::Light, ColourTheme::Dark};

QString pictureName(const std::string& what, Size size, ColourTheme theme)
{
    return QStringLiteral("%1-%2x%3-%4")
        .arg(QString::fromStdString(what).replace(' ', '-').toLower())
        .arg(size.width)
        .arg(size.height)
        .arg(theme == ColourTheme::Dark ? "dark" : "light");
}

} // namespace

TEST_F(LayoutFit, EveryModesOptionRowFitsTheWindowAtEverySize)
{
    for (const ColourTheme theme : kThemes) {
        for (const Size size : kSizes) {
            MainWindow window;
            window.settingsRestore();
            window.applyColourTheme(theme);
            window.resize(size.width, size.height);
            window.show();
            auto* modes = window.findChild<QComboBox*>("cboGameMode");
            ASSERT_NE(modes, nullptr);
            for (int i = 0; i < modes->count(); ++i) {
                modes->setCurrentIndex(i);
                QTest::qWait(20);
                const auto mode = static_cast<GameMode>(modes->itemData(i).toInt());
                SCOPED_TRACE(pictureName(gameModeName(mode), size, theme).toStdString());
                EXPECT_EQ(window.width(), size.width);
                EXPECT_EQ(window.height(), size.height);
                EXPECT_EQ(faultsOf(window), std::vector<std::string>{});
                testsupport::snapshot(window, pictureName(gameModeName(mode), size, theme));
            }
        }
    }
}

TEST_F(LayoutFit, ARunningSessionsHeadingFitsTheWindowAtEverySize)
{
    for (const ColourTheme theme : kThemes) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(pictureName("session", size, theme).toStdString());
            testsupport::resetStoredSettings();
            MainWindow window;
            window.settingsRestore();
            window.applyColourTheme(theme);
            window.resize(size.width, size.height);
            window.show();
            testplay::listenToKeys(window);
            window.findChild<QComboBox*>("cboSession")->setCurrentIndex(1);
            window.findChild<QPushButton*>("cmdStartSession")->click();
            for (int tick = 0; tick < SessionController::kCountdownFrom; ++tick)
                window.sessionControl().onCountdownTick();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.sessionControl().isRunning(); }));
            for (int answered = 0; answered < 2; ++answered) {
                const int asked = testplay::expected(window);
                ASSERT_GE(asked, 0);
                testplay::press(window, asked);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return testplay::expected(window) >= 0; }));
            QTest::qWait(20);
            EXPECT_EQ(faultsOf(window), std::vector<std::string>{});
            testsupport::snapshot(window, pictureName("session", size, theme));
            window.settings().useMidiInput = false;
        }
    }
}

// At 1600x1000 the window kept to its first size with a wide empty band: the staff and the neck
// take the room they are given.
TEST_F(LayoutFit, TheStaffAndTheNeckGrowWithTheWindow)
{
    for (const bool neck : {false, true}) {
        std::vector<int> heights;
        std::vector<double> spaces;
        for (const Size size : kSizes) {
            testsupport::resetStoredSettings();
            MainWindow window;
            window.settingsRestore();
            if (neck)
                window.findChild<QAction*>("actionFretboardView")->trigger();
            window.resize(size.width, size.height);
            window.show();
            QTest::qWait(20);
            QWidget* view = neck ? static_cast<QWidget*>(window.fretboardView()) : window.staff();
            ASSERT_TRUE(view->isVisible());
            heights.push_back(view->height());
            spaces.push_back(window.staff()->space());
            testsupport::snapshot(window,
                                  pictureName(neck ? "neck" : "staff", size, ColourTheme::Light));
        }
        EXPECT_GT(heights[1], heights[0] * 3 / 2) << (neck ? "the neck" : "the staff");
        if (!neck) {
            EXPECT_GT(spaces[1], spaces[0] * 1.3) << "the staff is drawn larger";
        }
    }
}
