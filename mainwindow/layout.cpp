// The window's widgets: the mode and session rows with their option pages, the detected-note
// row, the staff, the prompt and setup line, the setup buttons and the status bar.

#include "mainwindow/mainwindow.h"

#include "modepages/modeoptionspage.h"

#include "practice/sessioncontroller.h"
#include "music/scale.h"
#include "storage/instruments.h"
#include "widgets/scalekeyswidget.h"
#include "widgets/scorewidget.h"
#include "widgets/fretboardwidget.h"
#include "widgets/pagestack.h"
#include "widgets/vumeter.h"
#include "mainwindow/setupinuse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the window's controls, connects them to the settings and the question flow, and later
// refills them from what is stored. buildWidgets() stacks the rows from top to bottom, and each
// row's builder makes its widgets and wires them. An edit is written to the settings first and
// then passed to the flow, the sessions and the displays. The rows rely on matching order: the
// option pages are added in the order of the game modes and session types, so an enum value
// doubles as a page index. restoreOptionControls() needs all of these controls to have been built.
constexpr int kSideMargin = 23;

QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// The items are added before the caller can connect anything, so the first item becoming current
// runs no handler.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items,
                 const QString& tip = {})
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setToolTip(tip);
    return box;
}

// A base of 10 points and a factor of 1.2 give 12 points. The base must be sized in points, since
// Qt reports a point size of -1 for a font sized in pixels.
QFont scaledFont(const QFont& base, double factor, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

// Needs stackGameModeOptions to exist, as it is the pages' parent. Pages go into the stack and
// into modePages in the order of the mode's value; other methods index both by that value, so a
// page left out or reordered would show one mode's options under another.
void MainWindow::buildModePages()
{
    // Each mode brings its row of options; the window only places it and applies what is
    // edited.
    for (int m = 0; m < kGameModeCount; ++m) {
        const auto mode = static_cast<GameMode>(m);
        auto* page = new ModeOptionsPage(optionControlsOf(mode), stackGameModeOptions);
        // Each word of the mode's name gets a capital and the spaces are dropped, so a mode called
        // "two words" would have the page name "pageTwoWords".
        QString name;
        for (const QString& word :
             QString::fromStdString(gameModeName(mode)).split(QLatin1Char(' ')))
            name += word.left(1).toUpper() + word.mid(1);
        page->setObjectName(QStringLiteral("page") + name);
        // The page supplies the function that writes the value, so this one handler serves every
        // option of every mode. The setting is written before anything reads it, and the effect
        // then says how far the change reaches.
        connect(page, &ModeOptionsPage::optionEdited, this,
                [this](OptionWrite write, int value, OptionEffect effect) {
                    write(appSettings.gameOptions, value);
                    // Done for every edit, whatever its effect, because the flow takes the timing
                    // choices separately from the game's options.
                    flow->setTimingChoices(timingChoices());
                    switch (effect) {
                    // Goes through the full path of a changed game: the setup, the flow's options,
                    // the endless count and the displays.
                    case OptionEffect::NewGame:
                        onGameOptionsChanged();
                        break;
                    case OptionEffect::SameQuestion:
                        flow->adjustOptions(appSettings.gameOptions);
                        break;
                    // Only the game's copy of the options is replaced; the flow itself is not
                    // told.
                    case OptionEffect::Quietly:
                        flow->game().setOptions(appSettings.gameOptions);
                        break;
                    }
                });
        // The old tune's tempo is filed before melodyTune changes, and the new tune's is fetched
        // after. In the other order the old tempo would be stored under the new tune's name. The
        // page is then refilled, since the tempo it shows may have changed.
        connect(page, &ModeOptionsPage::tuneChosen, this, [this, page](const QString& id) {
            rememberTempo();
            appSettings.gameOptions.melodyTune = id.toStdString();
            recallTempo();
            page->showOptions(appSettings.gameOptions);
            onGameOptionsChanged();
        });
        connect(page, &ModeOptionsPage::commandRequested, this, [this](PageCommand command) {
            switch (command) {
            case PageCommand::Replay:
                flow->playQuestionNote();
                break;
            case PageCommand::Melodies:
                onMelodiesClicked();
                break;
            case PageCommand::Restart:
                onStepRestartClicked();
                break;
            }
        });
        stackGameModeOptions->addWidget(page);
        modePages.push_back(page);
    }
}

void MainWindow::buildWidgets()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* gameGrid = new QGridLayout;
    gameGrid->setObjectName(QStringLiteral("layoutGame"));
    gameGrid->setVerticalSpacing(3);
    gameGrid->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    buildModeRow(*gameGrid, central);
    buildSessionRow(*gameGrid, central);
    // The room a wide window adds goes to the options and the heading, not the labels.
    gameGrid->setColumnStretch(4, 1);
    layout->addLayout(gameGrid);
    layout->addWidget(line(central));

    layout->addLayout(buildNoteRow(central));
    score = new ScoreWidget(central);
    score->setObjectName(QStringLiteral("scoreWidget"));
    score->setInstrument(currentInstrument(instruments, appSettings));
    // Staff and fretboard have equal stretch, so they share the spare height when both are
    // visible. A hidden widget takes no room in the layout, which leaves it all to the staff.
    layout->addWidget(score, 1);
    scaleKeys = new ScaleKeysWidget(central);
    scaleKeys->setObjectName(QStringLiteral("scaleKeys"));
    scaleKeys->hide();
    layout->addWidget(scaleKeys);
    fretboard = new FretboardWidget(central);
    fretboard->setObjectName(QStringLiteral("fretboardWidget"));
    fretboard->hide();
    layout->addWidget(fretboard, 1);

    layout->addLayout(buildPromptRows(central));
    layout->addWidget(line(central));
    layout->addLayout(buildSetupButtons(central));
    setCentralWidget(central);

    buildStatusBar();
    setMinimumSize(kLeastWidth, kLeastHeight);
    resize(kDefaultWidth, kDefaultHeight);
}

