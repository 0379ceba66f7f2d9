// The menu bar, the window-wide shortcuts and the state of the commands.

#include "mainwindow/mainwindow.h"

#include "practice/sessioncontroller.h"

#include "listening/listeningpipeline.h"
#include "practice/inputcontroller.h"

#include <QAction>
#include <QSignalBlocker>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Adds a command to the menu, which owns the action, and leaves it to the caller to connect it.
// The object name is a fixed identifier that stays the same when the text is translated or
// changed. Without a shortcut argument the sequence is empty and the command has none.
QAction* command(QMenu* menu, const QString& text, const char* name,
                 const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// The platform's standard key, or, where its theme has none, the usual Linux one.
QKeySequence standardOr(QKeySequence::StandardKey key, const QKeySequence& fallback)
{
    // Where the platform binds nothing to the key, QKeySequence(key) would be empty and leave the
    // command without a shortcut; Quit then gets Ctrl+Q and Settings Ctrl+comma.
    return QKeySequence::keyBindings(key).isEmpty() ? fallback : QKeySequence(key);
}

} // namespace

// One sequence of two strokes: Ctrl+Shift+D has to be pressed twice in a row.
const QKeySequence MainWindow::kDiagnosticsShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_D,
                                                    Qt::CTRL | Qt::SHIFT | Qt::Key_D);

