#pragma once

// Key signatures: a key signature stands on the staff with no notes, and the player plays the
// tonic of its major key, of its relative minor, or of the one the question names, in any
// octave.

#include "games/game.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>

class KeySignaturesGame : public Game
{
public:
    KeySignaturesGame();

    std::uint64_t visibleNoteCount() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    int tonicChoice = 0;    // 0 major, 1 minor, 2 either
    int maxAccidentals = 7; // 1..7
    std::mt19937 generator;
    std::optional<int> lastKeySignature;
    bool askMinor = false;
};