// The mode chooser, its information button and the mode's options: the grid's first row.
void MainWindow::buildModeRow(QGridLayout& grid, QWidget* central)
{
    cboGameMode = new QComboBox(central);
    cboGameMode->setObjectName(QStringLiteral("cboGameMode"));
    cboGameMode->setMinimumWidth(200);
    auto* modes = new QStandardItemModel(cboGameMode);
    for (const auto& choice : gameModeChoices()) {
        auto* item = new QStandardItem(QString::fromStdString(gameModeChoiceText(choice)));
        // Each row carries its mode as data, so the list's order need not match the enum.
        // Selecting a mode in code must therefore go through findData(), as
        // restoreOptionControls() does.
        item->setData(static_cast<int>(choice.mode), Qt::UserRole);
        // A mode that is not available stays in the list, greyed out, so it can be seen but not
        // chosen.
        if (!choice.available)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        modes->appendRow(item);
    }
    cboGameMode->setModel(modes);
    auto* cmdGameModeInfo = new QToolButton(central);
    cmdGameModeInfo->setObjectName(QStringLiteral("cmdGameModeInfo"));
    cmdGameModeInfo->setAccessibleName(tr("About this mode"));
    cmdGameModeInfo->setIcon(QIcon(QStringLiteral(":/icons/info.svg")));
    cmdGameModeInfo->setIconSize(QSize(18, 18));
    cmdGameModeInfo->setAutoRaise(true);
    cmdGameModeInfo->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; background: transparent; padding: 0; }"
        "QToolButton:focus { border-color: palette(highlight); }"));
    cmdGameModeInfo->setCursor(Qt::PointingHandCursor);
    cmdGameModeInfo->setToolTip(tr("About this mode: what it's for, its options, and how to pass"));
    connect(cmdGameModeInfo, &QToolButton::clicked, this, &MainWindow::onGameModeInfo);
    stackGameModeOptions = new PageStack(central);
    stackGameModeOptions->setObjectName(QStringLiteral("stackGameModeOptions"));
    // Comes after the stack is made, because the pages are created as its children.
    buildModePages();
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(cboGameMode);
    modeRow->addWidget(cmdGameModeInfo);
    grid.addWidget(new QLabel(tr("Mode:"), central), 0, 0);
    grid.addLayout(modeRow, 0, 1);
    // Spans columns 2 to 4, above the session's options, the Start button and the heading in the
    // second row.
    grid.addWidget(stackGameModeOptions, 0, 2, 1, 3);

    // Connected after the model is set, since a combo box picks a current row when it gets its
    // model, and that would run onGameModeChosen() while the window is still being built.
    connect(cboGameMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        onGameModeChosen(static_cast<GameMode>(cboGameMode->itemData(index).toInt()));
    });
}

