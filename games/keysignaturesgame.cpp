/*
 * Draws a random key signature and asks for its major or minor tonic. setOptions bounds the draw,
 * makeQuestion stores the mode picked in askMinor, and prompt reads askMinor back, so the wording
 * and the stored answer agree.
 */
#include "games/keysignaturesgame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <vector>

KeySignaturesGame::KeySignaturesGame() : generator(std::random_device{}()) {}

void KeySignaturesGame::setOptions(const GameOptions& o)
{
    tonicChoice = std::clamp(o.keySignatureTonic, 0, 2);
    maxAccidentals = std::clamp(o.keySignatureMaxAccidentals, 1, 7);
}

Question KeySignaturesGame::makeQuestion(const QuestionScope& scope)
{
    std::vector<int> candidates;
    // Negative and positive counts are both tried. With a maximum of 1 the range is -1, 0 and 1,
    // so leaving out the previous signature still leaves something to draw.
    for (int k = -maxAccidentals; k <= maxAccidentals; ++k)
        if (k != lastKeySignature)
            candidates.push_back(k);
    const int k =
        candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(generator)];
    lastKeySignature = k;
    askMinor =
        tonicChoice == 1 ||
        (tonicChoice == 2 && std::uniform_real_distribution<double>(0.0, 1.0)(generator) < 0.5);

    const int tonic = music::keySignatureToRootPitchClass(
        k, askMinor ? music::ScaleType::NaturalMinor : music::ScaleType::Major);
    // The tonic nearest the middle of the range; of two a tritone away, the lower.
    const int middle = (scope.lowMidi + scope.highMidi) / 2;
    // d is the distance down to the nearest tonic. With middle 60, tonic 7 gives d = 5 and note
    // 55; tonic 2 gives d = 10, so the note above, 62, is nearer.
    const int d = music::pitchClassOf(middle - tonic);
    const int note = d < 7 ? middle - d : middle - d + 12;

    Question q;
    q.notes = {music::noteFromMidi(note, k)};
    q.anyOctave = true;
    q.keySignature = k;
    return q;
}

std::uint64_t KeySignaturesGame::visibleNoteCount() const
{
    // The note would give the answer away, so none shows until the question is answered.
    return isAnswered() ? Game::visibleNoteCount() : 0;
}

std::string KeySignaturesGame::prompt() const
{
    const auto& q = question();
    if (!q || !q->keySignature)
        return Game::prompt();
    const char* mode = askMinor ? "minor" : "major";
    std::string signature = music::keySignatureName(*q->keySignature);
    if (!isAnswered())
        return fmt::format("Which {} key has {}? Play its tonic (root note)", mode, signature);
    signature[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(signature[0])));
    return fmt::format("{}: {} {}", signature, q->notes.front().name, mode);
}
