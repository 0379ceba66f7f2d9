// The window's side of the question flow: the staff, the prompt line, the played note's labels
// and the tuning feedback show what the flow says.

#include "mainwindow/mainwindow.h"

#include "games/modeuse.h"
#include "dialogs/pitchsignals.h"
#include "mainwindow/themecolours.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scalekeyswidget.h"
#include "widgets/scorewidget.h"
#include "mainwindow/setupinuse.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

// Draws what QuestionFlow announces and decides nothing about right or wrong itself.
// wireQuestionFlow connects the flow's signals to the staff, fretboard, scale keys, prompt and
// labels, and passes some of them on as the window's own. In the other direction,
// currentQuestionScope turns the settings into the range and scale for a question. The prompt's
// waiting state and the feedback's tone are remembered, so their colours can be worked out again
// from the current theme.
constexpr double kMinPromptScale = 0.6;

} // namespace

// Meant to run once, since connecting again would add second connections and deliver each signal
// twice. The flow and the pitch signals must exist by now; the widgets used inside the lambdas are
// needed only when a signal arrives.
void MainWindow::wireQuestionFlow()
{
    wireTiming();
    connect(flow, &QuestionFlow::questionChanged, this, &MainWindow::showStaffQuestion);
    connect(flow, &QuestionFlow::questionCleared, this, &MainWindow::clearStaffQuestion);
    connect(flow, &QuestionFlow::promptChanged, this, &MainWindow::showPrompt);
    connect(flow, &QuestionFlow::playedNoteShown, this, &MainWindow::showPlayedNote);
    connect(flow, &QuestionFlow::playedNoteCleared, this, &MainWindow::clearPlayedNote);
    connect(flow, &QuestionFlow::feedbackChanged, this, &MainWindow::showFeedback);
    connect(flow, &QuestionFlow::commandsChanged, this, &MainWindow::updateMenuActions);
    connect(flow, &QuestionFlow::noteJudged, this, &MainWindow::noteJudged);
    connect(flow, &QuestionFlow::soundWanted, this, &MainWindow::startNotePlayer);
    // Goes out twice, from the window here and from the shared pitch signals below, so listeners
    // can use either. The same holds for noSoundDetected.
    connect(flow, &QuestionFlow::pitchDetected, this, &MainWindow::pitchDetected);
    connect(flow, &QuestionFlow::noSoundDetected, this, &MainWindow::noSoundDetected);
    connect(flow, &QuestionFlow::pitchDetected, pitches, &PitchSignals::pitchDetected);
    connect(flow, &QuestionFlow::noSoundDetected, pitches, &PitchSignals::noSoundDetected);
    connect(flow, &QuestionFlow::setupInUse, this, &MainWindow::ensurePresetIsSaved);
    connect(flow, &QuestionFlow::fretboardQuestion, this,
            [this](const fretboard::Neck& neck, int key, std::optional<fretboard::FretRange> box) {
                fretboard->setNeck(neck, key);
                fretboard->setBoxFrets(box);
                // Marks and messages belong to the previous question and would otherwise stay on
                // the new neck.
                fretboard->clearPlayedNotes();
                fretboard->clearMessage();
            });
    connect(flow, &QuestionFlow::fretboardPlayedNotes, this, [this](const auto& notes) {
        // The signal carries the complete set of notes, so the old marks go first; an empty list
        // just clears them.
        fretboard->clearPlayedNotes();
        for (const auto& [positions, name] : notes)
            fretboard->addPlayedNote(positions, name);
    });
    connect(flow, &QuestionFlow::fretboardScaleMap, this,
            [this](const std::vector<FretboardScaleNote>& notes) {
                // The widget has its own mark type, so the flow's notes are copied field by field
                // and the finished list is moved in.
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
                // Set last, so that the keys appear with the new range and marks already in place.
                // Both are updated even when the keys stay hidden.
                scaleKeys->setVisible(shown);
            });
    connect(flow, &QuestionFlow::fretboardMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            fretboard->clearMessage();
        else
            fretboard->setMessage(text, themeColour(ThemeColour::Warning, theme));
    });
}

QuestionScope MainWindow::currentQuestionScope() const
{
    QuestionScope scope;
    scope.keySignature = appSettings.keyFifths;
    scope.scale = appSettings.scaleType;
    scope.instrument = instrumentNoun(currentInstrument(instruments, appSettings).type);
    // The mode and its options decide between the instrument's full range and the player's box,
    // whose two ends are used as they are set.
    if (asksWholeInstrument(appSettings.gameMode, appSettings.gameOptions)) {
        const auto [low, high] = Instruments::range(currentInstrument(instruments, appSettings));
        scope.lowMidi = low;
        scope.highMidi = high;
    } else {
        scope.lowMidi = appSettings.box.fromNote;
        scope.highMidi = appSettings.box.toNote;
    }
    return scope;
}

