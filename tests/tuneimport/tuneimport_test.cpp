// Tunes from MIDI files and MusicXML scores: each construct the readers take, written as
// notation programs and sequencers write it, must come back as ABC that reads to the same
// notes at the same times; damaged and hostile files must be refused quickly, with a message,
// and without taking memory their size does not warrant.

#include "music/abc.h"
#include "tuneimport/tuneimport.h"

#include "tunefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

namespace {

using testtunes::SmfBuilder;

// One note as it is heard, with repeats played out: a bar played twice needs two sets of entries.
struct Played
{
    // The note number, where 60 is the C that the scores below write as step C, octave 4.
    int midi;
    double start; // quarter notes
    double length;
};

// One row of the table: a file's content, the notes it must give, and pieces of text the ABC must
// or must not contain. The last two check the notation itself, which the notes alone cannot show:
// F sharp sounds the same with its own sharp sign as under a key that has it.
struct Case
{
    const char* name;
    const char* file; // its name decides nothing but the fallback title
    std::string content;
    std::vector<Played> expected;
    std::vector<std::string> abcHas = {};
    std::vector<std::string> abcLacks = {};
};

// A score of one part with the measures given, in divisions of a quarter note.
std::string score(const std::string& measures, const std::string& before = {})
{
    // The work title is why rows built here can expect "T:Hand-made". The first measure has to
    // bring its own attributes, as nothing here sets divisions, key or meter.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0"><work><work-title>Hand-made</work-title></work>
<part-list><score-part id="P1"><part-name>Music</part-name></score-part></part-list>)" +
           before + "<part id=\"P1\">" + measures + "</part></score-partwise>\n";
}

// `duration` counts divisions, so its length depends on the attributes in force: 6 is a quarter
// and a half at 4 divisions, but one quarter at 6. `extra` is put in after the duration as it
// stands. An `alter` of 0 writes no element at all.
std::string note(char step, int octave, int duration, const std::string& extra = {}, int alter = 0)
{
    return "<note><pitch><step>" + std::string(1, step) + "</step>" +
           (alter ? "<alter>" + std::to_string(alter) + "</alter>" : "") + "<octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) +
           "</duration>" + extra + "</note>";
}

// `divisions` is the number of duration units in a quarter note. `fifths` counts sharps when
// positive and flats when negative, so 1 with the mode major is G and -1 is F.
std::string attributes(int divisions, int fifths, int beats, int beatType,
                       const std::string& mode = "major")
{
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><key><fifths>" +
           std::to_string(fifths) + "</fifths><mode>" + mode + "</mode></key><time><beats>" +
           std::to_string(beats) + "</beats><beat-type>" + std::to_string(beatType) +
           "</beat-type></time></attributes>";
}

// Note-on and note-off on channel 1 (running status after the first), `length` ticks apart.
void strike(SmfBuilder& smf, std::uint32_t delta, int key, std::uint32_t length, int channel = 0)
{
    // `delta` is the wait since the previous event, and the track's time stands at the end of the
    // note afterwards. Calls with a delta of 0 therefore follow one another without a gap.
    // Channels count from 0, so 9 is the one General MIDI keeps for drums.
    smf.event(delta, {0x90 | channel, key, 90});
    smf.event(length, {0x80 | channel, key, 0});
}

