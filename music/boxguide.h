#pragma once

// What a game needs from the fretboard while the fretboard view is on: a box placed on the
// neck for each question, and a phrase saying where on the neck a note is to be played.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BoxGuide
{
public:
    virtual ~BoxGuide() = default;

    // Called for every new question with the scope's range, the scale's notes inside it, the
    // key, and a fresh random number that keeps the placement stable within the question.
    virtual void setBox(int lowNote, int highNote, const std::vector<std::int64_t>& notes,
                        int keySignature, std::uint32_t seed) = 0;

    // Where to play the note, to follow its name; empty when there is nothing to add.
    virtual std::string where(std::int64_t midi) const = 0;
};
