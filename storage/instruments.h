#pragma once

// Instruments with their strings and ranges: the fourteen built-in ones, then the user's own.
// GUI thread only.

#include "music/instrumenttuning.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QSettings;

inline constexpr int kFirstUserId = 1000;
inline constexpr int kMaxStrings = 12;
inline constexpr int kMaxFrets = 48;
inline constexpr int kHighestMidi = 127;

// The built-in instruments, in the order of their ids.
const std::vector<InstrumentTuning>& kInstrumentTuning();

class Instruments
{
public:
    // Throws std::invalid_argument for an empty list or a built-in id of kFirstUserId or more.
    explicit Instruments(std::vector<InstrumentTuning> builtIns);

    const InstrumentTuning* find(int id) const;
    // The entry with the id; else the standard guitar (id 0); else the first entry.
    const InstrumentTuning& byId(int id) const;
    const std::vector<InstrumentTuning>& all() const { return list; }
    int nextId() const { return next; }

    // Replaces the user's instruments by those in the settings store. An entry that breaks the
    // rules is skipped with a warning in the log; the others load.
    void loadUserInstruments(QSettings& store);
    void saveUserInstruments(QSettings& store) const;

    // Empty when the instrument may be stored; otherwise why not, to follow "because".
    static std::string problemWith(const InstrumentTuning& instrument);
    // Gives the instrument the next id, stores it and returns the id. Throws
    // std::invalid_argument for an instrument with a problem.
    int addUserInstrument(QSettings& store, InstrumentTuning instrument);
    // False, changing nothing, for a built-in or unknown id or an instrument with a problem.
    bool updateUserInstrument(QSettings& store, const InstrumentTuning& instrument);
    // False for a built-in or unknown id. Scores, presets and inputs are the caller's to remove.
    bool removeUserInstrument(QSettings& store, int id);

    // (lowest open string, highest open string + maxFret); (0, 0) without strings.
    static std::pair<int, int> range(const InstrumentTuning& instrument);
    // A first range that suits a beginner: the open strings and the first three frets (a
    // violin's first fingers, up to five semitones over its highest string), an octave and a
    // half around middle C on keys (G3 to C5), and for a voice its range less the two lowest
    // and five highest semitones, where it strains; always within the instrument's range.
    static std::pair<int, int> beginnerRange(const InstrumentTuning& instrument);
    // Whether what is computed from the strings and frets (boxes, views) must be redone: the
    // name, the id and the order of the strings do not count.
    static bool layoutDiffers(const InstrumentTuning& a, const InstrumentTuning& b);

private:
    std::vector<InstrumentTuning> list;
    int next = kFirstUserId;
};
