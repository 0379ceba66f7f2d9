/*
 * Makes questions from one chord or from a progression of chords, and flattens them into a single
 * run of notes. setOptions fixes what may be asked; makeQuestion then picks the chords, records in
 * chordStarts where each begins, and prepares the prompt texts. While a question is open, prompt,
 * visibleNoteCount and playedFrom combine chordStarts with the current position to find the chord
 * being played. The last root and the last progression are remembered to avoid repeats.
 */
#include "games/chordsgame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

constexpr auto kNoNotes = "No notes in range for this scale/key";
constexpr auto kEnDash = "\u2013";

// The separator goes in once there is text before it, so the result has none at either end: C, E
// and G with a space give "C E G".
std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

std::vector<music::Chord> ofDegree(const std::vector<music::Chord>& chords, int degree)
{
    std::vector<music::Chord> kept;
    std::copy_if(chords.begin(), chords.end(), std::back_inserter(kept),
                 [degree](const auto& c) { return c.degree == degree; });
    return kept;
}

} // namespace

ChordsGame::ChordsGame() : generator(std::random_device{}()) {}

const std::vector<ChordsGame::Progression>& ChordsGame::progressions()
{
    static const std::vector<Progression> all = {
        {"I\u2013IV\u2013V\u2013I", {0, 3, 4, 0}},  {"ii\u2013V\u2013I", {1, 4, 0}},
        {"I\u2013vi\u2013IV\u2013V", {0, 5, 3, 4}}, {"I\u2013V\u2013vi\u2013IV", {0, 4, 5, 3}},
        {"I\u2013vi\u2013ii\u2013V", {0, 5, 1, 4}}, {"vi\u2013ii\u2013V\u2013I", {5, 1, 4, 0}},
    };
    return all;
}

music::ScaleType ChordsGame::chordScale(music::ScaleType scale)
{
    return music::chordScale(scale);
}

// bassInside is used when inside is empty. If both are empty the result is empty too, and
// pickChord turns that into an exception.
std::vector<music::Chord> ChordsGame::diatonicChords(const QuestionScope& scope, ChordKind kind,
                                                     bool inversions, bool majorDominant)
{
    auto lists =
        music::chordLists(chordScale(scope.scale), scope.keySignature, scope.lowMidi,
                          scope.highMidi, music::chordSizes(kind), inversions, majorDominant);
    return lists.inside.empty() ? std::move(lists.bassInside) : std::move(lists.inside);
}

std::string ChordsGame::chordName(const Chord& chord, int keySignature)
{
    return music::chordName(chord, keySignature);
}

// Clamping keeps the enum cast and the later index into progressions() within bounds. For the
// progression, 0 asks for a single chord, 1 for a random progression, and values from
// kFirstProgression on for a fixed one.
void ChordsGame::setOptions(const GameOptions& o)
{
    kind = static_cast<ChordKind>(std::clamp(o.chordKind, 0, 2));
    inversions = o.chordInversions;
    upAndDown = o.chordUpAndDown;
    progression = std::clamp(o.chordProgression, 0,
                             kFirstProgression + static_cast<int>(progressions().size()) - 1);
    notesHidden = o.chordNotesHidden;
    majorDominant = o.chordMajorDominant;
}

bool ChordsGame::coinFlip()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator) < 0.5;
}

// Narrows the candidates in steps, by root and then by size, and draws evenly from what is left.
// Each step leaves at least one candidate, which the final draw needs because it uses size() - 1.
music::Chord ChordsGame::pickChord(const QuestionScope& scope)
{
    auto candidates = diatonicChords(scope, kind, inversions, majorDominant);
    if (candidates.empty())
        throw std::runtime_error(kNoNotes);
    // Goes through root position, so an inversion such as E G C counts as root C and cannot pass
    // as a different chord from C E G.
    const auto rootClass = [](const Chord& c) {
        return music::pitchClassOf(static_cast<long>(music::rootPosition(c).front()));
    };
    if (lastRootPitchClass) {
        // Filtered in a copy: when every candidate has the last root, the full list stands and the
        // root repeats instead of the question failing.
        auto others = candidates;
        std::erase_if(others, [&](const Chord& c) { return rootClass(c) == *lastRootPitchClass; });
        if (!others.empty())
            candidates = std::move(others);
    }
    // Sevenths are as likely as triads, however many more triads the range holds.
    const bool hasTriads = std::any_of(candidates.begin(), candidates.end(),
                                       [](const Chord& c) { return c.notes.size() == 3; });
    const bool hasSevenths = std::any_of(candidates.begin(), candidates.end(),
                                         [](const Chord& c) { return c.notes.size() == 4; });
    // Checked after the root filter, which may have removed all chords of one size. With 20 triads
    // and 5 sevenths an even draw would give a seventh one time in five; the coin makes it one in
    // two.
    if (hasTriads && hasSevenths) {
        const std::size_t size = coinFlip() ? 4 : 3;
        std::erase_if(candidates, [size](const Chord& c) { return c.notes.size() != size; });
    }
    const Chord chosen =
        candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(generator)];
    lastRootPitchClass = rootClass(chosen);
    return chosen;
}