// The kind of session, its options, Start, the session's heading and Progress: the second row.
void MainWindow::buildSessionRow(QGridLayout& grid, QWidget* central)
{
    // The order of these items is the order of SessionType and of the pages added below: index 1
    // is the set of questions, the second page and the session type with value 1. The three must
    // be changed together.
    cboSession =
        combo(central, "cboSession", {tr("Endless"), tr("Set of questions"), tr("Sudden death")});
    cboSession->setMinimumWidth(200);
    stackSessionOptions = new PageStack(central);
    stackSessionOptions->setObjectName(QStringLiteral("stackSessionOptions"));
    auto* pageEndless = new QWidget(stackSessionOptions);
    pageEndless->setObjectName(QStringLiteral("pageEndless"));
    auto* pageSetOfN = new QWidget(stackSessionOptions);
    pageSetOfN->setObjectName(QStringLiteral("pageSetOfN"));
    spnSetSize = new QSpinBox(pageSetOfN);
    spnSetSize->setObjectName(QStringLiteral("spnSetSize"));
    spnSetSize->setRange(kMinSetSize, kMaxSetSize);
    spnSetSize->setSingleStep(kSetSizeStep);
    spnSetSize->setToolTip(tr("How many notes to play correctly to finish the set"));
    auto* setRow = new QHBoxLayout(pageSetOfN);
    setRow->setContentsMargins(0, 0, 0, 0);
    setRow->addWidget(new QLabel(tr("Questions:"), pageSetOfN));
    setRow->addWidget(spnSetSize);
    setRow->addStretch(1);
    auto* pageSuddenDeath = new QWidget(stackSessionOptions);
    pageSuddenDeath->setObjectName(QStringLiteral("pageSuddenDeath"));
    spnTimePerNote = new QDoubleSpinBox(pageSuddenDeath);
    spnTimePerNote->setObjectName(QStringLiteral("spnTimePerNote"));
    // The limits are kept in milliseconds and shown in seconds, so a limit of 2500 appears here as
    // 2.5.
    spnTimePerNote->setRange(kMinTimeLimitMs / 1000.0, kMaxTimeLimitMs / 1000.0);
    spnTimePerNote->setDecimals(1);
    spnTimePerNote->setSingleStep(0.5);
    spnTimePerNote->setSuffix(tr(" s"));
    spnTimePerNote->setToolTip(tr("The session ends if a note isn't played in time"));
    auto* deathRow = new QHBoxLayout(pageSuddenDeath);
    deathRow->setContentsMargins(0, 0, 0, 0);
    deathRow->addWidget(new QLabel(tr("Time per note:"), pageSuddenDeath));
    deathRow->addWidget(spnTimePerNote);
    deathRow->addStretch(1);
    stackSessionOptions->addWidget(pageEndless);
    stackSessionOptions->addWidget(pageSetOfN);
    stackSessionOptions->addWidget(pageSuddenDeath);
    cmdStartSession = new QPushButton(tr("Start"), central);
    cmdStartSession->setObjectName(QStringLiteral("cmdStartSession"));
    connect(cmdStartSession, &QPushButton::clicked, this, &MainWindow::onStartSessionClicked);
    lblGameStatus = new QLabel(central);
    lblGameStatus->setObjectName(QStringLiteral("lblGameStatus"));
    lblGameStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblGameStatus->setFont(scaledFont(font(), 1.2));
    // In a narrow window the heading takes two lines rather than losing its first letters.
    lblGameStatus->setWordWrap(true);
    grid.addWidget(new QLabel(tr("Session:"), central), 1, 0);
    grid.addWidget(cboSession, 1, 1);
    grid.addWidget(stackSessionOptions, 1, 2);
    grid.addWidget(cmdStartSession, 1, 3);
    grid.addWidget(lblGameStatus, 1, 4);
    auto* cmdProgress = new QPushButton(tr("Progress"), central);
    cmdProgress->setObjectName(QStringLiteral("cmdProgress"));
    cmdProgress->setToolTip(tr("Accuracy, speed and intonation over time, from every answer"));
    connect(cmdProgress, &QPushButton::clicked, this, &MainWindow::openProgress);
    grid.addWidget(cmdProgress, 1, 5);

    connect(cboSession, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when nothing is selected, for instance once it is emptied. That
        // is neither a page nor a session type.
        if (index < 0)
            return;
        // Runs before the test for an unchanged type, so the page shown follows the index even
        // when the setting already agrees.
        stackSessionOptions->setCurrentIndex(index);
        const auto type = static_cast<SessionType>(index);
        // Stops here when the choice matches the setting, so the current question is not dropped
        // for nothing.
        if (type == appSettings.sessionType)
            return;
        appSettings.sessionType = type;
        // The open question belongs to the kind of session being left. The setting has already
        // changed, so what follows sees the new type.
        flow->skipQuestion();
        applySetup(); // the scale map applies to endless sessions only
        updateSessionControls();
        updateSessionStatus();
    });
    connect(spnSetSize, &QSpinBox::valueChanged, this, [this](int v) {
        appSettings.sessionOptions.setSize = v;
        updateSessionStatus();
    });
    connect(spnTimePerNote, &QDoubleSpinBox::valueChanged, this, [this](double s) {
        // Rounded and not cut off, because a product that falls a hair below 2300 would otherwise
        // be stored as 2299.
        appSettings.sessionOptions.timeLimitMs = static_cast<int>(std::lround(s * 1000));
        updateSessionStatus();
    });
}

