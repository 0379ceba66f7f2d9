/*
 * Runs a drill over an ordered list of notes of which only the first notesInPlay can be asked.
 * makeQuestion has prepare compare scope and stored progress, then pickNote draws an index;
 * answerTimed turns the result into that note's streak. Once every note in play is fluent, the
 * next one joins, a level event is raised and progress is saved. order and streaks share one
 * index, so prepare rebuilds them together.
 */
#include "games/stepbystepgame.h"

#include "music/scale.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

StepByStepGame::StepByStepGame() : generator(std::random_device{}()) {}

void StepByStepGame::setOptions(const GameOptions& options)
{
    timeLimitMs = std::max(options.stepTimeLimitMs, kMinTimeLimitMs);
}

// C major notes 57 59 60 62 64 come out as 60 62 64 59 57. Without a tonic in the range, the notes
// keep the order they came in. Throws when there are none.
std::vector<std::int64_t> StepByStepGame::noteOrder(const QuestionScope& s)
{
    const auto notes = music::scaleNotesInRange(s.scale, s.keySignature, s.lowMidi, s.highMidi);
    if (notes.empty())
        throw std::runtime_error("No notes in range for this scale/key");
    const int tonic = music::keySignatureToRootPitchClass(s.keySignature, s.scale);
    auto start = std::find_if(notes.begin(), notes.end(), [tonic](std::int64_t n) {
        return music::pitchClassOf(static_cast<long>(n)) == tonic;
    });
    if (start == notes.end())
        start = notes.begin();
    // From the tonic up, then below it going down, nearest first.
    std::vector<std::int64_t> result(start, notes.end());
    result.insert(result.end(), std::make_reverse_iterator(start), notes.rend());
    return result;
}

// Eight notes make 8 - 2 = 6 levels: one with three notes, then one for each of the other five.
// Three notes or fewer make a single level.
int StepByStepGame::levelCount() const
{
    const int c = static_cast<int>(order.size());
    return c < kFirstLevelNotes + 1 ? 1 : c - (kFirstLevelNotes - 1);
}

// With eight notes, 0 levels passed gives 3 in play, 5 gives 8, and 6 (won) still gives 8, because
// the inner min stops at the five notes there are to add. A list of two is capped at 2.
std::size_t StepByStepGame::notesInPlayFor(int levels) const
{
    const int c = static_cast<int>(order.size());
    return static_cast<std::size_t>(
        std::min(kFirstLevelNotes + std::min(levels, std::max(c - kFirstLevelNotes, 0)), c));
}

void StepByStepGame::applyLevelsPassed(int levels)
{
    passed = std::clamp(levels, 0, levelCount());
    notesInPlay = notesInPlayFor(passed);
}

void StepByStepGame::prepare(const QuestionScope& newScope)
{
    int levels = 0;
    if (!order.empty() && scope == newScope) {
        // Without a store the game keeps its own progress.
        if (!progress.load)
            return;
        levels = progress.load(newScope);
        // An unchanged count keeps the streaks; a different one falls through and starts them
        // afresh at the stored level.
        if (levels == passed)
            return;
    } else {
        levels = progress.load ? progress.load(newScope) : 0;
    }
    scope = newScope;
    order = noteOrder(newScope);
    streaks.assign(order.size(), 0);
    lastIndex.reset();
    pending = false;
    newNotePending = false;
    applyLevelsPassed(levels);
}

void StepByStepGame::saveProgress()
{
    // scope can be dereferenced here because prepare sets it before it fills order.
    if (!order.empty() && progress.save)
        progress.save(*scope, passed);
}

void StepByStepGame::restart()
{
    lastIndex.reset();
    newNotePending = false;
    passed = 0;
    if (order.empty())
        return;
    notesInPlay = std::min<std::size_t>(kFirstLevelNotes, order.size());
    std::fill(streaks.begin(), streaks.end(), 0);
    saveProgress();
}

int StepByStepGame::level() const
{
    // Once won, passed + 1 would name a level that does not exist, so it is capped.
    return order.empty() ? passed + 1 : std::min(passed + 1, levelCount());
}

bool StepByStepGame::isWon() const
{
    return !order.empty() && passed >= levelCount();
}

