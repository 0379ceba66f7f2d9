/*
 * Builds a scale run as a list of notes, upward and then optionally down, and words the prompt to
 * match. makeQuestion also records topIndex, hasDescent and questionScaleMap; scaleMap and
 * playedFrom combine these with the current position to tell which half is being played. They
 * therefore describe the latest question made.
 */
#include "games/scalesgame.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using music::ScaleType;

ScalesGame::ScalesGame() : generator(std::random_device{}()) {}

const std::vector<ScaleType>& ScalesGame::randomScales()
{
    static const std::vector<ScaleType> all = {
        ScaleType::Major,        ScaleType::NaturalMinor,    ScaleType::HarmonicMinor,
        ScaleType::MelodicMinor, ScaleType::JazzMinor,       ScaleType::Dorian,
        ScaleType::Phrygian,     ScaleType::Lydian,          ScaleType::Mixolydian,
        ScaleType::Locrian,      ScaleType::MajorPentatonic, ScaleType::MinorPentatonic,
        ScaleType::MajorBlues,   ScaleType::MinorBlues,
    };
    return all;
}

void ScalesGame::setOptions(const GameOptions& o)
{
    octaves = o.scaleOctaves < 2 ? 1 : 2;
    upAndDown = o.scaleUpAndDown;
    choice = std::clamp(o.scaleChoice, 0, 2);
}

Question ScalesGame::makeQuestion(const QuestionScope& scope)
{
    ScaleType m = scope.scale;
    int k = scope.keySignature;
    if (choice != 0) {
        // This is a copy, so removing the last scale leaves the shared list intact. At most one
        // entry goes, so the draw below has others to choose from.
        auto scales = randomScales();
        if (lastScale)
            std::erase(scales, *lastScale);
        m = scales[std::uniform_int_distribution<std::size_t>(0, scales.size() - 1)(generator)];
        lastScale = m;
        // Choice 1 keeps the tonic and changes the key signature. Choice 2 keeps the key
        // signature, so the tonic moves with the scale.
        if (choice == 1) {
            // The same tonic, in the new scale's own key signature.
            const int tonic = music::keySignatureToRootPitchClass(scope.keySignature, scope.scale);
            k = music::keySignatureForTonic(tonic, m, scope.keySignature);
        }
    }

    const auto notes = music::scaleNotesInRange(m, k, scope.lowMidi, scope.highMidi);
    if (notes.empty())
        throw std::runtime_error("No notes in range for this scale/key");
    // Computed again because m and k may no longer be those of the scope.
    const int tonic = music::keySignatureToRootPitchClass(k, m);
    const auto firstTonic = std::find_if(notes.begin(), notes.end(), [tonic](std::int64_t n) {
        return music::pitchClassOf(static_cast<long>(n)) == tonic;
    });
    // A narrow box may hold no tonic; the run then starts at its lowest scale note.
    const std::int64_t start = firstTonic != notes.end() ? *firstTonic : notes.front();
    // The run may stop short of this. From 60 over two octaves the target is 84, but a box ending
    // at 79 cuts the run at or below 79, and the prompt then names the top note.
    const std::int64_t target = start + 12 * octaves;

    Question q;
    for (const auto n : notes)
        if (n >= start && n <= target)
            q.notes.push_back(music::noteFromMidi(static_cast<long>(n), k));
    const std::int64_t top = q.notes.back().midi;
    // Marks the turning point before any descent is added. A major scale from 60 to 72 has 8
    // notes, so topIndex is 7.
    topIndex = q.notes.size() - 1;
    hasDescent = upAndDown;
    if (upAndDown) {
        const auto down = music::scaleNotesInRange(
            music::descendingForm(m), k, static_cast<long>(start), static_cast<long>(top));
        // Walks the ascending list backwards. The top note is skipped because the ascent already
        // ends on it; otherwise it would have to be played twice.
        for (auto n = down.rbegin(); n != down.rend(); ++n)
            if (*n != top)
                q.notes.push_back(music::noteFromMidi(static_cast<long>(*n), k));
    }

    const std::string name =
        fmt::format("Play {} {}", music::keyFromScale(m, k), music::scaleShortName(m));
    const std::string from =
        fretboardGuide() ? fmt::format(" from {}", describeNote(q.notes.front())) : std::string();
    if (top < target) {
        q.prompt = fmt::format("{},{} up to {}, the top of your box{}", name, from,
                               describeNote(q.notes[topIndex]), upAndDown ? ", and back down" : "");
    } else if (octaves == 1 && upAndDown) {
        q.prompt = name + from;
    } else {
        q.prompt =
            fmt::format("{}, {} {}", name,
                        octaves == 1 ? std::string("1 octave") : fmt::format("{} octaves", octaves),
                        upAndDown ? "up and down" : "up");
        if (!from.empty())
            q.prompt += "," + from;
    }
    // Set only for a random scale; otherwise the question leaves the user's own key in force.
    if (choice != 0)
        q.keySignature = k;
    // The map must describe the scale actually asked, which may differ from the scope's.
    QuestionScope own = scope;
    own.scale = m;
    own.keySignature = k;
    questionScaleMap = scaleMapOf(own);
    return q;
}

std::optional<ScaleMap> ScalesGame::scaleMap() const
{
    const auto& q = question();
    if (!q || !questionScaleMap)
        return std::nullopt;
    // The top note belongs to both halves. At position 7 of the example above the ascent is still
    // shown; from 8 on, the descent is shown, beginning with the top.
    const bool goingDown = hasDescent && position() > topIndex;
    const auto first = q->notes.begin() + static_cast<std::ptrdiff_t>(goingDown ? topIndex : 0);
    const auto last =
        goingDown ? q->notes.end() : q->notes.begin() + static_cast<std::ptrdiff_t>(topIndex + 1);
    std::vector<std::int64_t> notes;
    for (auto n = first; n != last; ++n)
        notes.push_back(n->midi);
    // Descending notes arrive high to low, while a scale map is ascending, and unique only removes
    // neighbouring duplicates.
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    ScaleMap map = *questionScaleMap;
    map.notes = std::move(notes);
    return map;
}

std::uint64_t ScalesGame::playedFrom() const
{
    // Uses the same test as scaleMap, so both switch to the descent at the same note.
    return hasDescent && position() > topIndex ? topIndex : 0;
}
