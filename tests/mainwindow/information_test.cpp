// The information dialogs in a running window: Getting Started, What's New, each mode's page and
// About, opened from the Help menu and at start-up.

#include "dialogs/aboutdialog.h"
#include "dialogs/gamemodeinfodialog.h"
#include "dialogs/gettingstarteddialog.h"
#include "dialogs/infodialogframe.h"
#include "dialogs/optionsdialog.h"
#include "dialogs/whatsnewdialog.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "platform/updatechecker.h"
#include "storage/appsettings.h"

#include "answerdialogs.h"
#include "snapshot.h"
#include "windowtest.h"
#include "versionserver.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Adds nothing to its base, which does the set-up. The type gives these tests a suite name of
// their own.
struct Information : testsupport::SilentWindowTest
{
};

using testsupport::DialogCloser;

TEST_F(Information, WhatsNewComesOnceAfterAnUpdateAndGettingStartedOnAFreshHome)
{
    MainWindow window;
    window.settingsRestore();
    struct Case
    {
        const char* stored;
        bool updated;
    };
    // The running version is 3.001. An older stored version brings the dialog; none at all, the
    // same one, one that is no number and one from the future do not. In all five cases the stored
    // value ends as 3.001, so the question is settled for the next start.
    for (const Case c : {Case{"", false}, Case{"2.950", true}, Case{"3.001", false},
                         Case{"garbage", false}, Case{"9.000", false}}) {
        // An empty string stands for a home where nothing was stored, so the key is removed and
        // not set to an empty value.
        if (*c.stored)
            QSettings().setValue("WhatsNew/LastVersion", c.stored);
        else
            QSettings().remove("WhatsNew/LastVersion");
        // Made before the offer, because a dialog that waits for the user has to find something
        // ready to close it. It notes the class name of what it saw, and a new one for each case
        // starts with an empty list.
        DialogCloser closer;
        EXPECT_EQ(window.offerWhatsNew(), c.updated) << c.stored;
        EXPECT_EQ(QSettings().value("WhatsNew/LastVersion").toString(), "3.001") << c.stored;
        EXPECT_EQ(closer.seen, c.updated ? QStringList{"WhatsNewDialog"} : QStringList{})
            << c.stored;
    }
    {
        // Started again on the same version: nothing.
        DialogCloser again;
        // The last pass of the loop left 3.001 stored, which is what a second start finds.
        EXPECT_FALSE(window.offerWhatsNew());
        EXPECT_TRUE(again.seen.isEmpty());
    }

    // A fresh home shows Getting Started; ticking "Don't show this again" ends that.
    ASSERT_TRUE(window.settings().showGettingStarted);
    testsupport::whenOpen<GettingStartedDialog>([](GettingStartedDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pelicorda - Getting Started");
        dialog.setDontShowAgain(true);
        // The guide is closed by rejecting it, and the tick must be kept all the same: there is no
        // separate step that confirms it.
        dialog.reject();
    });
    window.offerGettingStarted();
    EXPECT_FALSE(window.settings().showGettingStarted);
    // Were the guide to open again, this would close it and list it, so the test would fail on the
    // check below and not wait for a user.
    DialogCloser none;
    window.offerGettingStarted();
    EXPECT_TRUE(none.seen.isEmpty());
}