// Builds the table in memory when the suite is instantiated; a row reaches the disk only when its
// test runs.
std::vector<Case> cases()
{
    std::vector<Case> rows;
    // With 4 divisions a quarter, the F sharp of 6 lasts 1.5 and the rest of 2 fills the bar to 3.
    // The tied A is 8 and 4 units, so one note of 3 quarters from 4 to 7. The key of G already
    // sharpens F, hence no "^F" in the text.
    rows.push_back(
        {"MusicXmlTitleKeyMeterTempoRestsDotsAndTies",
         "a.musicxml",
         score("<measure number=\"1\">" + attributes(4, 1, 3, 4) +
               "<direction><sound tempo=\"100\"/></direction>" + note('G', 4, 4) +
               note('F', 4, 6, "", 1) + "<note><rest/><duration>2</duration></note></measure>" +
               "<measure number=\"2\">" + note('B', 4, 4) +
               note('A', 4, 8, "<tie type=\"start\"/>") + "</measure><measure number=\"3\">" +
               note('A', 4, 4, "<tie type=\"stop\"/>") + note('G', 4, 8) + "</measure>"),
         {{67, 0, 1}, {66, 1, 1.5}, {71, 3, 1}, {69, 4, 3}, {67, 7, 2}},
         {"T:Hand-made", "K:G", "M:3/4", "Q:1/4=100"},
         {"^F"}});
    // This only describes how the note is written. The duration beside it is already the shortened
    // one, so a reader must not apply the ratio of 3 to 2 again.
    const std::string triplet =
        "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
        "</time-modification>";
    // At 6 divisions a quarter, each triplet note of 2 units lasts a third, and the three together
    // end at 1, where the F begins.
    rows.push_back(
        {"MusicXmlTriplets",
         "t.xml",
         score("<measure>" + attributes(6, 0, 4, 4) + note('C', 5, 2, triplet) +
               note('D', 5, 2, triplet) + note('E', 5, 2, triplet) + note('F', 5, 6) +
               note('G', 5, 12) + "</measure>"),
         {{72, 0, 1.0 / 3}, {74, 1.0 / 3, 1.0 / 3}, {76, 2.0 / 3, 1.0 / 3}, {77, 1, 1}, {79, 2, 2}},
         {"(3"}});
    // E sharp and F are both 65, so the notes alone would not show a respelling; "^E" does. The
    // second B needs its "=B" because the flat before it would otherwise hold to the end of the
    // bar.
    rows.push_back({"MusicXmlAccidentalsAsWritten",
                    "acc.xml",
                    score("<measure>" + attributes(1, 0, 4, 4) +
                          note('B', 4, 1, "<accidental>flat</accidental>", -1) +
                          note('B', 4, 1, "<accidental>natural</accidental>") +
                          note('E', 4, 1, "<accidental>sharp</accidental>", 1) + note('F', 4, 1) +
                          "</measure>"),
                    {{70, 0, 1}, {71, 1, 1}, {65, 2, 1}, {65, 3, 1}},
                    {"_B", "=B", "^E"}});
    // The notes marked as chord start with the C and do not move time on, so the A begins at 1. Of
    // 60, 64 and 67 only the highest remains.
    rows.push_back({"MusicXmlChordsAsTheirTopNote",
                    "chord.xml",
                    score("<measure>" + attributes(1, 0, 2, 4) + note('C', 4, 1) +
                          note('E', 4, 1, "<chord/>") + note('G', 4, 1, "<chord/>") +
                          note('A', 4, 1) + "</measure>"),
                    {{67, 0, 1}, {69, 1, 1}}});
    // The first bar holds one quarter of a 4/4 meter, and the G must start at 1, not at 4. In the
    // text the unit is an eighth, so "D2 | G8" shows the bar line straight after the short bar.
    rows.push_back({"MusicXmlPickupBar",
                    "pickup.xml",
                    score("<measure number=\"0\" implicit=\"yes\">" + attributes(2, 1, 4, 4) +
                          note('D', 4, 2) + "</measure><measure number=\"1\">" + note('G', 4, 8) +
                          "</measure>"),
                    {{62, 0, 1}, {67, 1, 4}},
                    {"D2 | G8"}});
    // These two stand inside a measure, the forward sign before its notes and the backward sign
    // after them.
    const std::string forward =
        "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
    const std::string backward =
        "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
    // Played out, this is C, D, C, E at two quarters each: the second time through, the first
    // ending is left out and the second taken.
    rows.push_back({"MusicXmlFirstAndSecondEndings",
                    "endings.xml",
                    score("<measure>" + attributes(1, 0, 2, 4) + forward + note('C', 4, 2) +
                          "</measure><measure><barline location=\"left\"><ending number=\"1\" "
                          "type=\"start\"/></barline>" +
                          note('D', 4, 2) +
                          "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
                          "direction=\"backward\"/></barline></measure><measure><barline "
                          "location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" +
                          note('E', 4, 2) + "</measure>"),
                    {{60, 0, 2}, {62, 2, 2}, {60, 4, 2}, {64, 6, 2}},
                    {"|:", "[1", ":| [2"}});
    // No forward repeat stands anywhere, so the backward one returns to the first note: C D, C D,
    // then E.
    rows.push_back(
        {"MusicXmlRepeatClosedWithoutOpeningGoesBackToTheStart",
         "repeat.xml",
         score("<measure>" + attributes(1, 0, 1, 4) + note('C', 4, 1) + "</measure><measure>" +
               note('D', 4, 1) + backward + "</measure><measure>" + note('E', 4, 1) + "</measure>"),
         {{60, 0, 1}, {62, 1, 1}, {60, 2, 1}, {62, 3, 1}, {64, 4, 1}}});
    // The grace note B has no duration element. It must neither appear among the notes nor push
    // the C away from 0.
    rows.push_back({"MusicXmlGraceNotesTakeNoTime",
                    "grace.xml",
                    score("<measure>" + attributes(1, 0, 2, 4) +
                          "<note><grace/><pitch><step>B</step><octave>4</octave></pitch></note>" +
                          note('C', 5, 1) + note('D', 5, 1) + "</measure>"),
                    {{72, 0, 1}, {74, 1, 1}}});
    // The backup of 8 units goes back four quarters, so the second voice starts again at 0 under
    // the first. A reader that ignored it would put the C at 4.
    rows.push_back(
        {"MusicXmlTwoVoicesInOneStaffGiveTheUpperOne",
         "voices.xml",
         score("<measure>" + attributes(2, 0, 4, 4) + note('E', 5, 4, "<voice>1</voice>") +
               note('F', 5, 4, "<voice>1</voice>") + "<backup><duration>8</duration></backup>" +
               note('C', 4, 8, "<voice>2</voice>") + "</measure>"),
         {{76, 0, 2}, {77, 2, 2}}});
    // Each note is altered exactly as its own key says: F sharp under one sharp, B flat under one
    // flat. Neither may carry a sign in the text, which also shows that the change of key takes
    // effect before the B.
    rows.push_back({"MusicXmlKeyAndMeterChangeMidTune",
                    "change.xml",
                    score("<measure>" + attributes(1, 1, 2, 4) + note('F', 4, 2, "", 1) +
                          "</measure><measure>" + attributes(1, -1, 3, 4) +
                          note('B', 4, 3, "", -1) + "</measure>"),
                    {{66, 0, 2}, {70, 2, 3}},
                    {"[K:F]", "[M:3/4]"},
                    {"^F", "_B"}});
    // The score is written out here because it needs two parts and no work title. The first part
    // has only an unpitched note and must be passed over, and without a title the file's name
    // serves, giving "T:drums".
    rows.push_back({"MusicXmlPercussionPartBeforeTheMelody",
                    "drums.xml",
                    R"(<?xml version="1.0"?><score-partwise><part-list/>
<part id="P1"><measure><attributes><divisions>1</divisions></attributes>
<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched><duration>1</duration></note></measure></part>
<part id="P2"><measure><attributes><divisions>1</divisions></attributes>)" +
                        note('A', 4, 1) + "</measure></part></score-partwise>",
                    {{69, 0, 1}},
                    {"T:drums"}});

    // The two scores differ in their single note: 60 in another.xml, which comes first in the
    // archive, and 64 in the one the container names. Expecting 64 shows that the container is
    // followed.
    rows.push_back(
        {"CompressedScoreNamedByItsContainer",
         "packed.mxl",
         testtunes::zipArchive(
             {{"mimetype", "application/vnd.recordare.musicxml"},
              {"META-INF/container.xml",
               R"(<?xml version="1.0"?><container><rootfiles><rootfile full-path="score/tune.xml"/></rootfiles></container>)"},
              {"another.xml",
               score("<measure>" + attributes(1, 0, 1, 4) + note('C', 4, 1) + "</measure>")},
              {"score/tune.xml",
               score("<measure>" + attributes(1, 0, 1, 4) + note('E', 4, 1) + "</measure>")}}),
         {{64, 0, 1}}});
    {
        // Format 0 keeps everything in one track, and 480 ticks make a quarter note.
        SmfBuilder smf(0, 480);
        smf.track();
        // The value is microseconds per quarter: 60,000,000 / 500,000 gives the 120 of
        // "Q:1/4=120".
        smf.tempo(0, 500000);
        smf.timeSignature(0, 4, 4);
        smf.event(0, {0x90, 60, 80});
        smf.event(480, {60, 0}); // running status, and a note-on at velocity 0 releases
        smf.event(0, {62, 80});
        // The change falls in the middle of the note: 240 ticks before it and 240 after still make
        // one quarter.
        smf.tempo(240, 400000); // a tempo map: a later change leaves the written tempo
        smf.event(240, {62, 0});
        smf.event(0, {64, 80});
        smf.event(960, {0x80, 64, 0});
        rows.push_back({"MidiFormat0RunningStatusAndATempoMap",
                        "run.mid",
                        smf.bytes(),
                        {{60, 0, 1}, {62, 1, 1}, {64, 2, 2}},
                        {"Q:1/4=120", "T:run"}});
    }
    {
        // The first track has a name but no notes, and its name becomes the title. Among the
        // others, the chords have 6 notes, the melody 8 and the drums 16, so a count that took in
        // the drums would choose the wrong track.
        SmfBuilder smf(1, 480);
        smf.track();
        smf.name("Song");
        smf.track();
        smf.name("Piano");
        for (int chord = 0; chord < 2; ++chord) {
            smf.event(0, {0x90, 48, 70});
            smf.event(0, {0x90, 52, 70});
            smf.event(0, {0x90, 55, 70});
            // The first release carries the whole wait of 1920 ticks, four quarters; the other two
            // follow at 0, so the three notes end together.
            smf.event(1920, {0x80, 48, 0});
            smf.event(0, {0x80, 52, 0});
            smf.event(0, {0x80, 55, 0});
        }
        smf.track();
        for (int k : {72, 74, 76, 77, 79, 77, 76, 74})
            strike(smf, 0, k, 480, 1);
        smf.track();
        // Sixteen strokes of 240 ticks last as long as the eight melody notes of 480.
        for (int beat = 0; beat < 16; ++beat)
            strike(smf, 0, 42, 240, 9);
        rows.push_back({"MidiTheTrackWithTheMostNotesAndNotTheDrums",
                        "song.mid",
                        smf.bytes(),
                        {{72, 0, 1},
                         {74, 1, 1},
                         {76, 2, 1},
                         {77, 3, 1},
                         {79, 4, 1},
                         {77, 5, 1},
                         {76, 6, 1},
                         {74, 7, 1}},
                        {"T:Song"}});
    }
    {
        // The opening chord of 60, 64 and 67 must leave 67 alone.
        SmfBuilder smf(1, 480);
        smf.track();
        smf.event(0, {0x90, 60, 80});
        smf.event(0, {0x90, 64, 80});
        smf.event(0, {0x90, 67, 80});
        smf.event(480, {0x80, 60, 0});
        smf.event(0, {0x80, 64, 0});
        smf.event(0, {0x80, 67, 0});
        smf.event(0, {0x90, 72, 80});   // a melody note held for two beats
        // This lower note begins halfway through the held 72. It must neither show up nor cut the
        // 72 short, which keeps its two quarters from 1 to 3.
        smf.event(480, {0x90, 69, 80}); // an inner voice under it
        smf.event(480, {0x80, 72, 0});
        smf.event(0, {0x80, 69, 0});
        smf.event(0, {0x90, 74, 80});
        smf.event(480, {0x80, 74, 0});
        rows.push_back({"MidiChordsAndInnerVoicesGiveTheTopLine",
                        "top.mid",
                        smf.bytes(),
                        {{67, 0, 1}, {72, 1, 2}, {74, 3, 1}}});
    }
    {
        // Played in by hand: a triplet, a quarter and a half, each up to 15 ticks off.
        SmfBuilder smf(1, 480);
        smf.track();
        // Both tables give ticks from the start of the track. The exact places would be 0, 160,
        // 320, 480 and 960, so 172 has to snap to a third of a beat, not to the sixteenth at 120.
        const int onsets[] = {0, 172, 311, 489, 955};
        const int ends[] = {150, 300, 460, 940, 1905};
        const int keys[] = {67, 69, 71, 72, 74};
        std::uint32_t now = 0;
        for (int i = 0; i < 5; ++i) {
            // Deltas count from the last event, here the previous release: the second note waits
            // 172 - 150 = 22 ticks. The subtraction is unsigned, so an onset earlier than the
            // release before it would wrap to a huge wait.
            smf.event(onsets[i] - now, {0x90, keys[i], 80});
            smf.event(ends[i] - onsets[i], {0x80, keys[i], 0});
            now = ends[i];
        }
        rows.push_back({"MidiPlayedByHandSnapsToTripletsAndSixteenths",
                        "hand.mid",
                        smf.bytes(),
                        {{67, 0, 1.0 / 3},
                         {69, 1.0 / 3, 1.0 / 3},
                         {71, 2.0 / 3, 1.0 / 3},
                         {72, 1, 1},
                         {74, 2, 2}},
                        {"(3"}});
    }
    {
        // Three flats and minor make C minor, which flattens B, E and A. So 63 and 68 need no
        // sign, while 71, the B natural, must be written "=B".
        SmfBuilder smf(1, 96);
        smf.track();
        smf.keySignature(0, -3, true);
        for (int k : {63, 68, 71, 72})
            strike(smf, 0, k, 96);
        rows.push_back({"MidiKeySignatureSpellsTheNotes",
                        "minor.mid",
                        smf.bytes(),
                        {{63, 0, 1}, {68, 1, 1}, {71, 2, 1}, {72, 3, 1}},
                        {"K:Cm", "=B"},
                        {"_E", "_A", "^A"}});
    }
    {
        // Nothing in the file names a key. The notes are the scale of D major, so the two sharps
        // must end up in "K:D" and not in front of the notes.
        SmfBuilder smf(1, 96);
        smf.track();
        for (int k : {62, 64, 66, 67, 69, 71, 73, 74})
            strike(smf, 0, k, 96);
        rows.push_back({"MidiWithoutAKeySignatureTakesTheKeyOfItsNotes",
                        "scale.mid",
                        smf.bytes(),
                        {{62, 0, 1},
                         {64, 1, 1},
                         {66, 2, 1},
                         {67, 3, 1},
                         {69, 4, 1},
                         {71, 5, 1},
                         {73, 6, 1},
                         {74, 7, 1}},
                        {"K:D"},
                        {"^F", "^C"}});
    }
    {
        // The wait of 1440 ticks puts the first note on beat four. That silence goes, so the note
        // starts at 0, but its place in the bar must stay: the bar line comes right after it, as
        // in the MusicXML pickup row.
        SmfBuilder smf(1, 480);
        smf.track();
        smf.timeSignature(0, 4, 4);
        strike(smf, 3 * 480, 62, 480); // beat four of the first bar
        strike(smf, 0, 67, 1920);
        rows.push_back({"MidiPickupNoteKeepsItsPlace",
                        "pickup.mid",
                        smf.bytes(),
                        {{62, 0, 1}, {67, 1, 4}},
                        {"D2 | G8"}});
    }
    {
        // The first note fills one bar of 3/4, 1440 ticks, so the new meter falls exactly on a bar
        // line, and 960 ticks then fill one bar of 2/4.
        SmfBuilder smf(1, 480);
        smf.track();
        smf.timeSignature(0, 3, 4);
        smf.event(0, {0x90, 60, 80});
        smf.event(1440, {0x80, 60, 0});
        smf.timeSignature(0, 2, 4);
        strike(smf, 0, 62, 960);
        rows.push_back({"MidiTimeSignatureChange",
                        "meter.mid",
                        smf.bytes(),
                        {{60, 0, 3}, {62, 3, 2}},
                        {"M:3/4", "[M:2/4]"}});
    }
    return rows;
}

