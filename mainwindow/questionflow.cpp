// The conversation between the player and the current game: posing questions, showing them,
// judging detected notes on the run loop once the window's own sounds have ended, and the
// window's answers in sound and text.

#include "mainwindow/mainwindow.h"

#include "storage/instruments.h"
#include "widgets/scorewidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Runs the exchange of questions and answers for the current game. The detector only stores the
// latest note in onNoteDetected; questionFlowTick later decides whether to pose a question, replay
// one or judge that note, so the window's own sounds can end first. The game holds the question
// and the position in it, and the staff, prompt and tuning feedback are redrawn from there.
// Delayed sounds carry a generation number, and stopSounds raises it to drop whatever is still
// waiting. The waiting messages take precedence over any prompt text.
const QColor kRightColour(0, 120, 0);
const QColor kWrongColour(180, 0, 0);
const QColor kNeutralDark(200, 200, 200);
const QColor kNeutralLight(60, 60, 60);
constexpr auto kWaitingDark = "#A0A0A0";
constexpr auto kWaitingLight = "#666666";
constexpr auto kTuningGoodDark = "#66BB6A";
constexpr auto kTuningGoodLight = "#2E7D32";

constexpr int kReplayExtraMs = 100;     // a played question note lasts its step and this much more
constexpr int kWrongNoteMs = 500;       // MIDI input: the wrong note itself
constexpr int kWrongChordDelayMs = 250; // then the descending figure
constexpr int kFigureNoteMs = 50;
constexpr int kCompletionChordMs = 50;
constexpr double kMinPromptScale = 0.6;

// Folds a played note into 48..72 so the answer chords sit in a comfortable register.
int chordRootFor(int midi)
{
    // Whole octaves are added, so the note name stays the same: 40 gives 59 - (19 % 12) = 52.
    // Results lie in 48..59.
    if (midi <= 47)
        return 59 - ((59 - midi) % 12);
    // The same downwards: 76 gives 61 + (15 % 12) = 64, and 73 gives 61. Results lie in 61..72.
    if (midi >= 73)
        return 61 + ((midi - 61) % 12);
    return midi;
}

} // namespace

void MainWindow::setGame(GameMode mode)
{
    game = makeGame(mode, g_appSettings.gameOptions);
    if (!game) // a mode whose game is not part of this build: the chooser does not offer it
        game = makeGame(GameMode::RandomNotes, g_appSettings.gameOptions);
}

bool MainWindow::isAskingQuestions() const
{
    // An endless session has no phases to wait for; any other type asks only while its phase is
    // Running.
    return g_appSettings.sessionType == SessionType::Endless || sessionPhase == SessionPhase::Running;
}