void MainWindow::showStaffQuestion(const StaffQuestion& question)
{
    score->setDisplayKey(question.keySignature);
    // Checked before the number of notes, so a hidden question shows nothing whether it has one
    // note or many. The key signature is set in either case.
    if (question.visible == 0)
        score->clearQuestionNote();
    else if (question.notes.size() == 1)
        score->setQuestionNote(question.notes.front());
    else {
        // Only sequences carry a rhythm; a single note is drawn without one.
        score->setRhythmLine(question.rhythmLine);
        score->setQuestionSequence(question.notes, question.position, question.visible,
                                   question.rhythm);
    }
}

void MainWindow::clearStaffQuestion()
{
    score->clearQuestionNote();
    // Back to no question key, so the staff doesn't keep the signature of a question that is gone.
    score->setDisplayKey(std::nullopt);
}

void MainWindow::showPrompt(const QString& text, bool waiting)
{
    // Stored first because applyPromptColour reads it, and kept so that the colour can be set
    // again without the text.
    promptWaiting = waiting;
    QFont font = lblPrompt->font();
    font.setItalic(waiting);
    lblPrompt->setFont(font);
    applyPromptColour();
    lblPrompt->setText(text);
    lblPrompt->setToolTip(text);
    // Needs both the new text and the italic font in place, as it measures the label as it stands.
    fitPromptFont();
}

void MainWindow::fitPromptFont()
{
    QFont font = lblPrompt->font();
    const double floor = promptBaseSize * kMinPromptScale;
    // Each call starts from the full size, so a short prompt after a long one isn't left small.
    double size = promptBaseSize;
    font.setPointSizeF(size);
    const int available = lblPrompt->contentsRect().width();
    while (size > floor && QFontMetrics(font).horizontalAdvance(lblPrompt->text()) > available) {
        // The last step is cut to land on the floor: a base of 12 tries 12, 11, 10, 9, 8 and then
        // 7.2. There the loop ends, whether the text fits or not.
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
        lblPrompt->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                     .arg(themeColourName(ThemeColour::Waiting, theme)));
}

void MainWindow::showPlayedNote(const music::Note& display, NoteVerdict verdict,
                                const std::vector<fretboard::Position>& positions)
{
    lblNoteName->setText(
        QStringLiteral("<b>%1</b>").arg(QString::fromStdString(display.name).toHtmlEscaped()));
    // On the fretboard the place says which octave.
    lblOctave->setText(isFretboardView() ? QString() : tr("Octave %1").arg(display.octave));
    // A note left ringing is still named in the labels but loses its marks on the staff and
    // fretboard, since it isn't an answer to this question.
    if (verdict == NoteVerdict::HeldOver) {
        score->clearAnswerNote();
        fretboard->clearAnswerNote();
        return;
    }
    // One colour for both views, so the staff and the fretboard can't disagree about the verdict.
    const QColor colour = verdictColour(verdict, theme);
    fretboard->setAnswerNote(positions, QString::fromStdString(display.name), colour);
    score->setAnswerNote(display);
    score->setAnswerNoteColour(colour);
}

QColor MainWindow::verdictColour(NoteVerdict verdict, ColourTheme theme)
{
    switch (verdict) {
    case NoteVerdict::Right:
        return themeColour(ThemeColour::Right, theme);
    case NoteVerdict::Wrong:
        return themeColour(ThemeColour::Warning, theme);
    // Any verdict other than right or wrong is drawn neutral, so a played note doesn't look
    // judged. HeldOver doesn't get this far from showPlayedNote, which returns earlier.
    default:
        return themeColour(ThemeColour::Neutral, theme);
    }
}

// Clears the labels as well as the marks, unlike the held-over case, which keeps the note's name.
void MainWindow::clearPlayedNote()
{
    lblNoteName->clear();
    lblOctave->clear();
    score->clearAnswerNote();
    fretboard->clearAnswerNote();
}

void MainWindow::showFeedback(const QString& text, FeedbackTone tone)
{
    lblTuningFeedback->setText(text);
    // Remembered so that applyFeedbackColour can run alone, with the text left as it is.
    feedbackTone = tone;
    applyFeedbackColour();
}

void MainWindow::applyFeedbackColour()
{
    switch (feedbackTone) {
    case FeedbackTone::Good:
        lblTuningFeedback->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                             .arg(themeColourName(ThemeColour::GoodTuning, theme)));
        break;
    case FeedbackTone::Wrong:
        lblTuningFeedback->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                             .arg(themeColourName(ThemeColour::Warning, theme)));
        break;
    // Plain has no colour of its own; clearing the sheet also removes the one left by an earlier
    // Good or Wrong.
    case FeedbackTone::Plain:
        lblTuningFeedback->setStyleSheet({});
        break;
    }
}
