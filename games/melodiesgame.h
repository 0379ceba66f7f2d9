#pragma once

// Melodies: a tune of the library is shown in its own key and played through note by note,
// moved by whole octaves to fit the instrument. The chosen tune, or a random one each time.

#include "games/game.h"
#include "music/melody.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

class MelodiesGame : public Game
{
public:
    explicit MelodiesGame(std::vector<Melody> library);

    void setOptions(const GameOptions& options) override;

    // The octave shift that best fits the tune into low..high, and whether it fits whole.
    static std::pair<int, bool> place(const abc::Tune& tune, int lowMidi, int highMidi);

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    const Melody& chooseMelody(const QuestionScope& scope);

    std::vector<Melody> melodies;
    std::string wantedTune;
    std::mt19937 generator;
    std::string lastTuneId;
};