TEST_F(Information, GettingStartedFollowsTheInputAndItsLevelAndAppliesTheLearningStyle)
{
    GettingStartedDialog dialog;
    auto* hint = dialog.findChild<QLabel*>("lblHint");
    dialog.show();
    dialog.setInput("Computer Keyboard", true);
    EXPECT_FALSE(dialog.vuMeter()->isVisible());
    EXPECT_EQ(hint->text(), "Keys have no level to set: just play.");
    // The level signal is sent by hand, which tests the hint without any sound coming in. With
    // keys as the input the same signal must change nothing.
    emit dialog.vuMeter()->levelStateChanged(VuMeter::Clipping);
    EXPECT_EQ(hint->text(), "Keys have no level to set: just play.")
        << "the hidden meter says nothing";
    dialog.setInput("USB <Mic>", false);
    EXPECT_TRUE(dialog.vuMeter()->isVisible());
    // A device name is plain text put into a label that shows markup, so its angle brackets must
    // arrive escaped. Unescaped, the part in brackets could be taken for a tag and vanish.
    EXPECT_EQ(dialog.findChild<QLabel*>("lblInput")->text(), "Listening to <b>USB &lt;Mic&gt;</b>");
    // After the input changes the hint follows the state the meter has at that moment, without
    // waiting for the next level signal.
    EXPECT_EQ(hint->text(), GettingStartedDialog::hintFor(dialog.vuMeter()->state(), false));
    emit dialog.vuMeter()->levelStateChanged(VuMeter::Clipping);
    EXPECT_EQ(hint->text(), "<b>Too loud: the input is clipping.</b> Turn the input gain down.");
    // The second argument chooses between two wordings for a quiet input: with true the hint
    // speaks of the background noise, with false it leaves that out.
    EXPECT_TRUE(GettingStartedDialog::hintFor(VuMeter::TooQuiet, true)
                    .contains("over the background noise"));
    EXPECT_FALSE(GettingStartedDialog::hintFor(VuMeter::TooQuiet, false).contains("background"));
    EXPECT_TRUE(GettingStartedDialog::guideHtml().contains("Pelicorda"));
    // No placeholder is left, so the text meant for it was filled in.
    EXPECT_FALSE(GettingStartedDialog::guideHtml().contains("%1"));

    // In the window: the settings button nests the settings dialog, and the fretboard choice
    // is applied when the guide closes.
    MainWindow window;
    window.settingsRestore();
    window.show();
    QStringList nested;
    testsupport::whenOpen<GettingStartedDialog>([&](GettingStartedDialog& guide) {
        EXPECT_FALSE(guide.fretboardView());
        // Set up before the button is clicked, as the click opens the settings on top of the
        // guide. Once they are closed, control comes back here and the guide can still be changed.
        testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& options) {
            nested << options.objectName();
            options.reject();
        });
        guide.findChild<QPushButton*>("cmdSettings")->click();
        guide.setFretboardView(true);
        guide.reject();
    });
    window.findChild<QAction*>("actionGettingStarted")->trigger();
    // Exactly one entry shows that the settings opened, and opened once. An empty list would mean
    // that the button did nothing.
    EXPECT_EQ(nested, QStringList{"OptionsDialog"});
    EXPECT_TRUE(window.settings().fretboardView);
    EXPECT_TRUE(window.isCalibrating()) << "listening to audio, the noise is learnt again";
}

// A pianist who chose the 61-key piano got its whole range, C2 to C7, and a first question of E6
// on three ledger lines; the guide never said the computer's keyboard could be played.
TEST_F(Information, AFirstRunChoosesTheInstrumentABeginnersRangeAndTheInput)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    ASSERT_TRUE(window.settings().showGettingStarted);
    QString offered;
    testsupport::whenOpen<GettingStartedDialog>([&](GettingStartedDialog& guide) {
        auto* instrument = guide.findChild<QComboBox*>("cboInstrument");
        ASSERT_NE(instrument, nullptr);
        instrument->setCurrentIndex(instrument->findText("Piano / keyboard 61-key"));
        const auto* beginner = guide.findChild<QCheckBox*>("chkBeginner");
        // Read after the instrument is chosen, because the range offered depends on it. The text
        // is copied out of the handler so that it can be checked once the guide has closed.
        offered = beginner->text();
        EXPECT_TRUE(beginner->isChecked()) << "offered on a first run";
        guide.findChild<QRadioButton*>("rdoComputerKeyboard")->click();
        guide.findChild<QCheckBox*>("chkNoteName")->setChecked(false);
        testsupport::snapshot(guide, "getting-started-first-run");
        guide.reject();
    });
    window.offerGettingStarted();
    EXPECT_TRUE(GettingStartedDialog::guideHtml().contains("computer's own keyboard"));
    EXPECT_EQ(offered, "Start with a range that suits a beginner: G3 to C5");
    // The choices made in the guide reach the window's settings although the guide was closed by
    // rejecting it.
    EXPECT_EQ(window.settings().instrumentId, 4);
    EXPECT_TRUE(window.inputControl().isComputerKeyboardInUse());
    // The setting and the tick in the menu are checked separately, as the two have to agree after
    // the guide has changed one of them.
    EXPECT_FALSE(window.settings().showQuestionNoteName);
    EXPECT_FALSE(window.findChild<QAction*>("actionShowNoteName")->isChecked());
    // The notes are drawn by chance, so one question would prove little. Skipping and then ticking
    // the flow brings the next question without an answer or a wait.
    for (int question = 0; question < 30; ++question) {
        window.questionFlow().skipQuestion();
        window.questionFlow().tick();
        ASSERT_TRUE(window.currentGame()->expectedNote());
        const auto asked = window.currentGame()->expectedNote()->midi;
        // The limits are wider than the range offered: G3 is 55 and C5 is 72, and the test allows
        // seven semitones more at each end, 48 to 79. An E6, 88, would fail.
        EXPECT_GE(asked, 48) << "under C3";
        EXPECT_LE(asked, 79) << "over G5";
    }
    window.inputControl().connectAudio({});
}

