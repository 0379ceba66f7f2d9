#pragma once

// What a game asks and how a played note is judged: the records shared by the games and the
// main window.

#include "music/note.h"
#include "music/scale.h"
#include "music/timesignature.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where a question's notes come from: the key, the scale and the range being practised.
struct QuestionScope
{
    int keySignature = 0;
    music::ScaleType scale = music::ScaleType::Major;
    int lowMidi = 0;  // inclusive
    int highMidi = 0; // inclusive
    // What the player plays, as a prompt names it ("the guitar"); empty for "the instrument".
    std::string instrument;

    bool operator==(const QuestionScope&) const = default;
};

// The rhythm a question's notes are written in (a tune's): each note's start and length in
// whole notes, the metre, the anacrusis and the written tempo.
struct QuestionRhythm
{
    std::vector<std::pair<double, double>> times;
    std::optional<music::TimeSignature> meter;
    double pickup = 0.0;      // whole notes before the first bar line, when less than a bar
    double leadingRest = 0.0; // whole notes of rest before the first note
    double tempo = 120.0;     // quarter notes a minute

    bool operator==(const QuestionRhythm&) const = default;
};

struct Question
{
    std::vector<music::Note> notes;       // in the order they must be played, unless anyOrder
    bool anyOrder = false;                // the remaining notes may come in any order
    bool anyOctave = false;               // a note counts in any octave
    bool anyNote = false;                 // any note counts: only when it comes is judged
    bool playNotes = false;               // the notes are played to the user when asked
    int noteMs = 0;                       // spacing when played; 0 or less means kDefaultNoteMs
    std::string prompt;                   // empty: the game's default prompt
    std::optional<int> keySignature;      // shown and used for naming instead of the user's key
    std::optional<QuestionRhythm> rhythm; // the notes are a tune's, written in its rhythm

    static constexpr int kDefaultNoteMs = 900;

    bool operator==(const Question&) const = default;
};

enum class AnswerResult : int
{
    Completed = 0, // right, and the question's last note
    Right = 1,     // right, more notes remain
    Wrong = 2,     // a wrong note, counted
    Ignored = 3,   // nothing happened
};

// The notes to mark when the user asks to see the scale.
struct ScaleMap
{
    std::vector<std::int64_t> notes; // ascending
    music::ScaleType scale = music::ScaleType::Major;
    int keySignature = 0;
    int tonicPitchClass = 0;

    bool operator==(const ScaleMap&) const = default;
};
