#pragma once

// The melody library: ten built-in tunes compiled in as ABC, and the player's own tunes kept as
// ABC text in the settings store each call is handed ("UserMelodies", "UserMelodiesNextId"),
// read into one list.
// GUI thread only, but the built-in list may be read from any thread.

#include "music/melody.h"

#include <optional>
#include <string>
#include <vector>

class QSettings;

struct UserMelody
{
    std::string id;         // "user:<number>"
    std::string title;      // empty: the tune's own
    std::string abc;        // as the player entered it
    std::optional<int> key; // fifths -7..7 to move the tune into; none: as written

    bool operator==(const UserMelody&) const = default;
};

namespace melodies {

// The program's own tunes as ABC text.
const std::string& builtInText();
const std::vector<Melody>& builtIn();
// The built-in melodies, then every stored user tune that reads.
std::vector<Melody> all(QSettings& store);
std::vector<UserMelody> loadUser(QSettings& store);
std::optional<Melody> toMelody(const UserMelody& melody);
// "G major", "A minor", "D Dorian".
std::string keyName(const abc::Tune& tune);
// "Jingle Bells (G major)".
std::string displayName(const Melody& melody);
// The tune moved into the key of `fifths`, keeping its mode, by -5..+6 semitones.
abc::Tune transposed(const abc::Tune& tune, int fifths);
// Returns the new id.
std::string addUser(QSettings& store, UserMelody melody);
bool updateUser(QSettings& store, const UserMelody& melody);
bool removeUser(QSettings& store, const std::string& id);

} // namespace melodies