// Goes through the modes the program offers, so a mode added to that list is tested without a
// change here and needs a page with an Options heading.
TEST_F(Information, EachModesPageTellsItsRulesAndHowItsScored)
{
    for (const GameModeChoice& choice : gameModeChoices()) {
        const QString name = QString::fromStdString(gameModeName(choice.mode));
        GameModeInfoDialog dialog(nullptr, choice.mode);
        EXPECT_EQ(dialog.windowTitle(), "Pelicorda - " + name);
        EXPECT_EQ(dialog.findChild<QLabel*>("lblTitle")->text(), name);
        const QString mode = GameModeInfoDialog::modeHtml(choice.mode);
        const QString sessions = GameModeInfoDialog::sessionHtml(choice.mode);
        EXPECT_TRUE(mode.startsWith("<p>")) << name.toStdString();
        EXPECT_TRUE(mode.contains("<h3>Options</h3>")) << name.toStdString();
        // This mode has its own rules for moving on and no list of sessions, so the checks on
        // scoring that follow do not apply to it.
        if (choice.mode == GameMode::StepByStep) {
            EXPECT_TRUE(mode.contains("It starts with 3 notes")) << mode.toStdString();
            EXPECT_TRUE(mode.contains("2 times running (3 times for the newest note)"))
                << mode.toStdString();
            EXPECT_FALSE(sessions.contains("<ul>"));
            continue;
        }
        // The same sentence must stand on the page of every mode that gets this far. By its rule a
        // right note brings 100 to 200 points, and two different wrong notes cost 50.
        EXPECT_TRUE(sessions.contains(
            "<li><b>Set of questions</b>: each right note scores 100 points, plus up to 100 "
            "more the faster you play it, and each different wrong note loses 25.</li>"));
        EXPECT_TRUE(
            sessions.endsWith("<p>" + GameModeInfoDialog::bestScoresText(choice.mode) + "</p>"));
        // In these two modes the question brings its own key, so their text must not end by tying
        // best scores to the key, scale and box being practised.
        const bool ownKey =
            choice.mode == GameMode::Melodies || choice.mode == GameMode::KeySignatures;
        // Comparing the two truth values tests both directions: the ending must be there for the
        // other modes and must be missing for these two.
        EXPECT_EQ(sessions.endsWith("instrument, key, scale and box.</p>"), !ownKey)
            << name.toStdString();
    }
    for (const GameMode mode : {GameMode::RandomNotes, GameMode::NoteHunt, GameMode::Intervals})
        EXPECT_TRUE(
            GameModeInfoDialog::modeHtml(mode).contains("<b>Weak spots</b>: ask more often the "))
            << GameModeInfoDialog::modeHtml(mode).toStdString();
}

