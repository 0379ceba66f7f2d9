// The window's widgets: the mode and session rows with their option pages, the detected-note
// row, the staff, the prompt and setup line, the setup buttons and the status bar.

#include "mainwindow/mainwindow.h"

#include "practice/sessioncontroller.h"
#include "music/scale.h"
#include "storage/instruments.h"
#include "widgets/scalekeyswidget.h"
#include "widgets/scorewidget.h"
#include "widgets/flowlayout.h"
#include "widgets/fretboardwidget.h"
#include "widgets/pagestack.h"
#include "widgets/vumeter.h"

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
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSideMargin = 23;

QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items,
                 const QString& tip = {})
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setToolTip(tip);
    return box;
}

// A choice cut short ("Root positior") reads as another. Sizing each combo to its longest item
// would not fit the chords' five controls in the window's least width, so each is at least as
// wide as the item it shows now.
void keepCurrentTextWhole(QComboBox* box)
{
    const auto fit = [box, least = box->minimumWidth()] {
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()),
                         box->fontMetrics().height());
        box->setMinimumWidth(std::max(
            least,
            box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width()));
    };
    fit();
    QObject::connect(box, &QComboBox::currentIndexChanged, box, fit);
}

QFont scaledFont(const QFont& base, double factor, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

QWidget* MainWindow::addOptionPage(const char* name, std::initializer_list<QWidget*> controls)
{
    auto* page = new QWidget(stackGameModeOptions);
    page->setObjectName(QLatin1String(name));
    // The row wraps where the window is too narrow for it.
    auto* row = new FlowLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls) {
        control->setParent(page);
        if (auto* choice = qobject_cast<QComboBox*>(control))
            keepCurrentTextWhole(choice);
        row->addWidget(control);
    }
    stackGameModeOptions->addWidget(page);
    return page;
}

QLabel* MainWindow::optionLabel(const QString& text)
{
    return new QLabel(text, this);
}