// Test names list the row's name, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// GoogleTest makes a new fixture for each row, so each one writes into an empty folder of its own.
class TuneImport : public ::testing::TestWithParam<Case>
{
protected:
    // Returns the path once the file is complete: the QFile closes, and so flushes, as the
    // function ends. The check is an EXPECT because an ASSERT can only stand in a function that
    // returns nothing.
    QString write(const std::string& name, const std::string& content)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because MIDI and zip content contains zero bytes, at which a plain C
        // string would end.
        file.write(content.data(), qint64(content.size()));
        return path;
    }

    // Deletes the folder and the file in it when the test ends.
    QTemporaryDir dir;
};

TEST_P(TuneImport, ReadsBackToTheSameNotesAtTheSameTimes)
{
    const Case& c = GetParam();
    std::string error;
    const std::string text =
        tuneimport::toAbc(QFile::encodeName(write(c.file, c.content)).toStdString(), &error);
    ASSERT_FALSE(text.empty()) << error;
    const abc::ParseResult back = abc::parse(text);
    ASSERT_EQ(back.tunes.size(), 1u) << text;
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front().message << "\n" << text;
    const abc::Tune& tune = back.tunes.front();
    // The loop below indexes both lists by the expected count, so a different number of notes has
    // to end the test here.
    ASSERT_EQ(tune.notes.size(), c.expected.size()) << text;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(tune.notes[i], c.expected[i].midi) << "note " << i << "\n" << text;
        // The parser gives times in whole notes and the table in quarters, hence the factor 4.
        // Thirds are not exact in floating point, so the comparison allows a tiny difference.
        EXPECT_NEAR(tune.times[i].first * 4, c.expected[i].start, 1e-9) << "note " << i << "\n"
                                                                        << text;
        EXPECT_NEAR(tune.times[i].second * 4, c.expected[i].length, 1e-9) << "note " << i << "\n"
                                                                          << text;
    }
    for (const std::string& part : c.abcHas)
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    for (const std::string& part : c.abcLacks)
        EXPECT_EQ(text.find(part), std::string::npos) << part << " in\n" << text;
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Constructs, TuneImport, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One row for a file that must be refused. `make` runs inside the test and puts whatever is needed
// at the path: bytes, a huge file, a folder, a pipe or nothing.
struct Hostile
{
    const char* name;
    const char* file;
    std::function<void(const QString& path)> make;
    const char* message; // a part of the sentence the player is shown
};