// Opens About three times against one checker: before, during and after the check. The server's
// count of requests then shows that the first opening alone asked.
TEST_F(Information, AboutShowsTheUpdateStatusAndStartsNoSecondCheck)
{
    testsupport::VersionServer server("3.002");
    UpdateChecker checker(server.url());
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    {
        HelpAboutDialog about(&checker, AppSettings{});
        auto* text = about.findChild<QLabel*>("lblAbout");
        EXPECT_EQ(checker.status(), UpdateChecker::Status::Checking) << "opening it checks";
        EXPECT_TRUE(text->text().contains("Checking for updates..."));
        EXPECT_TRUE(text->text().contains("Version: 3.001"));
        EXPECT_TRUE(text->text().contains(QString::number(QDate::currentDate().year())));
        // Opened while the first dialog still stands and its check is running, which is the moment
        // when a second request could start.
        HelpAboutDialog second(&checker, AppSettings{}); // while the check runs: none again
        ASSERT_TRUE(finished.wait(5000));
        // The label was fetched before the answer came, so this also shows that an open dialog
        // brings its own text up to date. The server offers 3.002, newer than the running 3.001,
        // which is why a download link appears.
        EXPECT_TRUE(text->text().contains(
            QStringLiteral("<a href=\"%1/download\">Version 3.002 is available</a>")
                .arg(server.url().toString())))
            << text->text().toStdString();
    }
    HelpAboutDialog after(&checker, AppSettings{}); // after an answer: none either
    // Gives a request that should not have been made the time to reach the server. Counting at
    // once could miss it.
    QTest::qWait(100);
    EXPECT_EQ(server.requests().size(), 1);

    const QString licences = HelpAboutDialog::thirdPartyHtml();
    // A component's stem has to match in two places: the name of its licence text among the
    // resources and the anchor its link points to. The length check catches a text that is missing
    // or empty.
    for (const auto& component : HelpAboutDialog::components()) {
        EXPECT_TRUE(licences.contains(QString::fromLatin1(component.title))) << component.title;
        const QString text =
            infodialog::readText(QStringLiteral(":/licenses/%1.txt").arg(component.stem));
        EXPECT_GT(text.size(), 200) << component.stem << ": the licence text is there";
        EXPECT_TRUE(licences.contains(QStringLiteral("href=\"#%1\"").arg(component.stem)))
            << component.stem;
    }
    EXPECT_TRUE(after.findChild<QTextBrowser*>("txtLicence")->toPlainText().contains("Pelicorda"));
    // The notice depends on the server named in the settings, and these are the defaults. The
    // checker itself uses the test's own server, and that alone does not bring the notice.
    EXPECT_FALSE(after.findChild<QLabel*>("lblAbout")->text().contains("not at the usual server"));
}

// A server named on this computer decides what "the latest version" is: About says so.
TEST_F(Information, AboutNamesAnUpdateServerThatIsNotTheUsualOne)
{
    AppSettings settings;
    // The tag in the address is there to be escaped: the text comes from the settings and ends up
    // in a label that shows markup. No checker is passed, so the dialog also has to open without
    // one.
    settings.updateServer = "https://mirror.example/<b>";
    HelpAboutDialog about(nullptr, settings);
    EXPECT_TRUE(about.findChild<QLabel*>("lblAbout")
                    ->text()
                    .contains("Updates are checked at https://mirror.example/&lt;b&gt;, not at the "
                              "usual server."));
}

TEST_F(Information, EveryDialogInBothThemes)
{
    // Declared before the window, so it is still running when the window is destroyed. Its address
    // is stored before the settings are restored, for the window to pick up.
    testsupport::VersionServer server("3.001"); // About asks it
    QSettings().setValue("Updates/Server", server.url().toString());
    MainWindow window;
    window.settingsRestore();
    window.show();
    for (const ColourTheme theme : {ColourTheme::Light, ColourTheme::Dark}) {
        window.applyColourTheme(theme);
        const QString suffix = theme == ColourTheme::Dark ? "-dark" : "-light";
        const auto shoot = [&](const char* action, const QString& name) {
            // The timer is started before the action is triggered, because trigger() does not
            // return until the dialog is closed. The handler then runs inside the dialog's own
            // event loop, takes the picture and closes it, which lets the next one open.
            QTimer::singleShot(300, [name] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr) << name.toStdString();
                testsupport::snapshot(*dialog, name);
                dialog->reject();
            });
            window.findChild<QAction*>(action)->trigger();
        };
        shoot("actionGettingStarted", "getting-started" + suffix);
        shoot("actionWhatsNew", "whats-new" + suffix);
        shoot("action_About", "about" + suffix);
        shoot("actionSystemInfo", "system-information" + suffix);
        // The button opens the page of the mode in the settings, so the mode is set first. The
        // page is opened by a button and not by a menu action, which is why shoot() is not used
        // here.
        window.settings().gameMode = GameMode::StepByStep;
        QTimer::singleShot(300, [suffix] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Pelicorda - Step by step");
            testsupport::snapshot(*dialog, "mode-info-step-by-step" + suffix);
            dialog->reject();
        });
        window.findChild<QAbstractButton*>("cmdGameModeInfo")->click();
    }
    // The loop ends on the dark theme, so the light one is put back before the test finishes.
    window.applyColourTheme(ColourTheme::Light);
}

} // namespace