void MainWindow::buildModePages()
{
    auto reoption = [this] { onGameOptionsChanged(); };
    // A control whose number (an index or a value) goes into the game options; the game follows.
    const auto onOption = [this](auto* control, auto changed, void (*write)(GameOptions&, int)) {
        connect(control, changed, this, [this, write](int value) {
            write(g_appSettings.gameOptions, value);
            onGameOptionsChanged();
        });
    };

    // Weak spots: a check box on the pages of the modes that can draw by them.
    const auto weakSpotsBox = [this](const char* name, bool GameOptions::*flag) {
        auto* box = new QCheckBox(tr("Weak spots"), this);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(tr("Ask more often what you have recently got wrong or answered slowly; "
                           "everything still comes up now and then"));
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            g_appSettings.gameOptions.*flag = on;
            onGameOptionsChanged();
        });
        return box;
    };
    chkRandomWeakSpots = weakSpotsBox("chkRandomWeakSpots", &GameOptions::randomNotesWeakSpots);
    chkHuntWeakSpots = weakSpotsBox("chkHuntWeakSpots", &GameOptions::noteHuntWeakSpots);
    chkIntervalWeakSpots = weakSpotsBox("chkIntervalWeakSpots", &GameOptions::intervalsWeakSpots);
    addOptionPage("pageRandomNotes", {chkRandomWeakSpots});

    auto* replayEar = new QPushButton(tr("Replay"), this);
    replayEar->setToolTip(tr("Play the question note again"));
    connect(replayEar, &QPushButton::clicked, flow, &QuestionFlow::playQuestionNote);
    spnRevealAfter = new QSpinBox(this);
    spnRevealAfter->setObjectName(QStringLiteral("spnRevealAfter"));
    spnRevealAfter->setRange(0, 10);
    spnRevealAfter->setSuffix(tr(" wrong"));
    spnRevealAfter->setSpecialValueText(tr("right answer"));
    spnRevealAfter->setToolTip(tr("Show the note on the staff after this many wrong answers. It's "
                                  "always shown once you play it correctly."));
    connect(spnRevealAfter, &QSpinBox::valueChanged, this, [this](int value) {
        g_appSettings.gameOptions.revealAfterWrong = value;
        flow->adjustOptions(g_appSettings.gameOptions);
    });
    addOptionPage("pageEarTraining",
                  {replayEar, optionLabel(tr("Reveal note after:")), spnRevealAfter});

    cboIntervalPrompt = combo(this, "cboIntervalPrompt", {tr("Heard"), tr("Named")},
                              tr("Heard: both notes are played and you find the second one by ear. "
                                 "Named: the interval is named and you work out the note."));
    cboIntervalDirection =
        combo(this, "cboIntervalDirection", {tr("Up"), tr("Down"), tr("Up or down")},
              tr("Whether the second note is above the first, below it, or either"));
    cmdIntervalReplay = new QPushButton(tr("Replay"), this);
    cmdIntervalReplay->setToolTip(tr("Play the interval again"));
    connect(cmdIntervalReplay, &QPushButton::clicked, flow, &QuestionFlow::playQuestionNote);
    connect(cboIntervalPrompt, &QComboBox::currentIndexChanged, this, [this, reoption](int index) {
        g_appSettings.gameOptions.intervalsHeard = index == 0;
        cmdIntervalReplay->setEnabled(index == 0);
        reoption();
    });
    onOption(cboIntervalDirection, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int index) { o.intervalDirection = index; });
    addOptionPage("pageIntervals",
                  {optionLabel(tr("Interval:")), cboIntervalPrompt, optionLabel(tr("Direction:")),
                   cboIntervalDirection, cmdIntervalReplay, chkIntervalWeakSpots});

    cboScaleOctaves = combo(this, "cboScaleOctaves", {QStringLiteral("1"), QStringLiteral("2")},
                            tr("How far up from the lowest root in the box"));
    cboScaleDirection = combo(this, "cboScaleDirection", {tr("Up and down"), tr("Up")},
                              tr("Whether to come back down the scale"));
    cboScaleChoice =
        combo(this, "cboScaleChoice",
              {tr("Selected scale"), tr("Random, same tonic (root note)"), tr("Random, same key")},
              tr("The selected scale, or a random one each time: on the same tonic (root note), in "
                 "its own key signature (G major, G Dorian, G harmonic minor), or in the same key "
                 "signature, so the tonic moves (G major, A Dorian, E harmonic minor)"));
    onOption(cboScaleOctaves, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.scaleOctaves = i + 1; });
    onOption(cboScaleDirection, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.scaleUpAndDown = i == 0; });
    onOption(cboScaleChoice, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.scaleChoice = i; });
    addOptionPage("pageScales", {optionLabel(tr("Octaves:")), cboScaleOctaves,
                                 optionLabel(tr("Direction:")), cboScaleDirection, cboScaleChoice});

    cboChordKind =
        combo(this, "cboChordKind", {tr("Triads"), tr("Sevenths"), tr("Triads & sevenths")},
              tr("Triads (three notes), seventh chords (four), or either at random. In a minor "
                 "key, whether V is major or minor is set in Settings, on the Miscellaneous tab."));
    cboChordInversions =
        combo(this, "cboChordInversions", {tr("Root position"), tr("Any inversion")},
              tr("Root position only, or any inversion, e.g. C/E: E G C"));
    cboChordDirection = combo(this, "cboChordDirection", {tr("Up and down"), tr("Up")},
                              tr("Whether to come back down the chord, e.g. C E G E C"));
    cboChordProgression = combo(
        this, "cboChordProgression",
        {tr("Single chords"), tr("Random progression"), QStringLiteral("I\u2013IV\u2013V\u2013I"),
         QStringLiteral("ii\u2013V\u2013I"), QStringLiteral("I\u2013vi\u2013IV\u2013V"),
         QStringLiteral("I\u2013V\u2013vi\u2013IV"), QStringLiteral("I\u2013vi\u2013ii\u2013V"),
         QStringLiteral("vi\u2013ii\u2013V\u2013I")},
        tr("Single chords, or a progression of them, each close to the one before"));
    chkChordNotesHidden = new QCheckBox(tr("Hide notes"), this);
    chkChordNotesHidden->setObjectName(QStringLiteral("chkChordNotesHidden"));
    chkChordNotesHidden->setToolTip(
        tr("Show only each chord's lowest note, and work out the rest from its name"));
    onOption(cboChordKind, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.chordKind = i; });
    onOption(cboChordInversions, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.chordInversions = i == 1; });
    onOption(cboChordDirection, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.chordUpAndDown = i == 0; });
    onOption(cboChordProgression, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.chordProgression = i; });
    connect(chkChordNotesHidden, &QCheckBox::toggled, this, [reoption](bool on) {
        g_appSettings.gameOptions.chordNotesHidden = on;
        reoption();
    });
    addOptionPage("pageChords", {cboChordKind, cboChordInversions, cboChordDirection,
                                 cboChordProgression, chkChordNotesHidden});

    cboMelodyTune = combo(this, "cboMelodyTune", {tr("Random")},
                          tr("The tune to play, or Random for a different one each time"));
    cboMelodyTune->setMinimumWidth(220);
    connect(cboMelodyTune, &QComboBox::currentIndexChanged, this, [this, reoption](int index) {
        g_appSettings.gameOptions.melodyTune =
            cboMelodyTune->itemData(index).toString().toStdString();
        reoption();
    });
    auto* cmdMelodies = new QPushButton(tr("Melodies..."), this);
    cmdMelodies->setToolTip(tr("Hear the tunes, add your own, or copy one into another key"));
    cmdMelodies->setObjectName(QStringLiteral("cmdMelodies"));
    connect(cmdMelodies, &QPushButton::clicked, this, &MainWindow::onMelodiesClicked);
    addOptionPage("pageMelodies", {optionLabel(tr("Tune:")), cboMelodyTune, cmdMelodies});

    auto* replayEcho = new QPushButton(tr("Replay"), this);
    replayEcho->setToolTip(tr("Play the phrase again"));
    connect(replayEcho, &QPushButton::clicked, flow, &QuestionFlow::playQuestionNote);
    spnEchoStart = new QSpinBox(this);
    spnEchoStart->setObjectName(QStringLiteral("spnEchoStart"));
    spnEchoStart->setRange(2, 8);
    spnEchoStart->setSuffix(tr(" notes"));
    spnEchoStart->setToolTip(
        tr("How many notes the first phrase has. Each one you play back adds a note to the next."));
    onOption(spnEchoStart, &QSpinBox::valueChanged,
             [](GameOptions& o, int v) { o.echoStartLength = v; });
    addOptionPage("pageEcho", {replayEcho, optionLabel(tr("Start with:")), spnEchoStart});

    cboNoteHuntRange = combo(this, "cboNoteHuntRange", {tr("Whole instrument"), tr("Box")},
                             tr("Find the note in every octave of the instrument, from its lowest "
                                "open string to the top, or only in the box"));
    onOption(cboNoteHuntRange, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.noteHuntWholeInstrument = i == 0; });
    addOptionPage("pageNoteHunt", {optionLabel(tr("Range:")), cboNoteHuntRange, chkHuntWeakSpots});

    cboKeyTonic = combo(this, "cboKeyTonic", {tr("Major"), tr("Minor"), tr("Major or minor")},
                        tr("Play the tonic (root note) of the key signature's major key, its "
                           "relative minor, or either (the question says which)"));
    spnKeyAccidentals = new QSpinBox(this);
    spnKeyAccidentals->setObjectName(QStringLiteral("spnKeyAccidentals"));
    spnKeyAccidentals->setRange(1, 7);
    spnKeyAccidentals->setSuffix(tr(" sharps/flats"));
    spnKeyAccidentals->setToolTip(tr("The most sharps or flats a key signature may have"));
    onOption(cboKeyTonic, &QComboBox::currentIndexChanged,
             [](GameOptions& o, int i) { o.keySignatureTonic = i; });
    onOption(spnKeyAccidentals, &QSpinBox::valueChanged,
             [](GameOptions& o, int v) { o.keySignatureMaxAccidentals = v; });
    addOptionPage("pageKeySignatures", {optionLabel(tr("Ask for:")), cboKeyTonic,
                                        optionLabel(tr("Up to:")), spnKeyAccidentals});

    cboStepTime = combo(this, "cboStepTime", {tr("2 seconds"), tr("3 seconds"), tr("5 seconds")},
                        tr("A note counts towards the next level when it's played right first "
                           "time, within this time"));
    connect(cboStepTime, &QComboBox::currentIndexChanged, this, [this](int i) {
        g_appSettings.gameOptions.stepTimeLimitMs =
            kStepTimeLimitsMs[static_cast<std::size_t>(std::clamp(i, 0, 2))];
        flow->game().setOptions(g_appSettings.gameOptions);
    });
    auto* cmdStepRestart = new QPushButton(tr("Restart"), this);
    cmdStepRestart->setObjectName(QStringLiteral("cmdStepRestart"));
    cmdStepRestart->setToolTip(tr("Start again from the first level, for this key, scale and box"));
    connect(cmdStepRestart, &QPushButton::clicked, this, &MainWindow::onStepRestartClicked);
    addOptionPage("pageStepByStep",
                  {optionLabel(tr("Play each note within:")), cboStepTime, cmdStepRestart});
}