QuestionScope MainWindow::currentQuestionScope() const
{
    QuestionScope scope;
    scope.keySignature = g_appSettings.keyFifths;
    scope.scale = g_appSettings.scaleType;
    const GameMode mode = g_appSettings.gameMode;
    // These modes draw on the instrument's full range and leave the box aside; Note Hunt does so
    // only when its option is on.
    const bool wholeInstrument = mode == GameMode::Melodies || mode == GameMode::KeySignatures ||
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

void MainWindow::questionFlowTick()
{
    const bool expectsNote = game->expectedNote().has_value();
    // A finished question is followed by the next without waiting for silence. When there is no
    // question yet, silence has to come first.
    const bool due = (game->question() && !expectsNote) || silent;
    // A question still expecting a note is never replaced here, even in silence, and a new one
    // waits until the answer sounds have ended.
    if (due && !expectsNote && !player.isPlaying()) {
        poseQuestion();
        return;
    }
    // The replay waits for the wrong-answer figure, since playQuestionNote begins with stopSounds
    // and would cut it off.
    if (replayAfterWrong) {
        if (player.isPlaying())
            return;
        replayAfterWrong = false;
        playQuestionNote();
    }
    // Nothing is judged while the question's own notes sound; otherwise the microphone could hear
    // them as the player's answer.
    if (!holdOff.hasExpired())
        return;
    // First tick after the played question has ended: the answer time starts here, so listening
    // isn't counted.
    if (questionNotePlaying) {
        questionNotePlaying = false;
        answerClock.start();
    }
    judgeDetectedNote();
}

void MainWindow::poseQuestion()
{
    Question q;
    try {
        q = game->nextQuestion(currentQuestionScope());
    } catch (const std::runtime_error& e) {
        // A box with no note of the scale: say so and wait for another choice.
        clearQuestionDisplay();
        // Has to follow clearQuestionDisplay, which blanks the prompt.
        setPromptText(tr("No notes of this scale in the box: choose another box or scale"), false);
        return;
    }
    // One tuning slot for each note of the new question; a pending reading would belong to the
    // previous one.
    tuning.reset(q.notes.size());
    tuningPending = false;
    showScaleMap();
    showQuestion();
    if (q.playNotes) {
        playQuestionNote();
        // Leaves the clock to questionFlowTick, which starts it when the hold-off ends. A question
        // that is only shown starts its clock at once.
        questionNotePlaying = true;
    } else {
        answerClock.start();
    }
    presetSavedForQuestion = false;
}

void MainWindow::judgeDetectedNote()
{
    if (!game->expectedNote() || !detectedNote)
        return;
    const Question& q = *game->question();
    const music::Note played = *detectedNote;
    // Taken from the played note, not the expected one, so the answer sounds relate to what the
    // player just did.
    const int chordRoot = chordRootFor(static_cast<int>(played.midi));
    const AnswerResult result = game->answer(played);
    if (result == AnswerResult::Ignored)
        return;
    // Must come before the restart below, or the elapsed time would be lost. Ignored notes have
    // already returned and don't reach the timing.
    game->answerTimed(result, answerClock.elapsed());
    showScaleMap();

    switch (result) {
    case AnswerResult::Wrong:
        // Stop first, then play: the other way round the new figure would be cancelled along with
        // the old sounds.
        stopSounds();
        playWrongAnswer(static_cast<int>(played.midi), chordRoot);
        showQuestion();
        if (game->restartsAfterWrong() && q.playNotes)
            replayAfterWrong = true;
        break;
    case AnswerResult::Right:
        // Each further note of a sequence is timed from the previous right one.
        answerClock.restart();
        recordNoteTuning();
        score->setSequencePosition(game->position());
        showQuestion();
        break;
    case AnswerResult::Completed:
        stopSounds();
        showQuestion();
        // Root, fourth and octave, one after another: a root of 60 plays 60, 65 and 72, starting
        // at 0, 50 and 100 ms.
        playMidiChord({chordRoot, chordRoot + 5, chordRoot + 12}, kCompletionChordMs, kCompletionChordMs);
        recordNoteTuning();
        showTuningFeedback();
        break;
    case AnswerResult::Ignored:
        break;
    }
    emit noteJudged(result);
}

void MainWindow::onNoteDetected(const music::Note& note)
{
    emit pitchDetected(note.frequency, QString::fromStdString(note.name), static_cast<int>(note.cents));
    // Stored before the early return, so detectedNote stays current even while the display is held
    // back by a dialog or another app.
    detectedNote = note;
    if (dialogActive || appInactive)
        return;

    music::Note display = note;
    // Only the displayed name and octave follow the question's key signature. The stored note
    // keeps its detected spelling, and the pitch is the same in both.
    if (game->question() && game->question()->keySignature) {
        const music::Note respelled = music::noteFromMidi(static_cast<long>(note.midi), *game->question()->keySignature);
        display.name = respelled.name;
        display.octave = respelled.octave;
    }
    lblNoteName->setText(QStringLiteral("<b>%1</b>").arg(QString::fromStdString(display.name).toHtmlEscaped()));
    lblOctave->setText(tr("Octave %1").arg(display.octave));

    const auto expected = game->expectedNote();
    // A note still ringing from before is no answer, so it gets no right or wrong mark on the
    // staff; the labels above still name it.
    if (expected && game->isHeldOver(static_cast<long>(note.midi))) {
        score->clearAnswerNote();
        return;
    }
    score->setAnswerNote(display);
    if (expected)
        score->setAnswerNoteColour(game->isExpected(static_cast<long>(note.midi)) ? kRightColour : kWrongColour);
    else
        score->setAnswerNoteColour(theme == ColourTheme::Dark ? kNeutralDark : kNeutralLight);
}

void MainWindow::showQuestion()
{
    const auto& q = game->question();
    if (!q)
        return;
    updateMenuActions();
    score->setDisplayKey(q->keySignature);
    // A game may hide the notes, for instance to ask by ear. With 0 visible the staff shows no
    // question note, but the key and the prompt are still set.
    const std::size_t visible = game->visibleNoteCount();
    if (visible == 0)
        score->clearQuestionNote();
    else if (q->notes.size() == 1)
        score->setQuestionNote(q->notes.front());
    else
        score->setQuestionSequence(q->notes, game->position(), visible);
    setPromptText(QString::fromStdString(game->prompt()), game->isPromptJustTheNote());
}

QString MainWindow::waitingPrompt() const
{
    // The order is the priority: calibration hides the noise check, which hides the pause. An
    // empty result means that nothing is being waited for.
    if (calibrating && calibrationClock.isValid())
        return tr("Checking the background noise... please don't play");
    if (sessionPhase == SessionPhase::NoiseCheck)
        return tr("Waiting for quiet...");
    if (appInactive)
        return tr("Paused while another app is in use");
    return {};
}

void MainWindow::setPromptText(const QString& text, bool justTheNote)
{
    const QString waiting = waitingPrompt();
    QString shown = waiting.isEmpty() ? text : waiting;
    // Text that merely names the note would give the answer away when names are switched off, so
    // it is blanked. It stays for guitar and bass in fretboard view, except in Melodies and Key
    // Signatures.
    if (waiting.isEmpty() && justTheNote && !g_appSettings.showQuestionNoteName) {
        const InstrumentType type = currentInstrument().type;
        const bool fretboardShowsIt = g_appSettings.fretboardView &&
                                      (type == InstrumentType::Guitar || type == InstrumentType::BassGuitar) &&
                                      g_appSettings.gameMode != GameMode::Melodies &&
                                      g_appSettings.gameMode != GameMode::KeySignatures;
        if (!fretboardShowsIt)
            shown.clear(); // the staff alone asks the question
    }
    QFont font = lblPrompt->font();
    font.setItalic(!waiting.isEmpty());
    lblPrompt->setFont(font);
    applyPromptColour();
    lblPrompt->setText(shown);
    lblPrompt->setToolTip(shown);
    // Comes last because it measures the label's text and starts from the label's font, italics
    // included.
    fitPromptFont();
}

void MainWindow::fitPromptFont()
{
    QFont font = lblPrompt->font();
    const double floor = promptBaseSize * kMinPromptScale;
    double size = promptBaseSize;
    font.setPointSizeF(size);
    const int available = lblPrompt->contentsRect().width();
    // Shrinks by one point at a time down to the floor: a base of 16 tries 16, 15 and so on to 10,
    // then 9.6. It starts from the base size on each call, so a shorter text grows back. Text too
    // wide even at the floor is left so, and the tooltip still holds it in full.
    while (size > floor && QFontMetrics(font).horizontalAdvance(lblPrompt->text()) > available) {
        size = std::max(size - 1.0, floor);
        font.setPointSizeF(size);
    }
    if (font != lblPrompt->font())
        lblPrompt->setFont(font);
}

void MainWindow::applyPromptColour()
{
    if (waitingPrompt().isEmpty())
        lblPrompt->setStyleSheet({});
    else
        lblPrompt->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                     .arg(QLatin1String(theme == ColourTheme::Dark ? kWaitingDark : kWaitingLight)));
}