void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    // An ASSERT leaves only this function; the caller goes on, and its test is marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// A file of `size` bytes that begins with `start` and takes no room on the disk.
void sparse(const QString& path, const std::string& start, qint64 size)
{
    writeBytes(path, start);
    // The start must be written and closed before the file is stretched; the added part reads as
    // zeros.
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

// The note lasts `length` / `ticksPerQuarter` quarters, so the defaults with 480 give exactly one.
// A call with 1 tick a quarter makes each tick a whole beat, which is how a tiny file gets an
// enormous length.
std::string oneNoteMidi(int microsPerQuarter, std::uint32_t length, int ticksPerQuarter = 480)
{
    SmfBuilder smf(0, ticksPerQuarter);
    smf.track();
    smf.tempo(0, microsPerQuarter);
    strike(smf, 0, 60, length);
    return smf.bytes();
}

std::vector<Hostile> hostileFiles()
{
    // The sound file that several rows damage. Their lambdas capture it by value because they run
    // long after this function has returned.
    const std::string good = oneNoteMidi(500000, 480);
    return {
        {"MidiCutShort", "cut.mid",
         [good](const QString& p) { writeBytes(p, good.substr(0, good.size() - 6)); }, "cut short"},
        {"MidiHeaderOnly", "header.mid",
         [](const QString& p) { writeBytes(p, std::string("MThd\0\0\0\6\0\1\0\2\1\xe0", 14)); },
         "2 tracks its header"},
        {"MidiAnnouncesThousandsOfTracks", "tracks.mid",
         [good](const QString& p) {
             // Bytes 10 and 11 of the header hold the number of tracks, and 0xffff is 65535. The
             // rest of the file stays as it was.
             writeBytes(p, good.substr(0, 10) + "\xff\xff" + good.substr(12));
         },
         "announces 65535 tracks"},
        {"MidiAbsurdTempo", "tempo.mid",
         [](const QString& p) { writeBytes(p, oneNoteMidi(1, 480)); }, "beats a minute"},
        {"MidiAbsurdLength", "long.mid",
         [](const QString& p) { writeBytes(p, oneNoteMidi(500000, 0x0fffffff, 1)); },
         "longer than 5000 bars"},
        {"MidiLengthPastFourBytes", "vlq.mid",
         [good](const QString& p) {
             // The header takes 14 bytes and the track's own start 8, so the first delta time is
             // at 22. A set top bit means that another byte follows, so these five bytes form one
             // number, and the format allows four.
             std::string bytes = good;
             bytes.replace(22, 1, "\xff\xff\xff\xff\x7f"); // the first delta time
             // Five bytes replace one, hence 4 more. Offset 21 is the lowest byte of the length,
             // and the track is short enough that nothing carries into the next one.
             bytes[21] = char(bytes[21] + 4);              // the track's length grows too
             writeBytes(p, bytes);
         },
         "four bytes"},
        {"MidiOnlyDrums", "drums.mid",
         [](const QString& p) {
             SmfBuilder smf;
             smf.track();
             // The only note is on the drum channel, so nothing is left once drums are set aside.
             strike(smf, 0, 38, 240, 9);
             writeBytes(p, smf.bytes());
         },
         "no notes (drums aside)"},
        {"MidiGigantic", "huge.mid",
         [good](const QString& p) { sparse(p, good, 200 * 1024 * 1024); }, "too large"},
        {"XmlNestedDeeply", "deep.xml",
         [](const QString& p) {
             // No element is ever closed, so the depth grows to over 100000 from a file of about
             // 300 KB. A reader that called itself for each level could run out of stack.
             std::string bytes = "<score-partwise><part>";
             for (int i = 0; i < 100000; ++i)
                 bytes += "<a>";
             writeBytes(p, bytes);
         },
         "nests its elements"},
        {"XmlEntityExpansion", "laughs.xml",
         [](const QString& p) {
             // Each entity holds ten of the one before it, so l9 would unfold to a billion copies
             // of "lol", 3 GB of text from a file under 1 KB.
             std::string dtd = "<!DOCTYPE score-partwise [<!ENTITY l0 \"lol\">";
             for (int i = 1; i < 10; ++i)
                 dtd += "<!ENTITY l" + std::to_string(i) + " \"" + std::string(10, '&') +
                        "\">"; // placeholders, filled in below
             for (int i = 1; i < 10; ++i) {
                 std::string refs;
                 for (int k = 0; k < 10; ++k)
                     refs += "&l" + std::to_string(i - 1) + ";";
                 // Filling goes in order, so the first run of ten ampersands still left is the one
                 // of entity i. The references put in never contain two ampersands in a row and
                 // cannot be mistaken for it.
                 dtd.replace(dtd.find(std::string(10, '&')), 10, refs);
             }
             writeBytes(p, dtd + "]><score-partwise><work><work-title>&l9;</work-title></work>"
                                 "</score-partwise>");
         },
         "damaged"},
        {"XmlCutShort", "cut.xml",
         [](const QString& p) {
             const std::string whole =
                 score("<measure>" + attributes(1, 0, 4, 4) + note('C', 4, 4) + "</measure>");
             // The last 40 characters reach back into the note's closing tag and leave only its
             // "</", so the text ends inside a tag.
             writeBytes(p, whole.substr(0, whole.size() - 40));
         },
         "cut short"},
        {"XmlGigantic", "huge.musicxml",
         [](const QString& p) { sparse(p, "<?xml version=\"1.0\"?><score-partwise>", 200 << 20); },
         "too large"},
        {"XmlAbsurdTempo", "tempo.xml",
         [](const QString& p) {
             // The value is in quarter notes a minute, so no conversion stands between it and the
             // limit.
             writeBytes(p, score("<measure>" + attributes(1, 0, 4, 4) +
                                 "<sound tempo=\"100000\"/>" + note('C', 4, 4) + "</measure>"));
         },
         "beats a minute"},
        {"XmlAbsurdLength", "long.xml",
         [](const QString& p) {
             // At one division a quarter this is nearly a billion quarters; the number itself
             // still fits a 32-bit int.
             writeBytes(p, score("<measure>" + attributes(1, 0, 4, 4) + note('C', 4, 999999999) +
                                 "</measure>"));
         },
         "longer than any tune"},
        {"XmlTooManyMeasures", "measures.xml",
         [](const QString& p) {
             // The first measure brings the attributes and 6000 more follow, so 6001 stand against
             // a limit of 5000.
             std::string measures =
                 "<measure>" + attributes(1, 0, 1, 4) + note('C', 4, 1) + "</measure>";
             for (int i = 0; i < 6000; ++i)
                 measures += "<measure>" + note('D', 4, 1) + "</measure>";
             writeBytes(p, score(measures));
         },
         "longer than 5000 measures"},
        {"XmlTimewise", "timewise.xml",
         [](const QString& p) { writeBytes(p, "<?xml version=\"1.0\"?><score-timewise/>"); },
         "timewise"},
        {"XmlWithoutNotes", "empty.xml",
         [](const QString& p) { writeBytes(p, score("<measure/>")); }, "no part with notes"},
        {"NeitherMidiNorMusicXml", "notes.txt",
         [](const QString& p) { writeBytes(p, "C D E F G"); }, "neither"},
        {"MxlThatIsNoArchive", "broken.mxl",
         [](const QString& p) { writeBytes(p, "PK\x03\x04 not really a zip archive"); },
         "not a readable zip archive"},
        {"MxlWithoutAScore", "readme.mxl",
         [](const QString& p) {
             // The archive itself is readable but has neither a container nor a score, so the
             // refusal must come from the search for one.
             writeBytes(p, testtunes::zipArchive({{"readme.txt", "hello"}}));
         },
         "holds no MusicXML score"},
        {"MxlZipBomb", "bomb.mxl",
         [](const QString& p) {
             // Zeroed pages are not resident until written, so the bomb costs this test nothing.
             constexpr std::size_t size = 48u << 20; // past the 32 MB a score may unpack to
             char* zeros = static_cast<char*>(std::calloc(size, 1));
             ASSERT_NE(zeros, nullptr);
             QTemporaryDir scratch;
             const QByteArray path = p.toLocal8Bit();
             int failure = 0;
             zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
             ASSERT_NE(archive, nullptr);
             // The last argument of zip_source_buffer is 0, so libzip does not take ownership of
             // the block. It reads the data only in zip_close, so the block has to stay until then
             // and is freed after it.
             zip_file_add(archive, "score.xml", zip_source_buffer(archive, zeros, size, 0), 0);
             zip_close(archive);
             std::free(zeros);
         },
         "unpacks to more than"},
        // Its limit was shown in whole megabytes: "more than 0 MB".
        {"MxlContainerHuge", "container.mxl",
         [](const QString& p) {
             // 200 KB of spaces pack into very little, so only the unpacked size can give this
             // entry away.
             writeBytes(p, testtunes::zipArchive(
                               {{"META-INF/container.xml", std::string(200 * 1024, ' ')}}));
         },
         "unpacks to more than 64 KB"},
        // A read of a pipe waits for a writer, and the error was read before any open was tried:
        // "The file cannot be opened: Unknown error."
        {"Pipe", "pipe.mid",
         [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "not a regular file"},
        {"Folder", "folder.mid", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
         "a folder, not a file"},
        {"Missing", "missing.mid", [](const QString&) {}, "not there any more"},
    };
}

void PrintTo(const Hostile& h, std::ostream* out)
{
    *out << h.name;
}

// Holds nothing itself; it is a type of its own because its rows are Hostile and not Case.
class HostileImport : public ::testing::TestWithParam<Hostile>
{
};

// The highest memory use of the process so far, in kilobytes on Linux. It never goes down, so a
// difference of two readings shows only growth beyond the earlier peak.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_P(HostileImport, IsRefusedQuicklyWithAMessageAndLittleMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().file));
    // The file is made before both readings below, so the time and memory spent on making it are
    // not charged to the importer.
    GetParam().make(path);
    const long before = peakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const std::string text = tuneimport::toAbc(QFile::encodeName(path).toStdString(), &error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(text, "");
    // Only a part of the sentence is compared, so the wording around it may change without
    // touching the table.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Limits on the behaviour, not a benchmark: a reader that loads or expands the whole
    // file shows here by orders of magnitude. The slowest refusal takes 0.15 s alone; the bound
    // leaves room for a machine busy with the rest of the suite (1.05 s was seen so).
    EXPECT_LT(seconds, 5.0);
    // The readings are in kilobytes, so this is 100 MB, half the size of the two gigantic files:
    // reading one of them whole would exceed it.
    EXPECT_LT(peakKilobytes() - before, 100 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileImport, ::testing::ValuesIn(hostileFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A name that is not UTF-8 (a Latin-1 "café" from an old disk) went through Unicode on its way
// to the file and was never found. The system's bytes are kept, from a dropped file's URL too.
TEST(TuneImportNames, AFileWhoseNameIsNotUtf8IsRead)
{
    QTemporaryDir dir;
    // The path is joined from bytes, not through a QString, because 0xe9 followed by a dot is not
    // valid UTF-8 and would not survive the conversion.
    const std::filesystem::path file =
        std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / "caf\xe9.mid";
    {
        // The block closes the stream, so the file is complete before the importer opens it.
        const std::string bytes = oneNoteMidi(500000, 480);
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string error;
    EXPECT_NE(tuneimport::toAbc(file, &error), "") << error;
    // A file manager sends the name's bytes percent-encoded.
    const QUrl dropped = QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(file.string()).toPercentEncoding("/"));
    // Comparing the paths shows that the byte came through unchanged, before the import uses it.
    EXPECT_EQ(tuneimport::nativePathOf(dropped), file);
    EXPECT_NE(tuneimport::toAbc(tuneimport::nativePathOf(dropped), &error), "") << error;
}

namespace {

// Marks every text of the importers' context, as a translation would change it.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that this translator has no such text, so those of other contexts
        // stay in their source language.
        return QByteArray(context) == "TuneImport" ? QStringLiteral("[%1]").arg(source) : QString();
    }
};

} // namespace

// The importers' messages were written in English only, where the rest of the program's texts
// go through its translations.
TEST(TuneImportNames, WhatThePlayerReadsIsTranslated)
{
    MarkingTranslator marking;
    // Texts are looked up at the moment they are asked for, so the translator must be in place
    // before the first import.
    QCoreApplication::installTranslator(&marking);
    QTemporaryDir dir;
    std::string error;
    EXPECT_EQ(tuneimport::toAbc(QFile::encodeName(dir.filePath("gone.mid")).toStdString(), &error),
              "");
    // One pair of brackets around the whole sentence shows that it was translated as one text, not
    // put together from pieces.
    EXPECT_EQ(error, "[The file is not there any more.]");
    const QString empty = dir.filePath("empty.mid");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds the four letters that open a MIDI header and nothing after them, which is not
    // yet a header.
    file.write("MThd");
    file.close();
    // `error` still holds the first message here, and the exact comparison below requires that it
    // is replaced, not added to.
    tuneimport::toAbc(QFile::encodeName(empty).toStdString(), &error);
    EXPECT_EQ(error, "[This is not a MIDI file: it does not begin with a MIDI header.]");
    // The translator is a local object, so it is taken out of the application before it goes, and
    // later tests see plain texts again.
    QCoreApplication::removeTranslator(&marking);
}