// The note heard, its octave, and how close it was.
QBoxLayout* MainWindow::buildNoteRow(QWidget* central)
{
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    lblNoteName = new QLabel(central);
    lblNoteName->setObjectName(QStringLiteral("lblNoteName"));
    lblNoteName->setTextFormat(Qt::RichText);
    // The fixed size keeps the row still as names of different widths come and go.
    lblNoteName->setFixedSize(70, 50);
    lblNoteName->setFont(scaledFont(font(), 3.0, true));
    lblOctave = new QLabel(central);
    lblOctave->setObjectName(QStringLiteral("lblOctave"));
    lblOctave->setFixedHeight(50);
    lblOctave->setFont(scaledFont(font(), 3.0));
    lblTuningFeedback = new QLabel(central);
    lblTuningFeedback->setObjectName(QStringLiteral("lblTuningFeedback"));
    QFont tuningFont = font();
    // Set in points outright, so unlike its neighbours this label does not grow with the window's
    // font.
    tuningFont.setPointSizeF(14);
    lblTuningFeedback->setFont(tuningFont);
    lblTuningFeedback->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTuningFeedback->setToolTip(
        tr("How close your last right answer was to the note. 100 cents is a semitone."));
    noteRow->addWidget(lblNoteName);
    noteRow->addWidget(lblOctave);
    noteRow->addStretch(1);
    noteRow->addWidget(lblTuningFeedback);

    return noteRow;
}

// What to play, and the setup it is asked in as links to change it.
QGridLayout* MainWindow::buildPromptRows(QWidget* central)
{
    auto* promptGrid = new QGridLayout;
    promptGrid->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    lblPrompt = new QLabel(central);
    lblPrompt->setObjectName(QStringLiteral("lblQuestionNoteName"));
    lblPrompt->setAlignment(Qt::AlignCenter);
    lblPrompt->setWordWrap(true);
    lblPrompt->setFont(scaledFont(font(), 2.0));
    // Read back after the larger font is set, so it holds the prompt's full size: 20 when the
    // window's font is 10 points.
    promptBaseSize = lblPrompt->font().pointSizeF();
    // The window's eventFilter() now sees the label's events before the label does.
    lblPrompt->installEventFilter(this);
    lblCurrentPreset = new QLabel(central);
    lblCurrentPreset->setObjectName(QStringLiteral("lblCurrentPreset"));
    lblCurrentPreset->setTextFormat(Qt::RichText);
    lblCurrentPreset->setAlignment(Qt::AlignCenter);
    lblCurrentPreset->setFont(scaledFont(font(), 1.2));
    lblCurrentPreset->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The links name parts of the setup and are not addresses. With external links on, Qt would
    // try to open them itself and linkActivated would not be emitted.
    lblCurrentPreset->setOpenExternalLinks(false);
    connect(lblCurrentPreset, &QLabel::linkActivated, this, [this](const QString& link) {
        // Clicking the button in code runs the same handler as a real click, so link and button
        // cannot drift apart. A link without a button does nothing, and so does one whose button
        // is disabled.
        if (QPushButton* button = presetLinkButton(link))
            button->click();
    });
    // Qt sends an empty link when the pointer leaves one, which clears the tip. For a link "scale"
    // the tip reads "Change the scale…".
    connect(lblCurrentPreset, &QLabel::linkHovered, this, [this](const QString& link) {
        lblCurrentPreset->setToolTip(link.isEmpty() ? QString()
                                                    : tr("Change the %1\u2026").arg(link));
    });
    promptGrid->addWidget(lblPrompt, 0, 0);
    promptGrid->addWidget(lblCurrentPreset, 1, 0);
    return promptGrid;
}