void MainWindow::refreshPrompt()
{
    // The text passed is empty because setPromptText puts the waiting message in its place.
    if (!waitingPrompt().isEmpty())
        setPromptText({}, false);
    else if (game && game->question())
        showQuestion();
    else
        setPromptText({}, false);
}

void MainWindow::clearQuestionDisplay()
{
    // Both flags would otherwise act on a question no longer shown: one would replay its notes,
    // the other would start the answer clock. The game itself isn't reset here; onSkipQuestion
    // does that.
    replayAfterWrong = false;
    questionNotePlaying = false;
    score->clearQuestionNote();
    score->setDisplayKey(std::nullopt);
    setPromptText({}, false);
    lblTuningFeedback->clear();
    tuning.reset(0);
    tuningPending = false;
    showScaleMap();
    updateMenuActions();
}

void MainWindow::showScaleMap()
{
    // The fretboard and the piano-key scale view draw the map; neither is part of this window yet.
}

void MainWindow::onSkipQuestion()
{
    // Skipping works only outside a session's phases.
    if (sessionPhase != SessionPhase::Idle)
        return;
    game->reset();
    clearQuestionDisplay();
}

// --- Sounds ---------------------------------------------------------------------------------

void MainWindow::scheduleNote(int delayMs, int midi, int lengthMs)
{
    // Captured by the timer below. If stopSounds has run by the time it fires, the numbers differ
    // and the note is dropped.
    const unsigned generation = soundGeneration;
    const float volume = g_appSettings.soundEffectVolume;
    if (delayMs <= 0) {
        player.playNote(midi, volume, lengthMs);
        return;
    }
    // Passing the window as context also cancels the call if the window is destroyed first.
    QTimer::singleShot(delayMs, this, [this, generation, midi, volume, lengthMs] {
        if (generation == soundGeneration)
            player.playNote(midi, volume, lengthMs);
    });
}

