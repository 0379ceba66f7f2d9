#pragma once

// The options of every game mode in one record, owned by the application settings. The
// settings store keeps each field under its own key and clamps it when read back.

#include <array>
#include <string>

// The step-by-step game's time limits for a note to count towards the next level.
inline constexpr std::array<int, 3> kStepTimeLimitsMs = {2000, 3000, 5000};

struct GameOptions
{
    int revealAfterWrong = 3; // ear training; 0: only once played right
    int scaleOctaves = 1;     // scales: 1 or 2
    bool scaleUpAndDown = true;
    int scaleChoice = 0; // 0 selected, 1 random same tonic, 2 random same key
    int chordKind = 0;   // 0 triads, 1 sevenths, 2 both
    bool chordInversions = false;
    bool chordUpAndDown = false;
    int chordProgression = 0; // 0..7
    bool chordNotesHidden = false;
    bool chordMajorDominant = true;
    bool intervalsHeard = true;
    int intervalDirection = 0; // 0 up, 1 down, 2 up or down
    int echoStartLength = 3;   // 2..8
    bool noteHuntWholeInstrument = true;
    int keySignatureTonic = 0;          // 0 major, 1 minor, 2 either
    int keySignatureMaxAccidentals = 7; // 1..7
    std::string melodyTune;             // a tune's identifier, or empty for a random tune
    int stepTimeLimitMs = 3000;         // one of kStepTimeLimitsMs
    // Questions drawn by the player's weak spots rather than evenly (see weakspots.h).
    bool randomNotesWeakSpots = false;
    bool noteHuntWeakSpots = false;
    bool intervalsWeakSpots = false;
    // Melodies and Echo played in time (games/timingjudge.h): a bar counted in, then each
    // note's onset judged against its place in the bar.
    bool inTime = false;
    int timingTolerance = 1; // 0 strict, 1 normal, 2 relaxed
    bool metronomeWhilePlaying = false;
    int tempoPercent = 100; // of the written tempo, 40..120; the window keeps one per tune

    bool operator==(const GameOptions&) const = default;
};
