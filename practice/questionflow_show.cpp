// What the question flow shows: the question on the staff and the neck, the prompt line, the
// notes of the question played so far and the scale's notes.

#include "practice/questionflow.h"

#include <algorithm>
#include <cmath>

// --- Showing the question -------------------------------------------------------------------

void QuestionFlow::showQuestion()
{
    const auto& q = current->question();
    // With no question there is nothing to redraw, and no signal goes out, so whatever the staff
    // and prompt line showed stays there.
    if (!q)
        return;
    emit commandsChanged();
    // Stays empty for a question without a rhythm, and the staff is then handed no written rhythm
    // at all.
    std::optional<rhythm::Written> written;
    if (q->rhythm)
        written = rhythm::write(q->rhythm->times, q->rhythm->meter, q->rhythm->pickup,
                                q->rhythm->leadingRest);
    emit questionChanged(StaffQuestion{
        q->keySignature, q->notes, static_cast<std::size_t>(current->position()),
        static_cast<std::size_t>(current->visibleNoteCount()), std::move(written), q->anyNote});
    // The staff has its question even while the flow is waiting for something; only the prompt
    // line is overridden, inside setPromptText.
    setPromptText(QString::fromStdString(current->prompt()), current->isPromptJustTheNote());
}

QString
QuestionFlow::timingSummaryText(const timing::Summary& summary,
                                const std::vector<std::optional<timing::NoteTiming>>& placings)
{
    // Rounded before its sign is tested, so a mean of -0.4 ms reads as on the beat and not as 0 ms
    // early. A mean of -12.6 becomes -13 and is shown as 13 ms early.
    const int mean = static_cast<int>(std::lround(summary.meanMs));
    const QString average = mean == 0  ? tr("on the beat on average")
                            : mean > 0 ? tr("%1 ms late on average").arg(mean)
                                       : tr("%1 ms early on average").arg(-mean);
    QString marks;
    for (const auto& p : placings) {
        // A note that was never placed gets no mark, so the row of marks can be shorter than the
        // question.
        if (!p)
            continue;
        marks += p->placing == timing::Placing::Early  ? QStringLiteral(" \u25C2")
                 : p->placing == timing::Placing::Late ? QStringLiteral(" \u25B8")
                                                       : QStringLiteral(" \u00B7");
    }
    return tr("In time: %1 of %2 notes, %3 (spread %4 ms)  ")
               .arg(summary.inTime)
               .arg(summary.notes)
               .arg(average)
               .arg(std::lround(summary.spreadMs)) +
           marks;
}

QString QuestionFlow::waitingPrompt() const
{
    // An empty result means that nothing is being waited for; setPromptText and refreshPrompt both
    // test for exactly that.
    switch (waiting) {
    case WaitingReason::Calibrating:
        return tr("Checking the background noise... please don't play");
    case WaitingReason::WaitingForQuiet:
        return tr("Waiting for quiet...");
    case WaitingReason::Inactive:
        return tr("Paused while another app is in use");
    case WaitingReason::MeasuringDelay:
        return tr("Play a note with each of the eight clicks");
    case WaitingReason::None:
        break;
    }
    return {};
}

void QuestionFlow::setPromptText(const QString& text, bool justTheNote)
{
    // A waiting message wins over whatever the caller passed, and its flag of true tells the
    // receiver that this is not the question's own prompt.
    const QString waitingText = waitingPrompt();
    if (!waitingText.isEmpty()) {
        emit promptChanged(waitingText, true);
        return;
    }
    // Without the name, the staff alone asks the question; the fretboard shows positions, so
    // there the name is the question.
    const bool hideName = justTheNote && !settings.showQuestionNoteName && !settings.fretboardView;
    // A hidden name is sent as an empty text and not left out, so an earlier prompt does not
    // linger.
    emit promptChanged(hideName ? QString() : text, false);
}

void QuestionFlow::refreshPrompt()
{
    // The first and last branches make the same call with different results: while waiting,
    // setPromptText puts the waiting message in place of the empty text, otherwise the line is
    // cleared. The middle branch sends the staff again too.
    if (!waitingPrompt().isEmpty())
        setPromptText({}, false);
    else if (current->question())
        showQuestion();
    else
        setPromptText({}, false);
}

