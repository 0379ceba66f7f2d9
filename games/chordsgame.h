#pragma once

// Chords: a chord of the key, or a progression of them, is named and played as an arpeggio
// from its lowest note, optionally coming back down; inversions are named as slash chords, and
// the notes may be hidden so the player works them out from the chord's name.

#include "games/game.h"
#include "music/chord.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

class ChordsGame : public Game
{
public:
    using Chord = music::Chord;

    ChordsGame();

    std::uint64_t visibleNoteCount() const override;
    std::uint64_t playedFrom() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;

    static music::ScaleType chordScale(music::ScaleType scale);
    // The chords wholly inside the scope's range, or else those with their bass inside it.
    static std::vector<Chord> diatonicChords(const QuestionScope& scope, ChordKind kind,
                                             bool inversions, bool majorDominant);
    static std::string chordName(const Chord& chord, int keySignature);

    // The named progressions: the chooser's entries from index 2, and their scale degrees.
    struct Progression
    {
        const char* name;
        std::vector<int> degrees;
    };
    static const std::vector<Progression>& progressions();
    static constexpr int kFirstProgression = 2;

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    Chord pickChord(const QuestionScope& scope);
    std::vector<Chord> placeProgression(const QuestionScope& scope,
                                        const std::vector<int>& degrees);
    // The first note of the chord being played.
    std::uint64_t chordStart() const;
    bool coinFlip();

    ChordKind kind = ChordKind::Triads;
    bool inversions = false;
    bool upAndDown = false;
    int progression = 0;
    bool notesHidden = false;
    bool majorDominant = true;
    std::mt19937 generator;
    std::optional<int> lastRootPitchClass;
    int lastProgression = 0;
    std::vector<std::uint64_t> chordStarts;
    std::string hiddenPrompt, chordInKey, answeredPrompt;
};
