// The question flow's run loop and its verdicts: posing questions, judging played notes, and the
// notes as they come. What it shows is in questionflow_show.cpp, what it sounds and measures in
// questionflow_sound.cpp.

#include "practice/questionflow.h"

#include "games/levelledgame.h"
#include "games/modeuse.h"
#include "sound/soundoutput.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

} // namespace

QuestionFlow::QuestionFlow(SoundOutput& output, QObject* parent) : QObject(parent), sound(output)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    now = [clock] { return clock->elapsed(); };
    setGame(kDefaultGameMode, GameOptions{});
}

QuestionFlow::~QuestionFlow() = default;

void QuestionFlow::setClock(std::function<std::int64_t()> clock)
{
    now = std::move(clock);
}

void QuestionFlow::setGame(GameMode mode, const GameOptions& options)
{
    gameOptions = options;
    if (current && mode == currentMode) {
        current->setOptions(options);
        return;
    }
    current = makeGame(mode, options, melodyLibrary);
    currentMode = mode;
    if (!current) { // a mode whose game is not part of this build: the chooser does not offer it
        current = makeGame(kDefaultGameMode, options);
        currentMode = kDefaultGameMode;
    }
    current->setFretboard(fretGuide);
}

void QuestionFlow::setFretboard(const std::optional<fretboard::Neck>& neck, bool namesStrings)
{
    if (!neck)
        fretGuide.reset();
    else if (!fretGuide || fretGuide->neck() != *neck || fretGuide->namesStrings() != namesStrings)
        fretGuide = std::make_shared<fretboard::Guide>(*neck, namesStrings);
    current->setFretboard(fretGuide);
}

void QuestionFlow::setMelodies(std::vector<Melody> library)
{
    melodyLibrary = std::move(library);
    if (current && gameModeUse(currentMode).melodyLibrary) {
        current = makeGame(currentMode, gameOptions, melodyLibrary);
        current->setFretboard(fretGuide);
    }
}

void QuestionFlow::setOptions(const GameOptions& options)
{
    gameOptions = options;
    current->setOptions(options);
    current->reset();
    clearQuestionDisplay();
}

void QuestionFlow::adjustOptions(const GameOptions& options)
{
    gameOptions = options;
    current->setOptions(options);
    showQuestion();
}

void QuestionFlow::setSettings(const FlowSettings& value)
{
    settings = value;
}

void QuestionFlow::setTimingChoices(const TimingChoices& choices)
{
    if (choices == timingChoices)
        return;
    const bool restart = choices.inTime != timingChoices.inTime ||
                         choices.tempoPercent != timingChoices.tempoPercent ||
                         choices.metronome != timingChoices.metronome;
    timingChoices = choices;
    if (restart)
        endTimingRun(); // counted in again at the new tempo when the question starts again
}

void QuestionFlow::startTimingRunIfDue()
{
    const std::optional<Question>& q = current->question();
    const bool inTime = timingChoices.inTime || gameModeUse(currentMode).alwaysInTime;
    if (!inTime || timingRun || !q || !q->rhythm || !current->expectedNote() ||
        current->position() != 0)
        return;
    timingRun.emplace(*q->rhythm, timingChoices);
    timingRun->start(sound, now());
    emit countInStarted(timingRun->downbeatMs());
}

void QuestionFlow::endTimingRun()
{
    if (timingRun)
        timingRun->stop(sound);
    timingRun.reset();
}

void QuestionFlow::setWaiting(WaitingReason reason)
{
    if (reason == waiting)
        return;
    waiting = reason;
    refreshPrompt();
}

void QuestionFlow::setPaused(bool value)
{
    paused = value;
}

bool QuestionFlow::holdOffExpired() const
{
    return now() >= holdOffUntil;
}

bool QuestionFlow::isExpected(long midi) const
{
    return current->isExpected(midi);
}

bool QuestionFlow::isAnswerable() const
{
    return current->expectedNote() && !questionWaitsForSound && !replayAfterWrong &&
           !questionNotePlaying && holdOffExpired() && (settings.headphones || !sound.isAudible());
}

bool QuestionFlow::mayPoseNow() const
{
    // Without headphones the microphone is listened to again once the program's sound is
    // inaudible, and a note the player holds on from the last answer is known as the same note
    // then (it began before the question), so the inaudible tail needs no waiting for. With
    // headphones nothing waits, but news of a level is shown and heard out first.
    return !sound.isAudible() || (settings.headphones && !newsSounding);
}