std::vector<std::int64_t> StepByStepGame::levelNotes() const
{
    std::vector<std::int64_t> notes(order.begin(),
                                    order.begin() + static_cast<std::ptrdiff_t>(notesInPlay));
    std::sort(notes.begin(), notes.end());
    return notes;
}

std::optional<std::int64_t> StepByStepGame::newestNote() const
{
    if (passed == 0 || notesInPlay == 0)
        return std::nullopt;
    return order[notesInPlay - 1];
}

bool StepByStepGame::isFluent(std::size_t index) const
{
    // Until a level is passed there is no newest note, and the opening notes all need just
    // kFluentStreak.
    const bool newest = passed > 0 && index + 1 == notesInPlay;
    return streaks[index] >= (newest ? kNewestNoteStreak : kFluentStreak);
}

int StepByStepGame::takeLevelEvent()
{
    return std::exchange(levelEvent, None);
}

std::size_t StepByStepGame::pickNote()
{
    const std::size_t n = notesInPlay;
    if (n == 1)
        return 0;
    // The lastIndex test keeps the newest note from coming twice running; an empty lastIndex
    // compares unequal and lets it through.
    if (n > 0 && passed > 0 && !isWon() && lastIndex != n - 1) {
        if (newNotePending) {
            newNotePending = false;
            isNewNote = true;
            return n - 1;
        }
        if (!isFluent(n - 1) &&
            std::uniform_int_distribution<int>(0, 99)(generator) < kNewestNoteChance)
            return n - 1;
    }
    // Notes not yet known come up three times as often; none twice running.
    std::vector<int> weights(n);
    // With four notes, index 1 asked last and only index 0 fluent, the weights are 1, 0, 3, 3, so
    // the chances are 1/7, 0, 3/7 and 3/7.
    for (std::size_t i = 0; i < n; ++i)
        weights[i] = lastIndex == i ? 0 : (isFluent(i) ? 1 : 3);
    return static_cast<std::size_t>(
        std::discrete_distribution<int>(weights.begin(), weights.end())(generator));
}

Question StepByStepGame::makeQuestion(const QuestionScope& s)
{
    prepare(s);
    // pickNote only sets this flag and does not clear it, so it has to be reset before the draw.
    isNewNote = false;
    const std::size_t i = pickNote();
    currentIndex = i;
    pending = true;
    lastIndex = i;
    Question q;
    q.notes = {music::noteFromMidi(static_cast<long>(order[i]), s.keySignature)};
    q.playNotes = isNewNote;
    return q;
}

void StepByStepGame::answerTimed(AnswerResult result, std::int64_t elapsedMs)
{
    Game::answerTimed(result, elapsedMs);
    if (!pending || (result != AnswerResult::Completed && result != AnswerResult::Wrong))
        return;
    // pending stays set after a wrong answer, so the completion that follows is still handled
    // below, where wrongCount() holds the streak at 0.
    if (result == AnswerResult::Wrong) {
        streaks[currentIndex] = 0;
        return;
    }
    streaks[currentIndex] =
        wrongCount() > 0 || elapsedMs > timeLimitMs ? 0 : streaks[currentIndex] + 1;
    // Stops a second completion of the same question from adding to the streak again.
    pending = false;
    if (isWon())
        return;
    // Streaks carry over to the next level: the added note starts at 0, and the former newest then
    // needs two instead of three.
    for (std::size_t i = 0; i < notesInPlay; ++i) {
        if (!isFluent(i))
            return;
    }
    ++passed;
    notesInPlay = notesInPlayFor(passed);
    if (passed < levelCount()) {
        levelEvent = LevelPassed;
        newNotePending = true;
    } else {
        levelEvent = AllLearnt;
    }
    saveProgress();
}

std::string StepByStepGame::prompt() const
{
    const auto& q = question();
    if (q && !isAnswered() && isNewNote && !q->notes.empty())
        return fmt::format("New note: play {}", describeNote(q->notes.front()));
    return Game::prompt();
}

std::optional<ScaleMap> StepByStepGame::scaleMap() const
{
    auto map = scopeScaleMap();
    if (map)
        map->notes = levelNotes();
    return map;
}