void MainWindow::buildWidgets()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    const QFont base = font();

    auto* gameGrid = new QGridLayout;
    gameGrid->setObjectName(QStringLiteral("layoutGame"));
    gameGrid->setVerticalSpacing(3);
    gameGrid->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    cboGameMode = new QComboBox(central);
    cboGameMode->setObjectName(QStringLiteral("cboGameMode"));
    cboGameMode->setMinimumWidth(200);
    auto* modes = new QStandardItemModel(cboGameMode);
    for (const auto& choice : gameModeChoices()) {
        auto* item = new QStandardItem(QString::fromStdString(gameModeChoiceText(choice)));
        item->setData(static_cast<int>(choice.mode), Qt::UserRole);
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
    buildModePages();
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(cboGameMode);
    modeRow->addWidget(cmdGameModeInfo);
    gameGrid->addWidget(new QLabel(tr("Mode:"), central), 0, 0);
    gameGrid->addLayout(modeRow, 0, 1);
    gameGrid->addWidget(stackGameModeOptions, 0, 2, 1, 3);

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
    lblGameStatus->setFont(scaledFont(base, 1.2));
    // In a narrow window the heading takes two lines rather than losing its first letters.
    lblGameStatus->setWordWrap(true);
    gameGrid->addWidget(new QLabel(tr("Session:"), central), 1, 0);
    gameGrid->addWidget(cboSession, 1, 1);
    gameGrid->addWidget(stackSessionOptions, 1, 2);
    gameGrid->addWidget(cmdStartSession, 1, 3);
    gameGrid->addWidget(lblGameStatus, 1, 4);
    auto* cmdProgress = new QPushButton(tr("Progress"), central);
    cmdProgress->setObjectName(QStringLiteral("cmdProgress"));
    cmdProgress->setToolTip(tr("Accuracy, speed and intonation over time, from every answer"));
    connect(cmdProgress, &QPushButton::clicked, this, &MainWindow::openProgress);
    gameGrid->addWidget(cmdProgress, 1, 5);
    // The room a wide window adds goes to the options and the heading, not the labels.
    gameGrid->setColumnStretch(4, 1);
    layout->addLayout(gameGrid);
    layout->addWidget(line(central));

    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    lblNoteName = new QLabel(central);
    lblNoteName->setObjectName(QStringLiteral("lblNoteName"));
    lblNoteName->setTextFormat(Qt::RichText);
    lblNoteName->setFixedSize(70, 50);
    lblNoteName->setFont(scaledFont(base, 3.0, true));
    lblOctave = new QLabel(central);
    lblOctave->setObjectName(QStringLiteral("lblOctave"));
    lblOctave->setFixedHeight(50);
    lblOctave->setFont(scaledFont(base, 3.0));
    lblTuningFeedback = new QLabel(central);
    lblTuningFeedback->setObjectName(QStringLiteral("lblTuningFeedback"));
    QFont tuningFont = base;
    tuningFont.setPointSizeF(14);
    lblTuningFeedback->setFont(tuningFont);
    lblTuningFeedback->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTuningFeedback->setToolTip(
        tr("How close your last right answer was to the note. 100 cents is a semitone."));
    noteRow->addWidget(lblNoteName);
    noteRow->addWidget(lblOctave);
    noteRow->addStretch(1);
    noteRow->addWidget(lblTuningFeedback);
    layout->addLayout(noteRow);

    score = new ScoreWidget(central);
    score->setObjectName(QStringLiteral("scoreWidget"));
    score->setInstrument(currentInstrument());
    layout->addWidget(score, 1);
    scaleKeys = new ScaleKeysWidget(central);
    scaleKeys->setObjectName(QStringLiteral("scaleKeys"));
    scaleKeys->hide();
    layout->addWidget(scaleKeys);
    fretboard = new FretboardWidget(central);
    fretboard->setObjectName(QStringLiteral("fretboardWidget"));
    fretboard->hide();
    layout->addWidget(fretboard, 1);

    auto* promptGrid = new QGridLayout;
    promptGrid->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    lblPrompt = new QLabel(central);
    lblPrompt->setObjectName(QStringLiteral("lblQuestionNoteName"));
    lblPrompt->setAlignment(Qt::AlignCenter);
    lblPrompt->setWordWrap(true);
    lblPrompt->setFont(scaledFont(base, 2.0));
    promptBaseSize = lblPrompt->font().pointSizeF();
    lblPrompt->installEventFilter(this);
    lblCurrentPreset = new QLabel(central);
    lblCurrentPreset->setObjectName(QStringLiteral("lblCurrentPreset"));
    lblCurrentPreset->setTextFormat(Qt::RichText);
    lblCurrentPreset->setAlignment(Qt::AlignCenter);
    lblCurrentPreset->setFont(scaledFont(base, 1.2));
    lblCurrentPreset->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblCurrentPreset->setOpenExternalLinks(false);
    connect(lblCurrentPreset, &QLabel::linkActivated, this, [this](const QString& link) {
        if (QPushButton* button = presetLinkButton(link))
            button->click();
    });
    connect(lblCurrentPreset, &QLabel::linkHovered, this, [this](const QString& link) {
        lblCurrentPreset->setToolTip(link.isEmpty() ? QString()
                                                    : tr("Change the %1\u2026").arg(link));
    });
    promptGrid->addWidget(lblPrompt, 0, 0);
    promptGrid->addWidget(lblCurrentPreset, 1, 0);
    layout->addLayout(promptGrid);
    layout->addWidget(line(central));

    auto* buttons = new QHBoxLayout;
    struct SetupButton
    {
        const char* name;
        QString text;
        const char* icon;
    };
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
    layout->addLayout(buttons);
    setCentralWidget(central);

    buildStatusBar();
    setMinimumSize(kLeastWidth, kLeastHeight);
    resize(kDefaultWidth, kDefaultHeight);

    connect(cboGameMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        onGameModeChosen(static_cast<GameMode>(cboGameMode->itemData(index).toInt()));
    });
    connect(cboSession, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        stackSessionOptions->setCurrentIndex(index);
        const auto type = static_cast<SessionType>(index);
        if (type == g_appSettings.sessionType)
            return;
        g_appSettings.sessionType = type;
        flow->skipQuestion();
        applySetup(); // the scale map applies to endless sessions only
        updateSessionControls();
        updateSessionStatus();
    });
    connect(spnSetSize, &QSpinBox::valueChanged, this, [this](int v) {
        g_appSettings.sessionOptions.setSize = v;
        updateSessionStatus();
    });
    connect(spnTimePerNote, &QDoubleSpinBox::valueChanged, this, [this](double s) {
        g_appSettings.sessionOptions.timeLimitMs = static_cast<int>(std::lround(s * 1000));
        updateSessionStatus();
    });
}

