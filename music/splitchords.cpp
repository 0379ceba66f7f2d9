/*
 * Builds the chord a key plays by stacking thirds on its scale degree and folding each tone into
 * the octave below the split, then reads the inversion off the sorted notes. Separately, a map
 * from pressed key to its notes decides which notes a release may silence.
 */
#include "music/splitchords.h"

#include <algorithm>
#include <set>

namespace splitchords {

std::optional<music::Chord> chordFor(int midi, Key key, bool sevenths, int splitNote)
{
    const music::ScaleType scale =
        key.minor ? music::ScaleType::NaturalMinor : music::ScaleType::Major;
    const int tonic = music::keySignatureToRootPitchClass(key.keySignature, scale);
    const auto& intervals = music::scaleIntervals(scale);
    const auto at =
        std::find(intervals.begin(), intervals.end(), music::pitchClassOf(midi - tonic));
    if (at == intervals.end())
        return std::nullopt;
    const int degree = static_cast<int>(at - intervals.begin());
    // Only the fifth degree borrows from harmonic minor. In A minor its triad becomes E, G#, B: 7,
    // 11 and 2 semitones above A.
    const bool harmonic = key.minor && key.majorDominant && degree == 4;
    const auto& tones = music::scaleIntervals(harmonic ? music::ScaleType::HarmonicMinor : scale);

    music::Chord chord;
    chord.degree = degree;
    const int count = sevenths ? 4 : 3;
    const int lowest = splitNote - 12;
    for (int i = 0; i < count; ++i) {
        const int pitchClass =
            music::pitchClassOf(tonic + tones[static_cast<std::size_t>((degree + 2 * i) % 7)]);
        // Each pitch class has one place in the octave from lowest: with the split at 60, G lands
        // on 48 + 7 = 55.
        chord.notes.push_back(lowest + music::pitchClassOf(pitchClass - lowest));
    }
    const std::int64_t root = chord.notes.front();
    std::sort(chord.notes.begin(), chord.notes.end());
    const int rootIndex = static_cast<int>(std::find(chord.notes.begin(), chord.notes.end(), root) -
                                           chord.notes.begin());
    // In C major below 60, G, B, D sort to 50, 55, 59; the root is at index 1, so (3 - 1) % 3 = 2,
    // second inversion. The modulo turns a root at the bottom into 0.
    chord.inversion = (count - rootIndex) % count;
    return chord;
}

std::string chordName(const music::Chord& chord, Key key)
{
    return music::chordName(music::Chord{music::rootPosition(chord), chord.degree, 0},
                            key.keySignature);
}

} // namespace splitchords

void HeldChords::press(int key, const std::vector<long>& notes)
{
    held[key] = notes;
}

std::vector<long> HeldChords::release(int key)
{
    const auto found = held.find(key);
    if (found == held.end())
        return {};
    std::vector<long> notes = std::move(found->second);
    held.erase(found);
    // The released key is already out of the map, so its own entry can't hold its notes back.
    std::erase_if(notes, [this](long note) {
        return std::any_of(held.begin(), held.end(), [note](const auto& entry) {
            return std::find(entry.second.begin(), entry.second.end(), note) != entry.second.end();
        });
    });
    return notes;
}

std::vector<long> HeldChords::releaseAll()
{
    std::set<long> all;
    for (const auto& [key, notes] : held)
        all.insert(notes.begin(), notes.end());
    held.clear();
    return {all.begin(), all.end()};
}