void MainWindow::playQuestionNote()
{
    const auto& q = game->question();
    if (!q || !q->playNotes || q->notes.empty())
        return;
    const int step = q->noteMs > 0 ? q->noteMs : Question::kDefaultNoteMs;
    const int length = step + kReplayExtraMs;
    // Before scheduling, since it raises the generation and would silence notes already queued.
    stopSounds();
    for (std::size_t i = 0; i < q->notes.size(); ++i)
        scheduleNote(static_cast<int>(i) * step, static_cast<int>(q->notes[i].midi), length);
    // Covers the end of the last note. With a step of 600 each note lasts 700; three notes start
    // at 0, 600 and 1200 and end at 700 + 600 * 2 = 1900 ms. The empty check above keeps size() -
    // 1 from wrapping.
    holdOff.setRemainingTime(length + step * static_cast<int>(q->notes.size() - 1), Qt::CoarseTimer);
}

void MainWindow::playWrongAnswer(int playedMidi, int chordMidi)
{
    if (!g_appSettings.useMidiInput) {
        playWrongChord(chordMidi);
        return;
    }
    // With MIDI input the window sounds the wrong note itself. The figure starts 250 ms in, while
    // that 500 ms note still plays, so there is no gap in which the replay could start.
    scheduleNote(0, playedMidi, kWrongNoteMs);
    wrongChordNote = chordMidi;
    wrongChordTimer->start(kWrongChordDelayMs);
}

void MainWindow::playWrongChord(int midi)
{
    // Falls from the root: 60 gives 54, 51 and 48.
    playMidiChord({midi - 6, midi - 9, midi - 12}, kFigureNoteMs, kFigureNoteMs);
}

void MainWindow::playMidiChord(const std::vector<int>& notes, int lengthMs, int stepMs)
{
    // The notes start stepMs apart, so with equal length and step they follow one another; a step
    // of 0 would sound them together.
    for (std::size_t i = 0; i < notes.size(); ++i)
        scheduleNote(static_cast<int>(i) * stepMs, notes[i], lengthMs);
}

