// The window's side of the question flow: the staff, the prompt line, the played note's labels
// and the tuning feedback show what the flow says.

#include "mainwindow/mainwindow.h"

#include "dialogs/pitchsignals.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scalekeyswidget.h"
#include "widgets/scorewidget.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

// Each at least 4.5:1 against its theme's window and base colours.
const QColor kNeutralDark(200, 200, 200);
const QColor kNeutralLight(60, 60, 60);
const QColor kMessageDark(255, 107, 107);
const QColor kMessageLight(180, 0, 0);
constexpr auto kWaitingDark = "#A0A0A0";
constexpr auto kWaitingLight = "#666666";
constexpr auto kTuningGoodDark = "#66BB6A";
constexpr auto kTuningGoodLight = "#2E7D32";
const QColor kRightLight(0, 120, 0);
constexpr double kMinPromptScale = 0.6;

} // namespace

void MainWindow::wireQuestionFlow()
{
    connect(flow, &QuestionFlow::questionChanged, this, &MainWindow::showStaffQuestion);
    connect(flow, &QuestionFlow::questionCleared, this, &MainWindow::clearStaffQuestion);
    connect(flow, &QuestionFlow::promptChanged, this, &MainWindow::showPrompt);
    connect(flow, &QuestionFlow::playedNoteShown, this, &MainWindow::showPlayedNote);
    connect(flow, &QuestionFlow::playedNoteCleared, this, &MainWindow::clearPlayedNote);
    connect(flow, &QuestionFlow::tuningFeedbackChanged, this, &MainWindow::showTuningFeedback);
    connect(flow, &QuestionFlow::commandsChanged, this, &MainWindow::updateMenuActions);
    connect(flow, &QuestionFlow::noteJudged, this, &MainWindow::noteJudged);
    connect(flow, &QuestionFlow::pitchDetected, this, &MainWindow::pitchDetected);
    connect(flow, &QuestionFlow::noSoundDetected, this, &MainWindow::noSoundDetected);
    connect(flow, &QuestionFlow::pitchDetected, pitches, &PitchSignals::pitchDetected);
    connect(flow, &QuestionFlow::noSoundDetected, pitches, &PitchSignals::noSoundDetected);
    connect(flow, &QuestionFlow::setupInUse, this, &MainWindow::ensurePresetIsSaved);
    connect(flow, &QuestionFlow::fretboardQuestion, this,
            [this](const fretboard::Neck& neck, int key, std::optional<fretboard::FretRange> box) {
                fretboard->setNeck(neck, key);
                fretboard->setBoxFrets(box);
                fretboard->clearPlayedNotes();
                fretboard->clearMessage();
            });
    connect(flow, &QuestionFlow::fretboardPlayedNotes, this, [this](const auto& notes) {
        fretboard->clearPlayedNotes();
        for (const auto& [positions, name] : notes)
            fretboard->addPlayedNote(positions, name);
    });
    connect(flow, &QuestionFlow::fretboardScaleMap, this,
            [this](const std::vector<FretboardScaleNote>& notes) {
                std::vector<FretboardWidget::ScaleNote> marks;
                for (const auto& n : notes)
                    marks.push_back({n.positions, n.label, n.root});
                fretboard->setScaleMap(std::move(marks));
            });
    connect(flow, &QuestionFlow::keysScaleMap, this,
            [this](bool shown, int lowest, int highest, const std::vector<KeysScaleNote>& notes) {
                std::vector<ScaleKeysWidget::ScaleNote> marks;
                for (const auto& n : notes)
                    marks.push_back({n.midi, n.label, n.root});
                scaleKeys->setRange(lowest, highest);
                scaleKeys->setScaleMap(std::move(marks));
                scaleKeys->setVisible(shown);
            });
    connect(flow, &QuestionFlow::fretboardMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            fretboard->clearMessage();
        else
            fretboard->setMessage(text, theme == ColourTheme::Dark ? kMessageDark : kMessageLight);
    });
}