// Places the chords one by one, each as near as possible to the one before. For each degree it
// tries inside, then bassInside, then bassInside with the range widened by 12 semitones at both
// ends, and throws if all three are empty.
std::vector<music::Chord> ChordsGame::placeProgression(const QuestionScope& scope,
                                                       const std::vector<int>& degrees)
{
    // When the kind allows several sizes, one coin flip settles it for the whole progression, so
    // triads and sevenths do not mix within a question.
    std::vector<int> sizes = music::chordSizes(kind);
    if (sizes.size() > 1)
        sizes = {coinFlip() ? 4 : 3};
    const music::ScaleType scale = chordScale(scope.scale);
    auto lists = [&](int widen) {
        return music::chordLists(scale, scope.keySignature, scope.lowMidi - widen,
                                 scope.highMidi + widen, sizes, inversions, majorDominant);
    };
    const music::ChordLists inRange = lists(0);

    std::vector<Chord> placed;
    for (const int degree : degrees) {
        auto candidates = ofDegree(inRange.inside, degree);
        if (candidates.empty())
            candidates = ofDegree(inRange.bassInside, degree);
        if (candidates.empty())
            candidates = ofDegree(lists(12).bassInside, degree);
        if (candidates.empty())
            throw std::runtime_error(kNoNotes);
        // Played up and down, a chord ends on its first note again; played upwards, on its last.
        // As in pickChord, the filter is dropped if it would leave nothing.
        if (!placed.empty()) {
            const Chord& previous = placed.back();
            // The next chord must not begin on the note still sounding.
            const std::int64_t sounding =
                upAndDown ? previous.notes.front() : previous.notes.back();
            auto others = candidates;
            std::erase_if(others, [&](const Chord& c) { return c.notes.front() == sounding; });
            if (!others.empty())
                candidates = std::move(others);
            // Nearness is measured in semitones between first notes. After a chord from 60, starts
            // at 53 and 65 are 7 and 5 away, so 65 stays; 55 and 65 tie, and the draw below
            // decides.
            auto distance = [&](const Chord& c) {
                return std::llabs(c.notes.front() - previous.notes.front());
            };
            long long nearest = std::numeric_limits<long long>::max();
            for (const Chord& c : candidates)
                nearest = std::min(nearest, distance(c));
            std::erase_if(candidates, [&](const Chord& c) { return distance(c) != nearest; });
        }
        placed.push_back(candidates[std::uniform_int_distribution<std::size_t>(
            0, candidates.size() - 1)(generator)]);
    }
    return placed;
}