// The setup's buttons on the left, the tools on the right.
QBoxLayout* MainWindow::buildSetupButtons(QWidget* central)
{
    auto* buttons = new QHBoxLayout;
    struct SetupButton
    {
        const char* name;
        QString text;
        const char* icon;
    };
    // The first string is both the object name and the key in setupButtons. The connections below
    // look the buttons up by it, so a renamed entry must be renamed there too, or the lookup gives
    // null and the click is not connected.
    const SetupButton left[] = {{"cmdKey", tr("Key"), "flat"},
                                {"cmdScale", tr("Scale"), "scale"},
                                {"cmdBox", tr("Box"), "box"},
                                {"cmdInstrument", tr("Instrument"), "instrument"},
                                {"cmdPresets", tr("Presets"), "preset"}};
    const SetupButton right[] = {{"cmdMidiPlayer", tr("Midi Player"), "midi"},
                                 {"cmdTuner", tr("Tuner"), "tuner"},
                                 {"cmdOptions", tr("Settings"), "cog"}};
    auto addButton = [&](const SetupButton& b) {
        auto* button = new QPushButton(
            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.icon))), b.text, central);
        button->setObjectName(QLatin1String(b.name));
        setupButtons.insert(QLatin1String(b.name), button);
        buttons->addWidget(button);
    };
    for (const auto& b : left)
        addButton(b);
    // The stretch between the two loops takes the spare width and pushes the second group to the
    // right edge.
    buttons->addStretch(1);
    for (const auto& b : right)
        addButton(b);
    connect(setupButtons.value("cmdTuner"), &QPushButton::clicked, this, &MainWindow::openTuner);
    connect(setupButtons.value("cmdOptions"), &QPushButton::clicked, this,
            &MainWindow::openSettings);
    connect(setupButtons.value("cmdKey"), &QPushButton::clicked, this, &MainWindow::onKeyClicked);
    connect(setupButtons.value("cmdBox"), &QPushButton::clicked, this, &MainWindow::onBoxClicked);
    connect(setupButtons.value("cmdInstrument"), &QPushButton::clicked, this,
            &MainWindow::onInstrumentClicked);
    connect(setupButtons.value("cmdScale"), &QPushButton::clicked, this,
            &MainWindow::onScaleClicked);
    connect(setupButtons.value("cmdPresets"), &QPushButton::clicked, this,
            &MainWindow::onPresetsClicked);
    connect(setupButtons.value("cmdMidiPlayer"), &QPushButton::clicked, this,
            &MainWindow::midiPlayer);
    return buttons;
}