void MainWindow::buildStatusBar()
{
    statusBar()->setContentsMargins(0, 0, 8, 0);
    cmdListening = new QToolButton(this);
    cmdListening->setObjectName(QStringLiteral("cmdListening"));
    cmdListening->setAutoRaise(true);
    applyListeningButtonStyle();
    cmdListening->setCursor(Qt::PointingHandCursor);
    cmdListening->setToolTip(tr("Choose the microphone or MIDI keyboard to listen to"));
    connect(cmdListening, &QToolButton::clicked, this, &MainWindow::openSettings);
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
    lblUpdate->setOpenExternalLinks(true);
    lblUpdate->hide();
    statusBar()->addPermanentWidget(lblUpdate);
}

void MainWindow::restoreOptionControls()
{
    // The controls take the stored values without running their change handlers.
    const GameOptions& o = g_appSettings.gameOptions;
    const std::vector<QWidget*> controls = {
        cboGameMode,        spnRevealAfter,    cboIntervalPrompt,   cboIntervalDirection,
        cboScaleOctaves,    cboScaleDirection, cboScaleChoice,      cboChordKind,
        cboChordInversions, cboChordDirection, cboChordProgression, chkChordNotesHidden,
        spnEchoStart,       cboNoteHuntRange,  cboKeyTonic,         spnKeyAccidentals,
        cboStepTime,        cboSession,        spnSetSize,          spnTimePerNote,
        chkRandomWeakSpots, chkHuntWeakSpots,  chkIntervalWeakSpots};
    for (QWidget* w : controls)
        w->blockSignals(true);
    cboGameMode->setCurrentIndex(cboGameMode->findData(static_cast<int>(g_appSettings.gameMode)));
    stackGameModeOptions->setCurrentIndex(static_cast<int>(g_appSettings.gameMode));
    spnRevealAfter->setValue(o.revealAfterWrong);
    cboIntervalPrompt->setCurrentIndex(o.intervalsHeard ? 0 : 1);
    cmdIntervalReplay->setEnabled(o.intervalsHeard);
    cboIntervalDirection->setCurrentIndex(o.intervalDirection);
    cboScaleOctaves->setCurrentIndex(o.scaleOctaves - 1);
    cboScaleDirection->setCurrentIndex(o.scaleUpAndDown ? 0 : 1);
    cboScaleChoice->setCurrentIndex(o.scaleChoice);
    cboChordKind->setCurrentIndex(o.chordKind);
    cboChordInversions->setCurrentIndex(o.chordInversions ? 1 : 0);
    cboChordDirection->setCurrentIndex(o.chordUpAndDown ? 0 : 1);
    cboChordProgression->setCurrentIndex(o.chordProgression);
    chkChordNotesHidden->setChecked(o.chordNotesHidden);
    spnEchoStart->setValue(o.echoStartLength);
    populateMelodyCombo();
    cboNoteHuntRange->setCurrentIndex(o.noteHuntWholeInstrument ? 0 : 1);
    chkRandomWeakSpots->setChecked(o.randomNotesWeakSpots);
    chkHuntWeakSpots->setChecked(o.noteHuntWeakSpots);
    chkIntervalWeakSpots->setChecked(o.intervalsWeakSpots);
    cboKeyTonic->setCurrentIndex(o.keySignatureTonic);
    spnKeyAccidentals->setValue(o.keySignatureMaxAccidentals);
    cboStepTime->setCurrentIndex(static_cast<int>(
        std::find(kStepTimeLimitsMs.begin(), kStepTimeLimitsMs.end(), o.stepTimeLimitMs) -
        kStepTimeLimitsMs.begin()));
    cboSession->setCurrentIndex(static_cast<int>(g_appSettings.sessionType));
    stackSessionOptions->setCurrentIndex(static_cast<int>(g_appSettings.sessionType));
    spnSetSize->setValue(g_appSettings.sessionOptions.setSize);
    spnTimePerNote->setValue(g_appSettings.sessionOptions.timeLimitMs / 1000.0);
    for (QWidget* w : controls)
        w->blockSignals(false);
}

void MainWindow::onGameModeChosen(GameMode mode)
{
    g_appSettings.gameMode = mode;
    stackGameModeOptions->setCurrentIndex(static_cast<int>(mode));
    flow->setGame(mode, g_appSettings.gameOptions);
    sessions->restartEndlessCount();
    loadPastAnswers();
    installStepProgress();
    populateSessionCombo();
    applySetup();
    flow->clearQuestionDisplay();
    updatePresetControls();
    updateSessionStatus();
}

void MainWindow::onGameOptionsChanged()
{
    applySetup(); // the note hunt's range changes the scope
    flow->setOptions(g_appSettings.gameOptions);
    sessions->restartEndlessCount();
    updatePresetControls();
    updateSessionStatus();
}
