/*
 * Runs the ABC reader on short texts and compares the notes, times, fields and warnings it
 * returns. Most tests go through parse, either directly or by way of a helper that takes the one
 * tune expected, while the key tests call readKey and keySignatureFor. Notes are MIDI numbers with
 * middle C at 60, and times are pairs of start and length in fractions of a whole note. Input that
 * can't be read is expected to give a warning and a usable fallback, not to stop the parse.
 */
#include "music/abc.h"

#include <gtest/gtest.h>

#include <string>

using abc::parse;

namespace {

// The single tune of a text, which must have exactly one.
abc::Tune only(const std::string& text)
{
    const auto result = parse(text);
    // EXPECT is used because ASSERT can't leave a function that returns a value; the next line
    // then returns a blank tune instead of touching an empty list.
    EXPECT_EQ(result.tunes.size(), 1u) << text;
    return result.tunes.empty() ? abc::Tune{} : result.tunes.front();
}

// Joins line number and text, so one comparison covers the wording, the position and the order of
// the warnings.
std::vector<std::string> messages(const abc::ParseResult& result)
{
    std::vector<std::string> out;
    for (const auto& w : result.warnings)
        out.push_back(std::to_string(w.line) + ": " + w.message);
    return out;
}

} // namespace

TEST(Abc, ReadsKeys)
{
    struct Case
    {
        const char* text;
        bool ok;
        int fifths;
        int tonic;
        const char* mode;
    };
    // Fifths count sharps as positive and flats as negative, and the tonic is in semitones above
    // C. The mode shifts the major key's count: E major has 4 sharps and Mixolydian takes one off,
    // giving 3; A major has 3 and Locrian takes off five, giving -2. An unknown mode word is read
    // as major, but G#, which would need eight sharps, is refused.
    const Case cases[] = {
        {"G", true, 1, 7, "major"},
        {"Am", true, 0, 9, "minor"},
        {"D Dorian", true, 0, 2, "Dorian"},
        {"Bb", true, -2, 10, "major"},
        {"F#m", true, 3, 6, "minor"},
        {"Cb", true, -7, 11, "major"},
        {"  E mix ", true, 3, 4, "Mixolydian"},
        {"HP", true, 0, 0, "major"},
        {"none", true, 0, 0, "major"},
        {"", true, 0, 0, "major"},
        {"Gxyz", true, 1, 7, "major"},
        {"G#", false, 0, 0, ""},
        {"Hm", false, 0, 0, ""},
        {"A loc", true, -2, 9, "Locrian"},
    };
    for (const auto& c : cases) {
        // Starts with values no row expects, so a refused key can be seen to leave its argument
        // untouched.
        abc::Key key{5, 5, "unchanged"};
        EXPECT_EQ(abc::readKey(c.text, key), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(key, (abc::Key{c.fifths, c.tonic, c.mode})) << c.text;
        else
            EXPECT_EQ(key.mode, "unchanged") << c.text;
    }
    // Nine is no real signature, so the -3 must come from Eb; the refused "Q" then has to leave
    // that -3 in place.
    int fifths = 9;
    EXPECT_TRUE(abc::keySignatureFor("Eb", fifths));
    EXPECT_EQ(fifths, -3);
    EXPECT_FALSE(abc::keySignatureFor("Q", fifths));
    EXPECT_EQ(fifths, -3);
}

TEST(Abc, NotesAccidentalsAndTheBar)
{
    struct Case
    {
        const char* label;
        const char* text;
        std::vector<int> notes;
    };
    // A written accidental holds for its own octave until the bar line: after ^C the next C is
    // still 61, but c is a plain 72 and the C in the next bar is 60 again. Key signatures apply in
    // every octave, as the two E flats, 63 and 75, show. Grace notes in braces, chord names in
    // quotes and decorations add no notes.
    const Case cases[] = {
        {"key signature", "K:G\nF", {66}},
        {"natural then the key", "K:G\n=F F|F", {65, 65, 66}},
        {"a sharp for one octave and one bar", "K:C\n^C C c|C", {61, 61, 72, 60}},
        {"octave marks", "K:C\nC, c' C,,", {48, 84, 36}},
        {"double accidentals", "K:C\n^^C __B =E", {62, 69, 64}},
        {"flats in the key", "K:Bb\nB E e", {70, 63, 75}},
        {"rests and decorations", "K:C\nz C !trill! ~D \"Am\" E {g}F .G x", {60, 62, 64, 65, 67}},
        {"inline key", "K:C\nF [K:G] F", {65, 66}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(only(c.text).notes, c.notes) << c.label;
}

TEST(Abc, TheMetreAndAnAnacrusisAreRead)
{
    EXPECT_EQ(only("M:6/8\nK:C\nC").meter, (music::TimeSignature{6, 8}));
    EXPECT_EQ(only("M:C\nK:C\nC").meter, (music::TimeSignature{4, 4}));
    EXPECT_FALSE(only("M:none\nK:C\nC").meter);
    EXPECT_FALSE(only("K:C\nC").meter) << "no M: is a free metre";
    // The pickup is the length of a short first bar: one quarter note gives 0.25. It stays 0 when
    // that bar is full, when it starts with a rest, or when no bar line shows where it ends.
    EXPECT_DOUBLE_EQ(only("M:3/4\nL:1/4\nK:C\nC | D2 E | F3|").pickup, 0.25);
    EXPECT_DOUBLE_EQ(only("M:3/4\nL:1/4\nK:C\nz2 C | D2 E|").pickup, 0.0)
        << "a first bar begun with rests is a whole bar";
    // The opening rest of two quarters is reported here, as the note times themselves start at the
    // first sounded note.
    EXPECT_DOUBLE_EQ(only("M:3/4\nL:1/4\nK:C\nz2 C | D2 E|").leadingRest, 0.5);
    EXPECT_DOUBLE_EQ(only("M:3/4\nL:1/4\nK:C\nC D E | F3|").pickup, 0.0);
    EXPECT_DOUBLE_EQ(only("M:3/4\nL:1/4\nK:C\nC D E F").pickup, 0.0) << "no bar line";
}

TEST(Abc, LengthsBrokenRhythmTupletsAndTies)
{
    using Times = std::vector<std::pair<double, double>>;
    struct Case
    {
        const char* label;
        const char* text;
        Times times;
    };
    // With an eighth as the unit, A>B gives 0.125 * 3/2 = 0.1875 and then 0.0625. A length of 0
    // counts as 1, tied notes merge into one entry, and a triplet's eighth lasts 0.125 * 2/3 =
    // 1/12. Without an L: field the unit is an eighth, but a sixteenth under 2/4. Z2 in 3/4 rests
    // for 1.5, so D starts at 0.125 + 1.5 = 1.625.
    const Case cases[] = {
        {"broken rhythm",
         "L:1/8\nK:C\nA>B A<B",
         {{0, 0.1875}, {0.1875, 0.0625}, {0.25, 0.0625}, {0.3125, 0.1875}}},
        {"lengths",
         "L:1/4\nK:C\nC2 D/ E3/2 F// G0",
         {{0, 0.5}, {0.5, 0.125}, {0.625, 0.375}, {1.0, 0.0625}, {1.0625, 0.25}}},
        {"a triplet",
         "K:C\n(3CDE F",
         {{0, 1.0 / 12}, {1.0 / 12, 1.0 / 12}, {2.0 / 12, 1.0 / 12}, {0.25, 0.125}}},
        {"a tie", "K:C\nC2-C2 D", {{0, 0.5}, {0.5, 0.125}}},
        {"a tie broken by a rest", "K:C\nC- z C", {{0, 0.125}, {0.25, 0.125}}},
        {"a rest first", "K:C\nz C", {{0, 0.125}}},
        // The notes after the first were once counted from the rest, and so came late.
        {"a rest first, then more notes", "K:C\nz C D", {{0, 0.125}, {0.125, 0.125}}},
        {"short unit under a short metre", "M:2/4\nK:C\nC D", {{0, 0.0625}, {0.0625, 0.0625}}},
        {"bars of rest", "M:3/4\nK:C\nC Z2 D", {{0, 0.125}, {1.625, 0.125}}},
    };
    for (const auto& c : cases) {
        const Times times = only(c.text).times;
        // The sizes must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(times.size(), c.times.size()) << c.label;
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i].first, c.times[i].first, 1e-9) << c.label << " note " << i;
            EXPECT_NEAR(times[i].second, c.times[i].second, 1e-9) << c.label << " note " << i;
        }
    }

    // A quintuplet lasts 3/5 of its written length in a compound metre, 2/5 otherwise.
    EXPECT_NEAR(only("M:6/8\nL:1/8\nK:C\n(5CDEFG").times[0].second, 0.125 * 3 / 5, 1e-12);
    EXPECT_NEAR(only("M:4/4\nL:1/8\nK:C\n(5CDEFG").times[0].second, 0.125 * 2 / 5, 1e-12);
}