bool QuestionFlow::begunBeforeQuestion() const
{
    return detected && !detected->begunUnheard && detectedOnsetAt < answersFrom;
}

const fretboard::Guide* QuestionFlow::guide() const
{
    return settings.fretboardView ? fretGuide.get() : nullptr;
}

std::vector<fretboard::Position> QuestionFlow::fretPositions(long midi, bool named) const
{
    const fretboard::Guide* g = guide();
    if (!g)
        return {};
    if (named) {
        if (const auto position = g->namedPosition(midi))
            return {*position};
    }
    return g->positionsInBox(midi);
}

QString QuestionFlow::noteName(long midi) const
{
    return QString::fromStdString(
        current->noteName(music::noteFromMidi(midi, questionScope.keySignature)));
}

bool QuestionFlow::canReplay() const
{
    return current->question() && current->question()->playNotes;
}

// --- The run loop's steps -------------------------------------------------------------------

void QuestionFlow::tick()
{
    const bool expectsNote = current->expectedNote().has_value();
    const bool due = (current->question() && !expectsNote) || silent;
    if (due && !expectsNote && mayPoseNow()) {
        poseQuestion();
        // A note begun while the program sounded may answer it at once.
        if (!isAnswerable())
            return;
    }
    if (questionWaitsForSound) {
        // A question to be heard is played once the sounds are loaded and nothing else is heard
        // over it (with headphones, the last answer's chord may still sound when it is posed).
        if (!sound.isReady() || sound.isAudible())
            return;
        questionWaitsForSound = false;
        playQuestionNote();
    }
    if (replayAfterWrong) {
        if (sound.isPlaying())
            return;
        replayAfterWrong = false;
        playQuestionNote();
    }
    if (!holdOffExpired())
        return;
    if (questionNotePlaying) {
        questionNotePlaying = false;
        answerStart = now();
        emit questionAnswerable();
    }
    startTimingRunIfDue();
    if (timingRun)
        timingRun->tick(sound, now());
    judgeDetectedNote();
    if (clearAfterJudging) {
        clearAfterJudging = false;
        clearNoteDisplay();
    }
}

void QuestionFlow::poseQuestion()
{
    Question q;
    try {
        q = current->nextQuestion(questionScope);
    } catch (const std::runtime_error&) {
        // A box with no note of the scale: say so and wait for another choice.
        clearQuestionDisplay();
        setPromptText(tr("No notes of this scale in the box: choose another box or scale"), false);
        return;
    }
    endTimingRun();
    tuning.reset(q.notes.size());
    tuningPending = false;
    setupReported = false;
    newsSounding = false;
    if (judgedMark) {
        judgedMark.reset();
        emit playedNoteCleared();
    }
    emit feedbackChanged({}, FeedbackTone::Plain);
    // A note begun after the last answer was judged is meant for this question, even before it
    // is shown (the run loop poses it at its next step).
    answersFrom = completedAt.value_or(now());
    completedAt.reset();
    if (const fretboard::Guide* g = guide())
        emit fretboardQuestion(g->neck(), questionScope.keySignature, g->boxFrets());
    showScaleMap();
    showQuestion();
    if (q.playNotes) {
        // The question is the sound: until the sounds are loaded it waits, and is played then.
        questionNotePlaying = true;
        if (sound.isReady() && !sound.isAudible()) {
            playQuestionNote();
        } else {
            questionWaitsForSound = true;
            holdOffUntil = kNever;
            if (!sound.isReady())
                emit soundWanted();
        }
    } else {
        answerStart = now();
        emit questionAnswerable();
    }
    emit questionPosed(q);
}

