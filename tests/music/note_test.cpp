/*
 * Checks how MIDI numbers and measured frequencies become spelled notes, octaves, cents and staff
 * positions. A pitch is first given a letter from the key signature, and the octave and staff
 * position then follow that letter rather than the sounding pitch, which is why B# and Cb recur in
 * the cases. Plain names use ASCII accidentals ("Bb"), while noteName joins a typeset sign and the
 * octave ("B♭2"). The tests share only the constant spelling table and can run in any order.
 */
#include "music/note.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace music;

namespace {

// The full spelling table, one row per key signature, columns pitch classes 0..11.
struct SpellingRow
{
    // Counts accidentals: negative for flats, positive for sharps, 0 for none.
    int keySignature;
    std::vector<std::string> names;
};

// The outer rows hold the spellings that differ within a family: six flats turn B into Cb, and
// seven also turn E into Fb; six sharps turn F into E#, and seven also turn C into B#. A new row
// needs all twelve names, because the test indexes them without a bounds check.
const std::vector<SpellingRow> kSpellings = {
    {-7, {"C", "Db", "D", "Eb", "Fb", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}},
    {-6, {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}},
    {-5, {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"}},
    {-3, {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"}},
    {-1, {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"}},
    {0, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}},
    {2, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}},
    {5, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}},
    {6, {"C", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"}},
    {7, {"B#", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"}},
};

} // namespace

TEST(Note, SpellsEveryPitchClassInEveryKeyAsTheTableSays)
{
    for (const auto& row : kSpellings) {
        for (int pc = 0; pc < 12; ++pc)
            EXPECT_EQ(pitchClassName(pc, row.keySignature), row.names[pc])
                << "key " << row.keySignature << ", pitch class " << pc;
    }
}

// C++ gives a remainder the sign of its dividend, so -13 % 12 is -1 and cannot index a name. It
// has to wrap to 11, which is B. In the other direction 22 reduces to 10, spelled A# or Bb by the
// key.
TEST(Note, ReducesPitchClassesWithAMathematicalModulo)
{
    EXPECT_EQ(pitchClassName(-1, 0), "B");
    EXPECT_EQ(pitchClassName(-13, 0), "B");
    EXPECT_EQ(pitchClassName(10, 0), "A#");
    EXPECT_EQ(pitchClassName(10, -1), "Bb");
    EXPECT_EQ(pitchClassName(22, -1), "Bb");
}

TEST(Note, NamesMidiNumbersWithTheOctaveOfTheSpelledLetter)
{
    // For a natural letter the octave is midi / 12 - 1, so 127 gives 10 - 1 = 9. A spelling that
    // crosses the B/C border moves it by one: 60 as B# belongs to octave 3, and 59 as Cb to octave
    // 4.
    struct Case
    {
        int midi;
        int key;
        const char* expected;
    };
    const Case cases[] = {
        {60, 0, "C4"},        {60, 7, "B\u266F3"}, // B#3 sounds as C4
        {59, -6, "C\u266D4"},                      // Cb4 sounds as B3
        {64, -7, "F\u266D4"}, {0, 0, "C-1"},       {66, 0, "F\u266F4"},
        {46, -2, "B\u266D2"}, {127, 0, "G9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteName(c.midi, c.key), c.expected) << c.midi << " in " << c.key;
}

TEST(Note, OctaveBelowMidiZeroRoundsDown)
{
    // B#-2 is the same pitch as C-1; truncating division would call it B#-1, an octave high.
    EXPECT_EQ(octaveOf(0, 1), -2);
    // The same pitch reached through a key: seven sharps spell pitch class 0 as B#, whose
    // alteration of 1 is what octaveOf was given directly above.
    EXPECT_EQ(noteName(0, 7), "B\u266F-2");
}

TEST(Note, NoteFromMidiHasExactFrequencyAndNoCents)
{
    const Note a = noteFromMidi(69, 0);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.midi, 69);
    EXPECT_EQ(a.octave, 4);
    // A4 is the tuning reference, so its frequency can be compared exactly. Middle C below is nine
    // semitones lower, 440 * 2^(-9/12), an irrational number that needs a tolerance.
    EXPECT_EQ(a.frequency, 440.0);
    EXPECT_EQ(a.cents, 0.0);

    const Note bSharp = noteFromMidi(60, 7);
    EXPECT_EQ(bSharp.name, "B#");
    EXPECT_EQ(bSharp.octave, 3);
    EXPECT_NEAR(bSharp.frequency, 261.6256, 1e-4);
}

TEST(Note, MeasuredFrequenciesKeepTheirHertzAndReportCents)
{
    // Cents are 1200 * log2(hz / note frequency): 445 Hz against 440 gives +19.56, and 430 gives
    // -39.80. Both stay within 50 cents of A4, so both are named 69.
    struct Case
    {
        double hz;
        long midi;
        double cents;
    };
    const Case cases[] = {
        {445.0, 69, 19.56},
        {430.0, 69, -39.80},
        {440.0, 69, 0.0},
        {82.4069, 40, 0.0},
    };
    for (const auto& c : cases) {
        const Note n = frequencyToNote(c.hz, 0);
        EXPECT_EQ(n.midi, c.midi) << c.hz;
        // The measured value must come back unchanged, not snapped to the frequency of the named
        // note.
        EXPECT_EQ(n.frequency, c.hz);
        EXPECT_NEAR(n.cents, c.cents, 0.02) << c.hz;
    }
}

TEST(Note, AHeardPitchNamedAsAGivenNoteKeepsItsCentsFromThatNote)
{
    // A4 60 cents sharp: as B♭4 in F major, 40 cents flat; as A4 (held, wavering), 60 sharp.
    const double sharp = 440.0 * std::pow(2.0, 0.6 / 12.0);
    // The caller chooses the note here and nothing is rounded. The pitch lies at 69.6, so it is 40
    // cents under 70 but 60 over 69, more than the 50 cents that naming the nearest note can give.
    const Note n = heardAs(70, sharp, -1);
    EXPECT_EQ(n.name, "Bb");
    EXPECT_EQ(n.frequency, sharp);
    EXPECT_NEAR(n.cents, -40.0, 1e-6);
    EXPECT_NEAR(heardAs(69, sharp, 0).cents, 60.0, 1e-6);
}

TEST(Note, HalfWayBetweenTwoNotesRoundsUpAndReportsMinusFifty)
{
    // This lies at 69.5 on the MIDI scale. Taking it up to 70 gives 100 * (69.5 - 70) = -50 cents;
    // taking it down would give A and +50.
    const double halfWay = 440.0 * std::pow(2.0, 0.5 / 12.0);
    const Note n = frequencyToNote(halfWay, 0);
    EXPECT_EQ(n.midi, 70);
    EXPECT_EQ(n.name, "A#");
    EXPECT_NEAR(n.cents, -50.0, 1e-6);
}

TEST(Note, PlacesPitchesOnTheStaff)
{
    struct Case
    {
        const char* label;
        int midi;
        int key;
        Clef clef;
        // In order: steps from the middle line (up is positive), alteration of the note, whether
        // an accidental is drawn, letter index from C = 0, and the key's own alteration of that
        // letter. An accidental is drawn when the two alterations differ, so F natural in G needs
        // one and F# in G does not. Steps count letters: C4 is 4 * 7 + 0 = 28 and the treble
        // middle line B4 is 34, which gives -6.
        StaffPosition expected;
    };
    const Case cases[] = {
        {"A4 treble", 69, 0, Clef::Treble, {-1, 0, false, 5, 0}},
        {"F#4 in C", 66, 0, Clef::Treble, {-3, 1, true, 3, 0}},
        {"F#4 in G", 66, 1, Clef::Treble, {-3, 1, false, 3, 1}},
        {"F natural in G", 65, 1, Clef::Treble, {-3, 0, true, 3, 1}},
        {"B4 middle line", 71, 0, Clef::Treble, {0, 0, false, 6, 0}},
        {"F5 top line", 77, 0, Clef::Treble, {4, 0, false, 3, 0}},
        {"E4 bottom line", 64, 0, Clef::Treble, {-4, 0, false, 2, 0}},
        {"C4 ledger", 60, 0, Clef::Treble, {-6, 0, false, 0, 0}},
        {"B#3 sits on C's ledger", 60, 7, Clef::Treble, {-7, 1, false, 6, 1}},
        {"D3 bass middle", 50, 0, Clef::Bass, {0, 0, false, 1, 0}},
        {"A3 bass top line", 57, 0, Clef::Bass, {4, 0, false, 5, 0}},
        {"G2 bass bottom line", 43, 0, Clef::Bass, {-4, 0, false, 4, 0}},
        {"Bb2 in F", 46, -1, Clef::Bass, {-2, -1, false, 6, -1}},
    };
    for (const auto& c : cases) {
        const double hz = midiToFrequency(c.midi);
        EXPECT_EQ(staffPositionForFrequency(hz, c.key, c.clef), c.expected) << c.label;
    }
}

TEST(Note, KeySignatureAlterationFollowsTheOrdersOfSharpsAndFlats)
{
    // Flats arrive in the order B, E, A and so on, so one flat alters B alone and the second adds
    // E. Sharps start with F and end with B, which is altered only at seven.
    EXPECT_EQ(keySignatureAlteration('B', -1), -1);
    EXPECT_EQ(keySignatureAlteration('E', -1), 0);
    EXPECT_EQ(keySignatureAlteration('E', -2), -1);
    EXPECT_EQ(keySignatureAlteration('F', 1), 1);
    EXPECT_EQ(keySignatureAlteration('C', 1), 0);
    EXPECT_EQ(keySignatureAlteration('B', 7), 1);
    EXPECT_EQ(keySignatureAlteration('F', 0), 0);
}

TEST(Note, ChoosesAVoiceStaffByTheMiddleOfTheRange)
{
    // The sum of the lowest and highest note stands for twice the middle, which avoids halves. The
    // cases fix the lower border exactly: 113 is still bass, and 114 already takes the treble
    // staff sounding an octave down.
    EXPECT_EQ(voiceStaff(48, 76), VoiceStaff::Treble);           // sum 124
    EXPECT_EQ(voiceStaff(40, 73), VoiceStaff::Bass);             // sum 113
    EXPECT_EQ(voiceStaff(45, 72), VoiceStaff::TrebleOctaveDown); // sum 117
    EXPECT_EQ(voiceStaff(40, 74), VoiceStaff::TrebleOctaveDown); // sum 114
}

TEST(Note, LetterIndexOutsideTheSevenLettersIsAProgrammingError)
{
    EXPECT_EQ(letterIndexToChar(0), 'C');
    EXPECT_EQ(letterIndexToChar(6), 'B');
    EXPECT_THROW(letterIndexToChar(7), std::runtime_error);
    EXPECT_THROW(letterIndexToChar(-1), std::runtime_error);
}

TEST(Note, AnyFrequencyGetsANameThatFitsInAnInt)
{
    // The logarithm of zero, a negative number or NaN gives no finite note, and 1e300 Hz would
    // land near MIDI 11900. Converting a non-finite or too large value to an integer is undefined
    // in C++, so the result must be limited beforehand.
    for (const double hz :
         {-702.0, 0.0, 1e-300, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const music::Note note = music::frequencyToNote(hz, 0);
        EXPECT_GE(note.midi, -128) << hz;
        EXPECT_LE(note.midi, 255) << hz;
        // The octave bounds follow from the note bounds: -128 / 12 rounds down to -11, and one
        // less is -12.
        EXPECT_GE(note.octave, -12) << hz;
        EXPECT_LE(note.octave, 21) << hz;
        EXPECT_FALSE(note.name.empty()) << hz;
    }
}