TEST(Abc, RepeatsAndEndingsArePlayedOut)
{
    struct Case
    {
        const char* label;
        const char* text;
        std::vector<int> notes;
    };
    // The expected notes are in playing order, with repeats written out. In the first row the
    // second pass skips the bar marked 1 and plays F in its place. A :| without an opening mark
    // goes back to the start of the tune or to the last section end, so after || only D is played
    // twice.
    const Case cases[] = {
        {"first and second endings", "K:C\n|: C D |1 E :|2 F |]", {60, 62, 64, 60, 62, 65}},
        {"repeat from the start", "K:C\nC D :| E", {60, 62, 60, 62, 64}},
        {"two repeats in a row", "K:C\n|: C :: D :|", {60, 60, 62, 62}},
        {"a section end resets the start", "K:C\nC || D :| E", {60, 62, 62, 64}},
        {"[1 and [2", "K:C\n|: C [1 D :| [2 E ||", {60, 62, 60, 64}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(only(c.text).notes, c.notes) << c.label;
}

TEST(Abc, FieldsTitleKeyAndTempo)
{
    // The first T: gives the title and spaces around the key are dropped, while the source keeps
    // the text as written and gains a final line break.
    const abc::Tune tune = only("X:7\nT:First\nT:Second\nQ:\"Allegro\" 1/4=120\nK: D  \nD");
    EXPECT_EQ(tune.number, 7);
    EXPECT_EQ(tune.title, "First");
    EXPECT_EQ(tune.keyText, "D");
    EXPECT_EQ(tune.key.fifths, 2);
    EXPECT_DOUBLE_EQ(tune.tempo, 120.0);
    EXPECT_EQ(tune.source, "X:7\nT:First\nT:Second\nQ:\"Allegro\" 1/4=120\nK: D  \nD\n");

    // Tempos are converted to quarter notes a minute: 66 beats of 3/8 make 66 * 1.5 = 99. A bare
    // number counts unit notes, so 120 eighths make 60, and several beat lengths are added up: 1/4
    // + 1/8 at 40 also makes 60.
    EXPECT_DOUBLE_EQ(only("Q:3/8=66\nK:C\nC").tempo, 99.0);
    EXPECT_DOUBLE_EQ(only("L:1/8\nQ:120\nK:C\nC").tempo, 60.0);
    EXPECT_DOUBLE_EQ(only("Q:1/4 1/8=40\nK:C\nC").tempo, 60.0);

    const auto fast = parse("Q:fast\nK:C\nC");
    EXPECT_DOUBLE_EQ(fast.tunes.at(0).tempo, 120.0);
    EXPECT_EQ(messages(fast), std::vector<std::string>{"1: Couldn't read the tempo \"fast\""});
}

TEST(Abc, MessagesWithTheirLines)
{
    struct Case
    {
        const char* label;
        const char* text;
        std::vector<std::string> messages;
    };
    // Lines are counted from 1. A repeated problem is reported once, at its first line, but
    // different unknown characters are reported separately.
    const Case cases[] = {
        {"no key line",
         "T:Tune\nCDE",
         {"2: No K: (key) line before the notes, so they're read in C major"}},
        {"unreadable key", "K:Hm\nC", {"1: Couldn't read the key \"Hm\", so C major is used"}},
        {"chords once",
         "K:C\n[CEG]2 [DFA]\n[CE]",
         {"2: Chords such as [CEG] are played as their top note"}},
        {"stray accidental once",
         "K:C\n^ C ^|C _",
         {"2: An accidental without a note was skipped"}},
        {"unknown characters once each",
         "K:C\nC & D & E @",
         {"2: Couldn't read \"&\", so it was skipped",
          "2: Couldn't read \"@\", so it was skipped"}},
        {"bad length and metre",
         "L:1/0\nM:x/4\nK:C\nC",
         {"1: Couldn't read the note length \"1/0\"", "2: Couldn't read the metre \"x/4\""}},
        {"voices",
         "K:C\nV:1\nC D\nV:2\nE F\nV:1\nG\nV:2\nA",
         {"4: Only the first voice (1) is used"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messages(parse(c.text)), c.messages) << c.label;

    // Coming back to V:1 carries on the first voice, so G follows D and the second voice's notes
    // are left out.
    EXPECT_EQ(only("K:C\nV:1\nC D\nV:2\nE F\nV:1\nG").notes, (std::vector<int>{60, 62, 67}));
    const abc::Tune chord = only("K:C\n[CEG]2");
    EXPECT_EQ(chord.notes, std::vector<int>{67});
    // The number after the bracket applies to the whole chord: 2 * 0.125 = 0.25.
    EXPECT_DOUBLE_EQ(chord.times[0].second, 0.25);
}

TEST(Abc, CollectionsOfTunes)
{
    const auto result = parse(
        "% a "
        "collection\nX:1\nT:One\nK:C\nC\n\nX:2\nT:Two\nK:G\nG\n\nX:3\nT:Empty\nK:C\n\nX:4\nK:C\n");
    ASSERT_EQ(result.tunes.size(), 2u);
    EXPECT_EQ(result.tunes[0].title, "One");
    EXPECT_EQ(result.tunes[1].number, 2);
    // A tune without notes is reported at its X: line, here 12 and 16, and one without a title is
    // called "Untitled".
    EXPECT_EQ(messages(result),
              (std::vector<std::string>{"12: \"Empty\" has no notes, so it was left out",
                                        "16: \"Untitled\" has no notes, so it was left out"}));

    // Without X: the whole text is one tune, blank lines and all.
    const auto single = parse("T:Loose\nK:C\nC\n\nD\r\n");
    ASSERT_EQ(single.tunes.size(), 1u);
    EXPECT_EQ(single.tunes[0].notes, (std::vector<int>{60, 62}));
    EXPECT_EQ(single.tunes[0].title, "Loose");

    EXPECT_TRUE(parse("").tunes.empty());
    EXPECT_TRUE(parse("").warnings.empty());
}

TEST(Abc, LongTunesStopAtTheLimit)
{
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "C";
    // The limit applies to notes as played: 2000 written notes repeated are 4000 and still fit,
    // while the 12000 below are cut at kMaxNotes.
    EXPECT_EQ(only("K:C\n|:" + body + ":|").notes.size(), 4000u);

    std::string huge = "K:C\n|:";
    for (int i = 0; i < 6000; ++i)
        huge += "D";
    huge += ":|";
    EXPECT_EQ(only(huge).notes.size(), abc::kMaxNotes);

    // Numbers saturate rather than overflow.
    const abc::Tune big = only("L:1/1\nK:C\nC999999999999/ D");
    // The long number is held at 99999, and the slash then halves it.
    EXPECT_DOUBLE_EQ(big.times[0].second, 99999.0 / 2.0);
}