// Picks the chords first, and either way of picking may throw. The chord starts and prompt texts
// are replaced after that, so a failed call leaves those of the previous question in place.
Question ChordsGame::makeQuestion(const QuestionScope& scope)
{
    int chosen = progression;
    // Random choice leaves out the last progression. With six in the list at least five remain, so
    // the draw has something to choose from.
    if (chosen == 1) {
        std::vector<int> choices;
        for (int p = kFirstProgression;
             p < kFirstProgression + static_cast<int>(progressions().size()); ++p)
            if (p != lastProgression)
                choices.push_back(p);
        chosen =
            choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(generator)];
    }
    lastProgression = chosen;
    const std::vector<Chord> chords =
        chosen == 0
            ? std::vector<Chord>{pickChord(scope)}
            : placeProgression(
                  scope,
                  progressions()[static_cast<std::size_t>(chosen - kFirstProgression)].degrees);

    const int k = scope.keySignature;
    Question q;
    chordStarts.clear();
    std::vector<std::string> names, symbols, numerals;
    for (const Chord& chord : chords) {
        // Indexes count notes as played. Three triads start at 0, 3 and 6 going up, and at 0, 5
        // and 10 going up and down.
        chordStarts.push_back(q.notes.size());
        std::vector<std::int64_t> played = chord.notes;
        // Starts one past rbegin so that the top note is not played twice: C E G becomes C E G E
        // C, and n notes become 2n - 1.
        if (upAndDown)
            played.insert(played.end(), chord.notes.rbegin() + 1, chord.notes.rend());
        for (const auto midi : played) {
            q.notes.push_back(music::noteFromMidi(static_cast<long>(midi), k));
            names.push_back(q.notes.back().name);
        }
        symbols.push_back(music::chordSymbol(chord, k));
        numerals.push_back(music::chordNumeral(chord));
    }
    const std::string notesText = joined(names, " ");
    const std::string key = fmt::format("{} {}", music::keyFromScale(scope.scale, k),
                                        music::scaleShortName(scope.scale));
    // A single chord is prompted with its notes, a progression with its chord symbols. The hidden
    // variants name the chord or numerals and the key, but no notes.
    if (chords.size() == 1) {
        const std::string name = chordName(chords.front(), k);
        q.prompt = fmt::format("Play {}: {}", name, notesText);
        hiddenPrompt = fmt::format("Play {} in {}, from the note shown", name, key);
        chordInKey = fmt::format("{} in {}", name, key);
        answeredPrompt = fmt::format("That was {}: {}", name, notesText);
    } else {
        const std::string numeralText = joined(numerals, kEnDash);
        const std::string symbolText = joined(symbols, " ");
        q.prompt = fmt::format("Play {}: {}", numeralText, symbolText);
        hiddenPrompt =
            fmt::format("Play {} in {}, each chord from the note shown", numeralText, key);
        chordInKey = fmt::format("{} in {}", numeralText, key);
        answeredPrompt = fmt::format("That was {}: {}", numeralText, symbolText);
    }
    // Goes into the open prompt alone; with hidden notes, prompt() adds the starting note itself,
    // for the chord now being played.
    if (fretboardGuide())
        q.prompt += fmt::format(", from {}", describeNote(q.notes.front()));
    return q;
}

// Takes the largest start not beyond the position. With starts 0, 5 and 10, position 7 gives 5,
// and position 5 already belongs to the second chord.
std::uint64_t ChordsGame::chordStart() const
{
    std::uint64_t start = 0;
    for (const auto s : chordStarts)
        if (s <= position())
            start = std::max(start, s);
    return start;
}

std::string ChordsGame::prompt() const
{
    const auto& q = question();
    if (!q || !notesHidden)
        return Game::prompt();
    if (isAnswered())
        return answeredPrompt;
    // fmt::runtime is needed because the format string is picked at run time and cannot be checked
    // during compilation.
    if (fretboardGuide() && position() < q->notes.size())
        return fmt::format(chordStarts.size() == 1 ? fmt::runtime("Play {}, from {}")
                                                   : fmt::runtime("Play {}, this chord from {}"),
                           chordInKey, describeNote(q->notes[chordStart()]));
    return hiddenPrompt;
}

// With hidden notes, shows those already played, and at least the first note of the current chord.
// With starts 0, 5 and 10, position 0 shows 1 note, position 5 shows 6 and position 7 shows 7.
std::uint64_t ChordsGame::visibleNoteCount() const
{
    if (!question() || !notesHidden || isAnswered())
        return Game::visibleNoteCount();
    return std::max(position(), chordStart() + 1);
}

// Finds where the run holding the last played note, p - 1, begins: the start of its chord or,
// going up and down, the top note once that is reached. With starts 0 and 5, p = 2 gives 0, p = 3
// gives 2 and p = 6 gives 5.
std::uint64_t ChordsGame::playedFrom() const
{
    const auto& q = question();
    if (!q || position() == 0)
        return 0;
    const std::uint64_t p = position();
    std::uint64_t start = 0;
    std::uint64_t next = q->notes.size();
    for (const auto s : chordStarts) {
        if (s <= p - 1)
            start = std::max(start, s);
        else
            next = std::min(next, s);
    }
    // An up-and-down chord has an odd number of notes, so rounding down lands on the top one:
    // index 2 of 5, or 3 of 7.
    const std::uint64_t half = start + (next - start) / 2;
    if (upAndDown && p - 1 >= half)
        return half;
    return start;
}