void MainWindow::stopSounds()
{
    // The generation doesn't cover this timer: a figure it started later would carry the new
    // number and play.
    wrongChordTimer->stop();
    ++soundGeneration;
    player.stopAll();
}

// --- Intonation -----------------------------------------------------------------------------

void MainWindow::recordNoteTuning()
{
    if (g_appSettings.useMidiInput || !detectedNote)
        return;
    // Read after game->answer has moved on, so the note just answered is p - 1: after the second
    // right note p is 2 and slot 1 is filled.
    const std::size_t p = game->position();
    if (p == 0)
        return;
    const auto cents = tracker.cents(static_cast<long>(detectedNote->midi));
    if (!cents)
        return;
    tuning.setNote(p - 1, *cents);
    tuningIndex = p - 1;
    tuningMidi = static_cast<long>(detectedNote->midi);
    // Marks the slot as open, so that updateNoteTuning can refine the reading while the note
    // rings.
    tuningPending = true;
}

void MainWindow::updateNoteTuning()
{
    const auto cents = tracker.cents(tuningMidi);
    // The value already stored stays in the summary; only the updating ends.
    if (!cents) {
        tuningPending = false; // the player moved on to another note
        return;
    }
    tuning.setNote(tuningIndex, *cents);
    // Once the last note has been answered, the feedback follows the reading as it settles.
    if (!game->expectedNote())
        showTuningFeedback();
}

void MainWindow::showTuningFeedback()
{
    const auto summary = tuning.summary();
    if (!summary || !g_appSettings.showTuningFeedback)
        return;
    const auto verdict = intonation::judge(summary->meanCents);
    // The sign is dropped because the wording gives the direction: a mean of -12.6 reads as 13
    // cents flat.
    const int cents = static_cast<int>(std::lround(std::abs(summary->meanCents)));
    const bool multi = game->question() && game->question()->notes.size() > 1;
    QString text;
    switch (verdict) {
    case intonation::TuningVerdict::InTune:
        // The verdict rests on the mean, where errors can cancel: one note 30 cents sharp and one
        // 30 flat average 0.
        if (summary->outOfTuneCount > 0)
            text = tr("In tune overall, but %1 of %2 notes were out").arg(summary->outOfTuneCount).arg(summary->noteCount);
        else
            text = multi ? tr("All in tune") : tr("In tune");
        break;
    case intonation::TuningVerdict::SlightlyFlat:
        text = multi ? tr("A bit flat overall (%1 cents)").arg(cents) : tr("That note was a bit flat (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::Flat:
        text = multi ? tr("Flat overall (%1 cents)").arg(cents) : tr("That note was flat (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::SlightlySharp:
        text = multi ? tr("A bit sharp overall (%1 cents)").arg(cents) : tr("That note was a bit sharp (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::Sharp:
        text = multi ? tr("Sharp overall (%1 cents)").arg(cents) : tr("That note was sharp (%1 cents)").arg(cents);
        break;
    }
    const InstrumentType type = currentInstrument().type;
    if (verdict != intonation::TuningVerdict::InTune && (type == InstrumentType::Guitar || type == InstrumentType::BassGuitar))
        text = tr("%1 \u2013 check your tuning").arg(text);
    lblTuningFeedback->setText(text);
    // Stricter than the verdict: a good mean with single notes out keeps the plain colour.
    tuningGood = verdict == intonation::TuningVerdict::InTune && summary->outOfTuneCount == 0;
    applyTuningFeedbackColour();
}

void MainWindow::applyTuningFeedbackColour()
{
    // Depends only on the stored flag and the theme, so it can run again without a new summary.
    if (tuningGood)
        lblTuningFeedback->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }")
                .arg(QLatin1String(theme == ColourTheme::Dark ? kTuningGoodDark : kTuningGoodLight)));
    else
        lblTuningFeedback->setStyleSheet({});
}