void MainWindow::buildStatusBar()
{
    statusBar()->setContentsMargins(0, 0, 8, 0);
    // Made here, and setListeningText() writes to it, so no listening text may be set before the
    // status bar is built.
    cmdListening = new QToolButton(this);
    cmdListening->setObjectName(QStringLiteral("cmdListening"));
    cmdListening->setAutoRaise(true);
    applyListeningButtonStyle();
    cmdListening->setCursor(Qt::PointingHandCursor);
    cmdListening->setToolTip(tr("Choose the microphone or MIDI keyboard to listen to"));
    connect(cmdListening, &QToolButton::clicked, this, &MainWindow::openSettings);
    // Widgets added this way are covered while a temporary message is shown, so the listening
    // button and the meter vanish for as long as a showMessage() text lasts. The permanent widgets
    // below stay in view.
    statusBar()->addWidget(cmdListening);
    vuMeter = new VuMeter(this);
    vuMeter->setObjectName(QStringLiteral("vuMeter"));
    statusBar()->addWidget(vuMeter);
    lblDiagnostics = new QLabel(tr("EXTRA DIAGNOSTIC LOGGING"), this);
    lblDiagnostics->setObjectName(QStringLiteral("lblDiagnostics"));
    lblDiagnostics->setToolTip(
        tr("%1 turns it off").arg(kDiagnosticsShortcut.toString(QKeySequence::NativeText)));
    lblDiagnostics->hide();
    statusBar()->addPermanentWidget(lblDiagnostics);
    lblUpdate = new QLabel(this);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    lblUpdate->setTextFormat(Qt::RichText);
    // Here the label opens its links itself, in contrast to the setup line, whose links are
    // handled by the window.
    lblUpdate->setOpenExternalLinks(true);
    lblUpdate->hide();
    statusBar()->addPermanentWidget(lblUpdate);
}

void MainWindow::restoreOptionControls()
{
    // The controls take the stored values without running their change handlers.
    const std::vector<QWidget*> controls = {cboGameMode, cboSession, spnSetSize, spnTimePerNote};
    for (QWidget* w : controls)
        w->blockSignals(true);
    // Looked up by the mode stored in the row, because a row's position may differ from the mode's
    // value. The stack below can use the value directly.
    cboGameMode->setCurrentIndex(cboGameMode->findData(static_cast<int>(appSettings.gameMode)));
    // With signals blocked, no handler brings the right page forward, so both stacks are set by
    // hand.
    stackGameModeOptions->setCurrentIndex(static_cast<int>(appSettings.gameMode));
    // All pages are filled, not just the visible one, so each of them starts from the stored
    // options.
    for (ModeOptionsPage* page : modePages)
        page->showOptions(appSettings.gameOptions);
    populateMelodyCombo();
    // The stored type is used as the row number, which relies on the item order set in
    // buildSessionRow().
    cboSession->setCurrentIndex(static_cast<int>(appSettings.sessionType));
    stackSessionOptions->setCurrentIndex(static_cast<int>(appSettings.sessionType));
    spnSetSize->setValue(appSettings.sessionOptions.setSize);
    spnTimePerNote->setValue(appSettings.sessionOptions.timeLimitMs / 1000.0);
    // Every control blocked above must be released here, or its changes would go unnoticed from
    // then on. An early return added in between would leave them blocked.
    for (QWidget* w : controls)
        w->blockSignals(false);
}

void MainWindow::onGameModeChosen(GameMode mode)
{
    // The old mode's tempo is filed while gameMode still names it, because tempoKey() reads that
    // setting. Once the mode has changed, the recalled tempo is that of the new mode or of its
    // tune.
    rememberTempo();
    appSettings.gameMode = mode;
    recallTempo();
    // Refills the new page before it is shown, as the recalled tempo, or options edited on another
    // mode's page, may differ from what it last displayed.
    modePages[static_cast<std::size_t>(mode)]->showOptions(appSettings.gameOptions);
    stackGameModeOptions->setCurrentIndex(static_cast<int>(mode));
    // Comes after recallTempo(), so the game is made with the tempo that belongs to its mode. The
    // steps below follow it and so work with the new game in place.
    flow->setGame(mode, appSettings.gameOptions);
    sessions->restartEndlessCount();
    loadPastAnswers();
    installStepProgress();
    populateSessionCombo();
    applySetup();
    flow->clearQuestionDisplay();
    updatePresetControls();
    updateSessionStatus();
}

// Serves both an edit that needs a new game and a newly chosen tune; the settings must already
// hold the change. Unlike a change of mode, it keeps the game and hands it new options, and the
// endless count begins again.
void MainWindow::onGameOptionsChanged()
{
    applySetup(); // the note hunt's range changes the scope
    flow->setOptions(appSettings.gameOptions);
    sessions->restartEndlessCount();
    updatePresetControls();
    updateSessionStatus();
}