// Builds the menus and connects their commands; updateMenuActions() later sets which are enabled
// and ticked. The flow must exist before this runs, because connect() takes its pointer here,
// while the lambdas read the sessions and the flow only when a command is used.
void MainWindow::buildMenus()
{
    QMenu* practice = menuBar()->addMenu(tr("&Practice"));
    // This one action both starts and stops a session: updateMenuActions() swaps its text, and the
    // slot stays the same.
    actionStartSession = command(practice, tr("&Start Session"), "actionStartSession",
                                 QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(actionStartSession, &QAction::triggered, this, &MainWindow::onStartSessionClicked);
    actionReplayQuestion = command(practice, tr("&Replay Question"), "actionReplayQuestion",
                                   QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(actionReplayQuestion, &QAction::triggered, flow, &QuestionFlow::playQuestionNote);
    actionSkipQuestion = command(practice, tr("S&kip Question"), "actionSkipQuestion",
                                 QKeySequence(Qt::CTRL | Qt::Key_N));
    // The phase is checked again here because the action's enabled state is only as fresh as the
    // last updateMenuActions().
    connect(actionSkipQuestion, &QAction::triggered, this, [this] {
        if (sessions->phase() == SessionPhase::Idle)
            flow->skipQuestion();
    });
    practice->addSeparator();
    connect(command(practice, tr("&Melodies..."), "actionMelodies",
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)),
            &QAction::triggered, this, &MainWindow::onMelodiesClicked);
    practice->addSeparator();
    QAction* quit = command(practice, tr("&Quit"), "action_Quit",
                            standardOr(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // Queued, so that the program quits from the event loop, after the menu has finished handling
    // the click.
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

    // Shortcuts must be unique over the whole menu bar, not just in one menu: Qt runs neither of
    // two commands that share one. Ctrl+K opens the key here, for example, and Ctrl+Shift+K
    // belongs to the computer keyboard under Tools.
    QMenu* setup = menuBar()->addMenu(tr("&Setup"));
    connect(command(setup, tr("&Instrument..."), "actionInstrument",
                    QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &MainWindow::onInstrumentClicked);
    connect(command(setup, tr("&Key..."), "actionKey", QKeySequence(Qt::CTRL | Qt::Key_K)),
            &QAction::triggered, this, &MainWindow::onKeyClicked);
    connect(command(setup, tr("&Scale..."), "actionScale", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &MainWindow::onScaleClicked);
    connect(command(setup, tr("&Box..."), "actionBox", QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, this, &MainWindow::onBoxClicked);
    setup->addSeparator();
    connect(command(setup, tr("&Presets..."), "actionPresets", QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &MainWindow::onPresetsClicked);

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    // Qt menus don't show their actions' tooltips unless told to, so the explanations set below
    // would stay hidden.
    tools->setToolTipsVisible(true);
    connect(command(tools, tr("&Tuner"), "action_Tuner"), &QAction::triggered, this,
            &MainWindow::openTuner);
    connect(command(tools, tr("Mini MIDI Player"), "actionMiniMidiPlayer"), &QAction::triggered,
            this, &MainWindow::midiPlayer);
    connect(command(tools, tr("&Progress..."), "actionProgress"), &QAction::triggered, this,
            &MainWindow::openProgress);
    actionComputerKeyboard = command(tools, tr("Computer Keyboard"), "actionComputerKeyboard",
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    actionComputerKeyboard->setCheckable(true);
    actionComputerKeyboard->setToolTip(
        tr("Shows or hides the computer keyboard, while it's the MIDI input"));
    actionFretboardView = command(tools, tr("&Fretboard View"), "actionFretboardView",
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QAction* fretboard = actionFretboardView;
    // Connected to triggered, which only the user's choice emits, and which passes the new tick on
    // as the argument. Setting the tick from code therefore doesn't call setFretboardView() again.
    connect(fretboard, &QAction::triggered, this, &MainWindow::setFretboardView);
    fretboard->setCheckable(true);
    fretboard->setToolTip(tr("Shows guitar and bass guitar on a fretboard instead of the staff"));
    actionShowScale = command(tools, tr("Show &Scale"), "actionShowScale",
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actionShowScale->setCheckable(true);
    actionShowScale->setToolTip(
        tr("Marks the scale's notes on the fretboard, or on piano keys under the staff, for "
           "learning a scale (endless sessions only)"));
    // toggled is emitted when code changes the tick too, so updateMenuActions() blocks signals
    // while it sets it. The setting is stored first, so that both calls after it run with the new
    // value.
    connect(actionShowScale, &QAction::toggled, this, [this](bool on) {
        appSettings.showScale = on;
        applySetup();
        flow->showScaleMap();
    });
    actionShowNoteName = command(tools, tr("Show the Note's &Name"), "actionShowNoteName",
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    actionShowNoteName->setCheckable(true);
    actionShowNoteName->setToolTip(
        tr("Names the note asked under the staff; off, the staff alone asks (reading practice)"));
    // As with the scale, this also runs on a setChecked() from code unless signals are blocked.
    connect(actionShowNoteName, &QAction::toggled, this, [this](bool on) {
        appSettings.showQuestionNoteName = on;
        applySetup();
        flow->refreshPrompt();
    });
    QAction* measureDelay =
        command(tools, tr("Measure the Input's &Delay..."), "actionMeasureDelay");
    measureDelay->setToolTip(tr("Play a note with each of eight clicks: the delay of your "
                                "microphone or keyboard is measured, and taken off the timing "
                                "of every note played in time"));
    connect(measureDelay, &QAction::triggered, this, &MainWindow::measureInputDelay);
    tools->addSeparator();
    QAction* exportSettings = command(tools, tr("&Export Settings..."), "actionExportSettings");
    exportSettings->setToolTip(tr("Saves your settings, instruments, presets, melodies and high "
                                  "scores to a file, e.g. to move them to another computer"));
    connect(exportSettings, &QAction::triggered, this, &MainWindow::onExportSettings);
    QAction* importSettings = command(tools, tr("&Import Settings..."), "actionImportSettings");
    importSettings->setToolTip(
        tr("Replaces your settings with those exported to a file, then restarts"));
    connect(importSettings, &QAction::triggered, this, &MainWindow::onImportSettings);
    actionDesktopEntry = command(tools, tr("Add to Applications Menu"), "actionDesktopEntry");
    connect(actionDesktopEntry, &QAction::triggered, this, &MainWindow::onDesktopEntryClicked);
    // The files may have changed since: another copy, or the user, may have removed them.
    connect(tools, &QMenu::aboutToShow, this, &MainWindow::updateDesktopEntryAction);
    // Sets the entry's first state. It has to come after actionDesktopEntry is created; from then
    // on each opening of the menu brings it up to date.
    updateDesktopEntryAction();
    tools->addSeparator();
    QAction* settings =
        command(tools, tr("Settings"), "actionOpen_Settings",
                standardOr(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    // On macOS the role moves the command into the application menu, as it does for the update
    // check and About below; elsewhere it stays where it was added. Without a role Qt would guess
    // from the text.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setToolTipsVisible(true);
    connect(command(help, tr("&Getting Started..."), "actionGettingStarted"), &QAction::triggered,
            this, &MainWindow::onGettingStarted);
    connect(command(help, tr("&What's New..."), "actionWhatsNew"), &QAction::triggered, this,
            &MainWindow::onWhatsNew);
    help->addSeparator();
    actionExtraDiagnostics =
        command(help, tr("&Extra Diagnostic Logging"), "actionExtraDiagnostics");
    actionExtraDiagnostics->setCheckable(true);
    // The shortcut is named only in the tooltip, because the QShortcut made below handles it.
    // Giving it to the action as well would make it ambiguous, and neither would run.
    actionExtraDiagnostics->setToolTip(
        tr("Also %1").arg(kDiagnosticsShortcut.toString(QKeySequence::NativeText)));
    connect(actionExtraDiagnostics, &QAction::triggered, this, &MainWindow::toggleExtraDiagnostics);
    connect(command(help, tr("&Save a Copy of the Log..."), "actionSaveLog"), &QAction::triggered,
            this, &MainWindow::saveLogCopy);
    connect(command(help, tr("System &Information..."), "actionSystemInfo"), &QAction::triggered,
            this, &MainWindow::onSystemInfo);
    connect(command(help, tr("E&mail Support..."), "actionEmailSupport"), &QAction::triggered, this,
            &MainWindow::onEmailSupport);
    help->addSeparator();
    QAction* checkForUpdates = command(help, tr("Check for &Updates..."), "actionCheckForUpdates");
    checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(checkForUpdates, &QAction::triggered, this, &MainWindow::onCheckForUpdates);
    QAction* about = command(help, tr("&About..."), "action_About");
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::onHelpAbout);

    // Writes a line that is easy to find into the log, to mark a moment while trying something
    // out. It has no menu entry.
    auto* mark = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(mark, &QShortcut::activated, this, [] { qInfo() << "===== MARK ====="; });
    auto* diagnostics = new QShortcut(kDiagnosticsShortcut, this);
    // This way in leaves the action's tick as it was, while a click in the menu flips the tick
    // before the slot runs. The slot therefore can't take the tick as already changed.
    connect(diagnostics, &QShortcut::activated, this, &MainWindow::toggleExtraDiagnostics);
}

// Brings the commands in line with the settings, the session's phase and the input in use. It
// changes only the actions, so it may be called as often as any of these change.
void MainWindow::updateMenuActions()
{
    // Before buildMenus() there is nothing to update. Only the first action made is checked, so
    // this must not be called while buildMenus() is still making the others.
    if (!actionStartSession)
        return;
    actionComputerKeyboard->setEnabled(inputs->isComputerKeyboardInUse());
    const bool running = sessions->phase() != SessionPhase::Idle;
    actionStartSession->setText(running ? tr("&Stop Session") : tr("&Start Session"));
    // An endless session isn't started or stopped by hand. Disabling the action turns off its
    // Ctrl+Return as well.
    actionStartSession->setEnabled(appSettings.sessionType != SessionType::Endless);
    actionSkipQuestion->setEnabled(!running);
    actionReplayQuestion->setEnabled(flow->canReplay());
    // Without the block, a setting changed elsewhere would emit toggled here, and the handler
    // would store the same value again and apply the whole setup once more.
    actionShowScale->blockSignals(true);
    actionShowScale->setChecked(appSettings.showScale);
    actionShowScale->blockSignals(false);
    actionShowScale->setEnabled(scaleMapApplies());
    // Blocks this action's signals until the function returns, for the same reason as above.
    const QSignalBlocker quiet(actionShowNoteName);
    actionShowNoteName->setChecked(appSettings.showQuestionNoteName);
}