void QuestionFlow::judgeDetectedNote()
{
    // A note begun before the question was posed is not an answer to it: the player's note
    // from the last answer, still sounding.
    if (!current->expectedNote() || !detected || begunBeforeQuestion())
        return;
    const Question& q = *current->question();
    if (!setupReported && gameModeUse(currentMode).preset) {
        setupReported = true;
        emit setupInUse();
    }
    const PlayedNote played = *detected;
    detectedJudged = true;
    const int chordRoot = chordRootFor(static_cast<int>(played.note.midi));
    const bool inAnyOrder = q.anyOrder || q.anyOctave;
    const auto expected = inAnyOrder ? std::nullopt : current->expectedNote();
    const std::uint64_t furthest = current->furthestPosition();
    const std::size_t place = static_cast<std::size_t>(current->position());
    const AnswerResult result = current->answer(played.note);
    if (result == AnswerResult::Ignored)
        return;
    JudgedNote judged{currentMode, questionScope,       {},           {}, played,
                      false,       now() - answerStart, std::nullopt, 0};
    for (const music::Note& n : q.notes)
        judged.asked.push_back(static_cast<int>(n.midi));
    if (expected)
        judged.expected = static_cast<int>(expected->midi);
    judged.right = result == AnswerResult::Right || result == AnswerResult::Completed;
    // Right in name, then placed in time: out of time it is still right, and early or late.
    if (timingRun && judged.right && !inAnyOrder) {
        judged.timing = timingRun->place(place, double(detectedOnsetAt));
        judged.tempo = timingRun->quarterBpm();
        judged.tolerance = timingRun->tolerance();
        emit noteTimed(place, *judged.timing);
    }
    if (const fretboard::Guide* g = guide()) {
        const auto places = fretPositions(static_cast<long>(played.note.midi), true);
        if (places.size() == 1)
            judged.position = places.front();
        judged.strings = static_cast<int>(g->neck().strings.size());
    }
    const QString message =
        result == AnswerResult::Wrong ? wrongNoteText(played.note, expected) : QString();
    if (guide()) {
        showPlayedNotes();
        emit fretboardMessage(message);
    }
    // What was played stays shown, in the verdict's colour, until the next question.
    judgedMark = shownNote(played.note,
                           result == AnswerResult::Wrong ? NoteVerdict::Wrong : NoteVerdict::Right);
    emit playedNoteShown(judgedMark->display, judgedMark->verdict, judgedMark->positions);
    current->answerTimed(result, judged.responseMs);
    showScaleMap();

    switch (result) {
    case AnswerResult::Wrong:
        stopSounds();
        playWrongAnswer(static_cast<int>(played.note.midi), chordRoot, played.isKey());
        emit feedbackChanged(message, FeedbackTone::Wrong);
        showQuestion();
        if (current->restartsAfterWrong() && q.playNotes)
            replayAfterWrong = true;
        if (current->restartsAfterWrong())
            endTimingRun(); // counted in again when the phrase starts again
        break;
    case AnswerResult::Right:
        answerStart = now();
        recordNoteTuning();
        emit feedbackChanged({}, FeedbackTone::Plain);
        showQuestion();
        break;
    case AnswerResult::Completed:
        completedAt = now();
        if (timingRun) {
            current->timingJudged(timingRun->summary());
            emit timingSummarised(timingRun->summary(), timingRun->placings());
            endTimingRun();
        }
        stopSounds();
        showQuestion();
        if (!showLevelEvent())
            playMidiChord({chordRoot, chordRoot + 5, chordRoot + 12}, kFigureNoteMs, kFigureNoteMs);
        recordNoteTuning();
        // A key's note, or one whose frames are still to come, is marked right until its
        // intonation is known.
        if (!showTuningFeedback())
            emit feedbackChanged(tr("Right"), FeedbackTone::Good);
        break;
    case AnswerResult::Ignored:
        break;
    }
    const bool right = result == AnswerResult::Right || result == AnswerResult::Completed;
    logVerdict(judged);
    emit noteJudged(result);
    emit noteAnswered(judged);
    emit answerJudged(result, right && current->position() <= furthest);
}

// --- Played notes ---------------------------------------------------------------------------

void QuestionFlow::logVerdict(const JudgedNote& judged) const
{
    // What was heard, for a player's report: the note asked, the note played, and how long the
    // verdict took from the attack.
    // A question answered in any order names every note it accepts; one in any octave, the
    // names without their octaves.
    const bool anyOctave = current->question() && current->question()->anyOctave;
    QStringList accepted;
    for (const int midi : judged.asked) {
        QString name = QString::fromStdString(music::noteName(midi, 0));
        if (anyOctave)
            name.remove(QRegularExpression(QStringLiteral("-?\\d+$")));
        if (!accepted.contains(name))
            accepted << name;
    }
    const QString names = accepted.join(QStringLiteral(", "));
    const QString asked = judged.expected
                              ? QString::fromStdString(music::noteName(*judged.expected, 0))
                          : anyOctave ? QStringLiteral("%1 in any octave").arg(names)
                                      : QStringLiteral("any of %1").arg(names);
    QString line = QStringLiteral("Verdict: asked %1, played %2 (%3), %4")
                       .arg(asked,
                            QString::fromStdString(
                                music::noteName(static_cast<int>(judged.played.note.midi), 0)),
                            QLatin1String(originName(judged.played.origin)),
                            QLatin1String(judged.right ? "right" : "wrong"));
    if (!judged.played.isKey())
        line += QStringLiteral(", %1 cents").arg(judged.played.note.cents, 0, 'f', 0);
    // The microphone knew the note some time after its attack; the flow took the rest. A note
    // begun while the microphone was set aside is timed from where it most likely began.
    if (attackAt >= 0 && judged.played.begunUnheard)
        line += QStringLiteral(", about %1 ms from its onset (begun while Pelicorda was sounding)")
                    .arg(now() - attackAt + judged.played.sinceOnsetMs);
    else if (attackAt >= 0)
        line += QStringLiteral(", %1 ms from the attack")
                    .arg(now() - attackAt + judged.played.sinceOnsetMs);
    qInfo().noquote() << line;
}

