// What the question flow sounds and measures: the question's notes, the answers' figures and
// chords, a level's news, and the intonation of the right notes played.

#include "practice/questionflow.h"

#include "games/levelledgame.h"
#include "sound/soundoutput.h"

#include <cmath>

int QuestionFlow::chordRootFor(int midi)
{
    // A comfortable register for the answer chords: 48..72.
    if (midi <= 47)
        return 59 - ((59 - midi) % 12);
    if (midi >= 73)
        return 61 + ((midi - 61) % 12);
    return midi;
}

void QuestionFlow::playQuestionNote()
{
    const auto& q = current->question();
    if (!q || !q->playNotes || q->notes.empty())
        return;
    const int step = q->noteMs > 0 ? q->noteMs : Question::kDefaultNoteMs;
    const int length = step + kReplayExtraMs;
    stopSounds();
    for (std::size_t i = 0; i < q->notes.size(); ++i)
        sound.schedule(static_cast<int>(i) * step, static_cast<int>(q->notes[i].midi),
                       settings.volume, length);
    // With headphones the microphone does not hear the question: the player may answer over it
    // (an echo begun before the phrase has ended).
    holdOffUntil = settings.headphones
                       ? now()
                       : now() + length + step * static_cast<std::int64_t>(q->notes.size() - 1);
}

void QuestionFlow::playWrongAnswer(int playedMidi, int chordMidi, bool fromKey)
{
    if (!fromKey) {
        playWrongChord(chordMidi, 0);
        return;
    }
    // A key makes no sound of its own: the player hears the note, then the figure.
    sound.schedule(0, playedMidi, settings.volume, kWrongNoteMs);
    playWrongChord(chordMidi, kWrongChordDelayMs);
}

void QuestionFlow::playWrongChord(int midi, int delayMs)
{
    playMidiChord({midi - 6, midi - 9, midi - 12}, kFigureNoteMs, kFigureNoteMs, delayMs);
}

void QuestionFlow::playMidiChord(const std::vector<int>& notes, int lengthMs, int stepMs,
                                 int delayMs)
{
    for (std::size_t i = 0; i < notes.size(); ++i)
        sound.schedule(delayMs + static_cast<int>(i) * stepMs, notes[i], settings.volume, lengthMs);
}

bool QuestionFlow::showLevelEvent()
{
    LevelledGame* steps = current->levels();
    const int event = steps ? steps->takeLevelEvent() : LevelledGame::None;
    if (event == LevelledGame::None)
        return false;
    const auto notes = steps->levelNotes();
    newsSounding = true;
    std::vector<music::Note> shown;
    std::vector<std::pair<std::vector<fretboard::Position>, QString>> marked;
    for (const std::int64_t midi : notes) {
        shown.push_back(music::noteFromMidi(static_cast<long>(midi), questionScope.keySignature));
        if (guide())
            // Every place in the box: the news is where the notes are, not one string's question.
            marked.emplace_back(fretPositions(static_cast<long>(midi), false),
                                noteName(static_cast<long>(midi)));
    }
    emit questionChanged(StaffQuestion{std::nullopt, shown, shown.size(), shown.size()});
    if (guide())
        emit fretboardPlayedNotes(marked);
    for (std::size_t i = 0; i < notes.size(); ++i)
        sound.schedule(static_cast<int>(i) * kLevelStepMs, static_cast<int>(notes[i]),
                       settings.volume, kLevelNoteMs);
    if (event == LevelledGame::AllLearnt) {
        emit promptChanged(
            tr("Well done! You've learnt all %1 notes in this box").arg(notes.size()), false);
        const int root = chordRootFor(static_cast<int>(notes.front()));
        const int at = static_cast<int>(notes.size()) * kLevelStepMs;
        for (const int offset : {0, 4, 7, 12})
            sound.schedule(at, root + offset, settings.volume, kLevelChordMs);
    } else {
        const auto newest = steps->newestNote();
        const QString name = newest ? noteName(static_cast<long>(*newest)) : QString();
        emit promptChanged(tr("Level %1! Next, a new note: %2").arg(steps->level()).arg(name),
                           false);
    }
    return true;
}

void QuestionFlow::echoSequenceNote(int midi)
{
    // A key is silent: inside a longer question the player hears each right note.
    const auto& q = current->question();
    if (paused || !q || q->notes.size() <= 1 || !current->isExpected(midi))
        return;
    sound.schedule(0, midi, settings.volume, kEchoNoteMs);
}

void QuestionFlow::stopSounds()
{
    sound.stopAll();
}

// --- Intonation -----------------------------------------------------------------------------

void QuestionFlow::recordNoteTuning()
{
    if (!detected || detected->isKey())
        return;
    const std::size_t p = current->position();
    if (p == 0)
        return;
    // A note is judged within a few hops of its start, before a whole frame of it was
    // measured: its intonation is filled in by the frames that follow while it sounds.
    tuningIndex = p - 1;
    tuningMidi = static_cast<long>(detected->note.midi);
    tuningPending = true;
    if (const auto cents = tracker.cents(tuningMidi))
        tuning.setNote(tuningIndex, *cents);
}

void QuestionFlow::updateNoteTuning()
{
    // A frame of another note is one that began before this note, or after it: the note's own
    // frames may still come. The next judged note, silence or question ends the measurement.
    const auto cents = tracker.cents(tuningMidi);
    if (!cents)
        return;
    tuning.setNote(tuningIndex, *cents);
    emit answeredNoteTuned(tuningMidi, *cents);
    if (!current->expectedNote())
        showTuningFeedback();
}

bool QuestionFlow::showTuningFeedback()
{
    const auto summary = tuning.summary();
    if (!summary || !settings.showTuningFeedback)
        return false;
    const auto verdict = intonation::judge(summary->meanCents);
    const int cents = static_cast<int>(std::lround(std::abs(summary->meanCents)));
    const bool multi = current->question() && current->question()->notes.size() > 1;
    QString text;
    switch (verdict) {
    case intonation::TuningVerdict::InTune:
        if (summary->outOfTuneCount > 0)
            text = tr("In tune overall, but %1 of %2 notes were out")
                       .arg(summary->outOfTuneCount)
                       .arg(summary->noteCount);
        else
            text = multi ? tr("All in tune") : tr("In tune");
        break;
    case intonation::TuningVerdict::SlightlyFlat:
        text = multi ? tr("A bit flat overall (%1 cents)").arg(cents)
                     : tr("That note was a bit flat (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::Flat:
        text = multi ? tr("Flat overall (%1 cents)").arg(cents)
                     : tr("That note was flat (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::SlightlySharp:
        text = multi ? tr("A bit sharp overall (%1 cents)").arg(cents)
                     : tr("That note was a bit sharp (%1 cents)").arg(cents);
        break;
    case intonation::TuningVerdict::Sharp:
        text = multi ? tr("Sharp overall (%1 cents)").arg(cents)
                     : tr("That note was sharp (%1 cents)").arg(cents);
        break;
    }
    if (verdict != intonation::TuningVerdict::InTune && settings.frettedInstrument)
        text = tr("%1 \u2013 check your tuning").arg(text);
    const bool good = verdict == intonation::TuningVerdict::InTune && summary->outOfTuneCount == 0;
    emit feedbackChanged(text, good ? FeedbackTone::Good : FeedbackTone::Plain);
    return true;
}
