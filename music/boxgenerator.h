#pragma once

// Suggested boxes for an instrument, key and scale: the whole instrument, then fret windows
// anchored where the scale's root lies, as wide as the instrument's box width (one fret wider,
// and starting a fret lower, for seven-note scales on a neck), and thinned out by its box
// spacing. Pure functions. A keyboard or a voice is one string whose frets are semitones.

#include "music/instrumenttuning.h"
#include "music/scale.h"

#include <string>
#include <vector>

struct GeneratedBox
{
    int firstFret = 0;
    int lastFret = 0;
    int lowNote = 0;
    int highNote = 0;
    std::string name;

    bool operator==(const GeneratedBox&) const = default;
};

class FretboardBoxGenerator
{
public:
    static std::vector<GeneratedBox> generateBoxes(int key, music::ScaleType scale,
                                                   const InstrumentTuning& instrument);
    static GeneratedBox buildEntireRangeBox(int key, const InstrumentTuning& instrument);
    static GeneratedBox buildBox(int startFret, int rootPitchClass,
                                 const std::vector<int>& intervals, int key,
                                 const InstrumentTuning& instrument);
    // -1 for a window without the root; else 10 for each scale note found, and 5.
    static int windowScore(int startFret, int rootPitchClass, const std::vector<int>& intervals,
                           const InstrumentTuning& instrument);
    static std::string noteName(int midi, int key);
    static int rootPitchClassForKey(int key, music::ScaleType scale);
    static bool noteInScale(int midi, int rootPitchClass, const std::vector<int>& intervals);
    static bool noteIsRoot(int midi, int rootPitchClass);
};