void QuestionFlow::clearQuestionDisplay()
{
    endTimingRun();
    completedAt.reset();
    replayAfterWrong = false;
    questionNotePlaying = false;
    questionWaitsForSound = false;
    holdOffUntil = 0;
    emit questionCleared();
    emit fretboardPlayedNotes({});
    emit fretboardMessage({});
    setPromptText({}, false);
    judgedMark.reset();
    emit feedbackChanged({}, FeedbackTone::Plain);
    // The measurement belongs to a note of the question being cleared, so the pending mark set by
    // recordNoteTuning goes with it.
    tuning.reset(0);
    tuningPending = false;
    // The scale does not depend on a question being asked, so it is sent afresh here and not
    // cleared.
    showScaleMap();
    emit commandsChanged();
}

void QuestionFlow::showPlayedNotes()
{
    const auto& q = current->question();
    if (!q)
        return;
    std::vector<std::pair<std::vector<fretboard::Position>, QString>> notes;
    // When order or octave is free, a note is marked at every place in the box and not tied to the
    // question's own string.
    const bool anywhere = q->anyOrder || q->anyOctave;
    // Bounded by the note count as well as by the position: from 2 with position 5 and four notes,
    // only notes 2 and 3 are marked.
    for (std::uint64_t i = current->playedFrom(); i < current->position() && i < q->notes.size();
         ++i) {
        const music::Note& n = q->notes[i];
        notes.emplace_back(fretPositions(static_cast<long>(n.midi), !anywhere),
                           QString::fromStdString(n.name));
    }
    emit fretboardPlayedNotes(notes);
}

namespace {

// One key beyond the range on each side, out to a white key.
std::pair<int, int> scaleKeysRange(int low, int high)
{
    // The result stays within 21 to 108, both white keys, so the loops below cannot step outside.
    // A range of 62 to 72 first widens to 61 and 73, both black, and ends as 60 to 74.
    int lowest = low < 23 ? 21 : low - 1;
    int highest = std::min(high + 1, 108);
    while (music::isBlackKey(lowest))
        --lowest;
    while (music::isBlackKey(highest))
        ++highest;
    return {lowest, highest};
}

} // namespace

void QuestionFlow::showScaleMap()
{
    std::vector<FretboardScaleNote> onFretboard;
    std::vector<KeysScaleNote> onKeys;
    const fretboard::Guide* g = guide();
    // With the setting off or no scale to show, both lists stay empty but are still sent below,
    // which removes a map shown earlier.
    const auto map = settings.showScale ? current->scaleMap() : std::nullopt;
    if (map) {
        const int tonic = map->tonicPitchClass;
        for (const std::int64_t midi : map->notes) {
            // Counting from the tonic makes pitch class 0 the root in any key: with tonic 7, note
            // 67 gives 60, a root, and note 62 gives 55, pitch class 7.
            const long fromTonic = static_cast<long>(midi) - tonic;
            const QString label = QString::fromStdString(
                settings.scaleIntervals
                    ? music::degreeName(map->scale, music::pitchClassOf(fromTonic))
                    : music::noteFromMidi(static_cast<long>(midi), map->keySignature).name);
            const bool root = music::pitchClassOf(fromTonic) == 0;
            // Without a guide there is no fretboard box, so the notes go to the keys; a map fills
            // one list or the other.
            if (!g) {
                onKeys.push_back({static_cast<int>(midi), label, root});
                continue;
            }
            const auto positions = g->positionsInBox(midi);
            // A scale note with no place in the box is left out, as it would have nowhere to be
            // drawn.
            if (!positions.empty())
                onFretboard.push_back({positions, label, root});
        }
    }
    emit fretboardScaleMap(onFretboard);
    const auto [lowest, highest] = scaleKeysRange(questionScope.lowMidi, questionScope.highMidi);
    emit keysScaleMap(map.has_value() && !g, lowest, highest, onKeys);
}

void QuestionFlow::skipQuestion()
{
    // Reset comes first because clearing the display reads the game again, through showScaleMap,
    // and must see it without the skipped question.
    current->reset();
    clearQuestionDisplay();
}