QuestionScope MainWindow::currentQuestionScope() const
{
    QuestionScope scope;
    scope.keySignature = g_appSettings.keyFifths;
    scope.scale = g_appSettings.scaleType;
    const GameMode mode = g_appSettings.gameMode;
    const bool wholeInstrument =
        mode == GameMode::Melodies || mode == GameMode::KeySignatures ||
        (mode == GameMode::NoteHunt && g_appSettings.gameOptions.noteHuntWholeInstrument);
    if (wholeInstrument) {
        const auto [low, high] = Instruments::range(currentInstrument());
        scope.lowMidi = low;
        scope.highMidi = high;
    } else {
        scope.lowMidi = g_appSettings.box.fromNote;
        scope.highMidi = g_appSettings.box.toNote;
    }
    return scope;
}

void MainWindow::showStaffQuestion(const StaffQuestion& question)
{
    score->setDisplayKey(question.keySignature);
    if (question.visible == 0)
        score->clearQuestionNote();
    else if (question.notes.size() == 1)
        score->setQuestionNote(question.notes.front());
    else
        score->setQuestionSequence(question.notes, question.position, question.visible);
}

void MainWindow::clearStaffQuestion()
{
    score->clearQuestionNote();
    score->setDisplayKey(std::nullopt);
}

void MainWindow::showPrompt(const QString& text, bool waiting)
{
    promptWaiting = waiting;
    QFont font = lblPrompt->font();
    font.setItalic(waiting);
    lblPrompt->setFont(font);
    applyPromptColour();
    lblPrompt->setText(text);
    lblPrompt->setToolTip(text);
    fitPromptFont();
}

void MainWindow::fitPromptFont()
{
    QFont font = lblPrompt->font();
    const double floor = promptBaseSize * kMinPromptScale;
    double size = promptBaseSize;
    font.setPointSizeF(size);
    const int available = lblPrompt->contentsRect().width();
    while (size > floor && QFontMetrics(font).horizontalAdvance(lblPrompt->text()) > available) {
        size = std::max(size - 1.0, floor);
        font.setPointSizeF(size);
    }
    if (font != lblPrompt->font())
        lblPrompt->setFont(font);
}

void MainWindow::applyPromptColour()
{
    if (!promptWaiting)
        lblPrompt->setStyleSheet({});
    else
        lblPrompt->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }")
                .arg(QLatin1String(theme == ColourTheme::Dark ? kWaitingDark : kWaitingLight)));
}

void MainWindow::showPlayedNote(const music::Note& display, NoteVerdict verdict,
                                const std::vector<fretboard::Position>& positions)
{
    lblNoteName->setText(
        QStringLiteral("<b>%1</b>").arg(QString::fromStdString(display.name).toHtmlEscaped()));
    // On the fretboard the place says which octave.
    lblOctave->setText(isFretboardView() ? QString() : tr("Octave %1").arg(display.octave));
    if (verdict == NoteVerdict::HeldOver) {
        score->clearAnswerNote();
        fretboard->clearAnswerNote();
        return;
    }
    const QColor colour = verdictColour(verdict, theme);
    fretboard->setAnswerNote(positions, QString::fromStdString(display.name), colour);
    score->setAnswerNote(display);
    score->setAnswerNoteColour(colour);
}

QColor MainWindow::verdictColour(NoteVerdict verdict, ColourTheme theme)
{
    const bool dark = theme == ColourTheme::Dark;
    switch (verdict) {
    case NoteVerdict::Right:
        return dark ? QColor(QLatin1String(kTuningGoodDark)) : kRightLight;
    case NoteVerdict::Wrong:
        return dark ? kMessageDark : kMessageLight;
    default:
        return dark ? kNeutralDark : kNeutralLight;
    }
}

void MainWindow::clearPlayedNote()
{
    lblNoteName->clear();
    lblOctave->clear();
    score->clearAnswerNote();
    fretboard->clearAnswerNote();
}

void MainWindow::showTuningFeedback(const QString& text, bool good)
{
    lblTuningFeedback->setText(text);
    tuningGood = good;
    applyTuningFeedbackColour();
}

void MainWindow::applyTuningFeedbackColour()
{
    if (tuningGood)
        lblTuningFeedback->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }")
                .arg(QLatin1String(theme == ColourTheme::Dark ? kTuningGoodDark
                                                              : kTuningGoodLight)));
    else
        lblTuningFeedback->setStyleSheet({});
}