void QuestionFlow::onOnset()
{
    attackAt = now();
    onsetPending = true;
    current->releaseHeldNote();
    tracker.reset();
}

void QuestionFlow::onKeyPressed(const PlayedNote& note)
{
    attackAt = now();
    onsetPending = true;
    current->releaseHeldNote();
    echoSequenceNote(static_cast<int>(note.note.midi));
}

void QuestionFlow::onFrameHeard(const music::Note& note)
{
    tracker.addFrame(static_cast<long>(note.midi), note.cents);
    if (tuningPending)
        updateNoteTuning();
    silent = false;
}

void QuestionFlow::onNoteDetected(const PlayedNote& played)
{
    const music::Note& note = played.note;
    silent = false;
    emit pitchDetected(note.frequency, QString::fromStdString(note.name),
                       static_cast<int>(note.cents));
    // A note heard again (a frame of the note sounding) keeps the onset it came with.
    if (onsetPending || !detected || detected->note.midi != note.midi)
        detectedOnsetAt = now() - played.sinceOnsetMs;
    onsetPending = false;
    detected = played;
    detectedJudged = false;
    if (paused)
        return;

    const auto expected = current->expectedNote();
    NoteVerdict verdict = NoteVerdict::Neutral;
    if (expected && (begunBeforeQuestion() || current->isHeldOver(static_cast<long>(note.midi))))
        verdict = NoteVerdict::HeldOver;
    else if (expected)
        verdict = current->isExpected(static_cast<long>(note.midi)) ? NoteVerdict::Right
                                                                    : NoteVerdict::Wrong;
    const ShownNote shown = shownNote(note, verdict);
    emit playedNoteShown(shown.display, shown.verdict, shown.positions);
}

QuestionFlow::ShownNote QuestionFlow::shownNote(const music::Note& note, NoteVerdict verdict) const
{
    music::Note display = note;
    const auto& q = current->question();
    if (q && q->keySignature) {
        const music::Note respelled =
            music::noteFromMidi(static_cast<long>(note.midi), *q->keySignature);
        display.name = respelled.name;
        display.octave = respelled.octave;
    }
    // The one place the question names, when the note is the one it asks.
    const auto expected = current->expectedNote();
    const bool named =
        expected && q && !q->anyOrder && !q->anyOctave && note.midi == expected->midi;
    return {display, verdict, fretPositions(static_cast<long>(note.midi), named)};
}

QString QuestionFlow::wrongNoteText(const music::Note& played,
                                    const std::optional<music::Note>& expected) const
{
    // On the neck in frets, on the staff and the keys in semitones.
    const int semitones = expected ? static_cast<int>(played.midi - expected->midi) : 0;
    const std::string distance = !expected ? std::string()
                                 : guide() ? fretboard::distanceText(semitones)
                                           : music::semitonesOffText(semitones);
    const QString name = noteName(static_cast<long>(played.midi));
    return distance.empty() ? tr("That was %1").arg(name)
                            : tr("That was %1: %2").arg(name, QString::fromStdString(distance));
}

void QuestionFlow::clearNoteDisplay()
{
    // A quick tap on a key ends before the run loop's next step: it still counts.
    if (detected && detected->isKey() && !detectedJudged && !paused && holdOffExpired() &&
        current->expectedNote()) {
        clearAfterJudging = true;
        return;
    }
    clearAfterJudging = false;
    emit playedNoteCleared();
    if (judgedMark)
        emit playedNoteShown(judgedMark->display, judgedMark->verdict, judgedMark->positions);
    detected.reset();
    current->releaseHeldNote();
    tracker.reset();
    tuningPending = false;
    silent = true;
    emit noSoundDetected();
}
