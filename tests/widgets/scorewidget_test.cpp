/*
 * Drives a ScoreWidget through its setters and checks either what it then reports (placements,
 * clefs, bar lines, scroll slot) or what it paints. A test usually picks an instrument, sets a key
 * if it matters, gives a question note or sequence and reads the result back. Painting is judged
 * from rendered images, by looking for pixels that are not background or by comparing two pictures
 * column by column. Positions count staff steps from the middle line, upwards positive: in the
 * treble clef B4 is 0 and middle C is -6. The rhythm tests get their input by parsing short ABC
 * tunes.
 */
#include "widgets/scorewidget.h"

#include "music/abc.h"
#include "music/writtenrhythm.h"
#include "storage/appsettings.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <QPainter>

#include "testsettings.h"

#include <gtest/gtest.h>

namespace {

// The key is a count of sharps, or of flats when negative, and steers the spelling: MIDI 70 with
// key -7 comes out as B flat.
music::Note note(long midi, int key = 0)
{
    return music::noteFromMidi(midi, key);
}

// GoogleTest builds a new fixture for each test, so instrument, keys and notes set in one test
// never reach the next. Being a widget, the member needs a QApplication to exist before the first
// test starts.
struct Staff : ::testing::Test
{
    ScoreWidget widget;

    // The pixel tests rely on a known size, and pictures can only be compared when their sizes
    // match.
    void SetUp() override { widget.resize(700, 300); }

    // Saves a picture when PELICORDA_SNAPSHOT_DIR names a folder, for a person to look at.
    void snapshot(const char* name)
    {
        // An unset variable reads as empty, so ordinary runs write no pictures.
        const QByteArray dir = qgetenv("PELICORDA_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(widget.palette().color(QPalette::Window));
        widget.render(&image);
        image.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }

    QImage render()
    {
        // A new QImage holds uninitialised pixels. Filling it with the window colour makes
        // pictures repeatable and gives inked() the exact colour it treats as blank.
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(widget.palette().color(QPalette::Window));
        widget.render(&image);
        return image;
    }

    // The columns, left to right, in which two pictures differ.
    static std::vector<int> differingColumns(const QImage& a, const QImage& b)
    {
        std::vector<int> columns;
        // Going column by column gives ascending order, so front() is the leftmost difference and
        // back() the rightmost. Only the first picture's bounds are used, so both must have the
        // same size.
        for (int x = 0; x < a.width(); ++x)
            for (int y = 0; y < a.height(); ++y)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    columns.push_back(x);
                    // Leaves the inner loop only: one differing pixel is enough, and the column is
                    // listed once.
                    break;
                }
        return columns;
    }

    // Something other than the background was painted inside the rectangle.
    bool inked(const QRect& area)
    {
        // The match is exact, so even a faint antialiased edge counts as ink. The area must lie
        // inside the widget, because a pixel outside the image yields an invalid colour, which
        // also differs from the background.
        const QColor background = widget.palette().color(QPalette::Window);
        const QImage image = render();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(Staff, LoadsTheMusicFontFromTheResources)
{
    EXPECT_TRUE(widget.hasMusicFont());
}

TEST_F(Staff, GuitarNotationWritesTheLowEAnOctaveUp)
{
    // Instruments are looked up by id, not by their place in the list.
    const InstrumentTuning& guitar = testsupport::builtInInstruments().byId(0);
    widget.setInstrument(guitar);
    widget.setQuestionNote(note(40));
    EXPECT_TRUE(widget.isOctaveTransposed());
    // MIDI 40 is E2, 18 steps below B4. Written an octave up it is E3, hence -11, and no ottava is
    // needed.
    EXPECT_EQ(widget.questionPlacement()->position, -11);
    EXPECT_EQ(widget.questionPlacement()->ottava, 0);
    snapshot("guitar-low-e");

    widget.setGuitarNotation(false);
    widget.setQuestionNote(note(40));
    // At sounding pitch the note lies at -18. An ottava of -1 moves the written head up seven
    // steps, -18 + 7 = -11, the same place guitar notation gives.
    EXPECT_EQ(widget.questionPlacement()->position, -18);
    EXPECT_EQ(widget.questionPlacement()->ottava, -1);
    EXPECT_EQ(widget.questionPlacement()->written(), -11);
    snapshot("guitar-low-e-8vb");
}

TEST_F(Staff, KeyboardsPutMiddleCOnTheUpperStaff)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(2));
    widget.setQuestionNote(note(60));
    EXPECT_EQ(widget.questionPlacement()->clef, music::Clef::Treble);
    EXPECT_EQ(widget.questionPlacement()->position, -6);
    // G2 goes to the bass staff while the question stays on the treble one: the clef is chosen for
    // each note.
    widget.setAnswerNote(note(43));
    EXPECT_EQ(widget.answerPlacement()->clef, music::Clef::Bass);
    // Widget coordinates grow downwards, so the smaller top is the upper staff.
    EXPECT_LT(widget.staffTopFor(music::Clef::Treble), widget.staffTopFor(music::Clef::Bass));
    snapshot("keyboard");
}

TEST_F(Staff, VoicesChooseTheirStaffByRange)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(9)); // soprano: treble
    EXPECT_FALSE(widget.isOctaveTransposed());
    widget.setInstrument(
        testsupport::builtInInstruments().byId(11)); // tenor: treble an octave down
    EXPECT_TRUE(widget.isOctaveTransposed());
    // chooseClef takes a frequency, not a MIDI number; 130.81 Hz is C3. The same pitch goes to the
    // treble clef for the tenor and to the bass clef for the bass voice, so the instrument
    // decides.
    EXPECT_EQ(widget.chooseClef(130.81), music::Clef::Treble);
    widget.setInstrument(testsupport::builtInInstruments().byId(13)); // bass voice
    EXPECT_EQ(widget.chooseClef(130.81), music::Clef::Bass);
}

TEST_F(Staff, DisplayKeyWinsAndAccidentalsFollowTheKey)
{
    widget.setInstrument(
        testsupport::builtInInstruments().byId(1)); // violin: treble, not transposed
    widget.setKeySignature(-7);
    widget.setQuestionNote(note(70, -7));
    // The accidental is optional: empty means no sign is written, while a held 0 means a natural
    // sign. This checks for presence, not for the value.
    EXPECT_FALSE(widget.questionPlacement()->accidental) << "Bb is in the key";
    snapshot("seven-flats");

    // The display key overrides the key signature without replacing it, which is why -7 is back
    // once the override is removed below.
    widget.setDisplayKey(2);
    EXPECT_EQ(widget.displayKey(), 2);
    widget.setQuestionNote(note(65, 2)); // F natural in D major
    EXPECT_EQ(widget.questionPlacement()->accidental, 0);
    widget.setAnswerNote(note(66, 2));
    EXPECT_FALSE(widget.answerPlacement()->accidental);
    widget.setAnswerNoteColour(QColor(180, 0, 0));
    snapshot("two-sharps-natural");
    widget.setDisplayKey(std::nullopt);
    EXPECT_EQ(widget.displayKey(), -7);
}

TEST_F(Staff, HighQuestionNotesGetOttavas)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(1));
    struct Case
    {
        long midi;
        int ottava;
        int written;
    };
    // Treble positions 12 (G6, MIDI 91), 19 (G7, MIDI 103) and 9 (D6, MIDI 86).
    for (const auto& c : {Case{91, 1, 5}, Case{103, 2, 5}, Case{86, 0, 9}}) {
        widget.setQuestionNote(note(c.midi));
        EXPECT_EQ(widget.questionPlacement()->ottava, c.ottava) << c.midi;
        // The written position is the position less seven steps per ottava: 12 - 7 = 5, 19 - 14 =
        // 5, and 9 stays 9.
        EXPECT_EQ(widget.questionPlacement()->written(), c.written) << c.midi;
    }
    widget.setQuestionNote(note(91));
    widget.setAnswerNote(note(103));
    snapshot("ottava");
}

TEST_F(Staff, SequencesKeepAnOttavaUntilTheNotesComeBack)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(1));
    // Treble positions 10, 12, 9, 8: E6, G6, D6, C6.
    widget.setQuestionSequence({note(88), note(91), note(86), note(84)}, 0, 4);
    const auto& placed = widget.sequencePlacements();
    // Stops the test here on a wrong size, since indexing past the end would be undefined.
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].ottava, 0);
    EXPECT_EQ(placed[1].ottava, 1);
    EXPECT_EQ(placed[1].written(), 5);
    // D6 at position 9 gets no ottava when it stands alone, but here it follows G6 and keeps the
    // one already open, written at 9 - 7 = 2. C6 at 8 is low enough to end it.
    EXPECT_EQ(placed[2].ottava, 1);
    EXPECT_EQ(placed[2].written(), 2);
    EXPECT_EQ(placed[3].ottava, 0);
    EXPECT_EQ(placed[3].written(), 8);
    widget.setSequencePosition(2);
    snapshot("sequence");
}

TEST_F(Staff, LongSequencesScrollToKeepTheCurrentNoteAThirdOfTheWayIn)
{
    widget.resize(400, 250);
    std::vector<music::Note> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back(note(60 + i % 12));
    widget.setQuestionSequence(notes, 0, notes.size());
    EXPECT_EQ(widget.scrollSlot(), 0);
    widget.setSequencePosition(20);
    const int slotCount =
        staff::visibleSlots(staff::frameFor(400, widget.space(), 4.0), widget.space());
    // Makes sure the sequence really is too long for the width; otherwise there would be nothing
    // to scroll.
    EXPECT_LT(slotCount, 40);
    // Integer division: with 10 visible slots the view would start at 20 - 3 = 17, leaving three
    // notes before the current one.
    EXPECT_EQ(widget.scrollSlot(), 20 - slotCount / 3);
    snapshot("scrolling");
}

TEST_F(Staff, AccidentalsStandClearOfTheirHeadsAndOfTheScrollingEdge)
{
    // F#4 and F4 share their head, so the pictures differ only by the sharp.
    widget.setQuestionNote(note(66));
    const QImage sharp = render();
    widget.setQuestionNote(note(65));
    const QImage natural = render();
    widget.clearQuestionNote();
    const QImage empty = render();
    const auto accidental = differingColumns(sharp, natural);
    // Against the empty staff, what differs is the note itself without any sign.
    const auto head = differingColumns(natural, empty);
    // Both lists must hold something before front() and back() may be called on them.
    ASSERT_FALSE(accidental.empty());
    ASSERT_FALSE(head.empty());
    EXPECT_GE(head.front() - accidental.back(), 0.5 * widget.space())
        << "the sharp touches its head";

    // At rest, the first visible note of a scrolling sequence sits at the start of the note area;
    // its sharp stands left of that, and must not be cut off.
    auto sequenceOf = [](long midi) { return std::vector<music::Note>(40, note(midi)); };
    widget.setQuestionSequence(sequenceOf(66), 20, 40);
    const QImage sharps = render();
    snapshot("scrolling-sharps");
    widget.setQuestionSequence(sequenceOf(65), 20, 40);
    const QImage naturals = render();
    const double s = widget.space();
    const int noteAreaLeft = static_cast<int>(staff::frameFor(widget.width(), s, 4.0).noteAreaLeft);
    const auto drawn = differingColumns(sharps, naturals);
    const auto leftmost =
        std::find_if(drawn.begin(), drawn.end(), [&](int x) { return x > 10 * s; });
    // The search returns end() when nothing matches, and that must not be dereferenced below.
    ASSERT_NE(leftmost, drawn.end());
    // Together the two checks bracket the sharp's left edge: more than one staff space left of the
    // note area, yet not beyond the clip edge.
    EXPECT_LT(*leftmost, noteAreaLeft - s) << "the first visible note's sharp is cut off";
    EXPECT_GE(*leftmost,
              static_cast<int>(staff::frameFor(widget.width(), s, 4.0).sequenceClipLeft));
}

TEST_F(Staff, DrawsTheQuestionAndClearsIt)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(1));
    const QRect noteArea(300, 0, 100, 300);
    widget.setQuestionNote(note(72));
    EXPECT_TRUE(inked(noteArea));
    widget.clearQuestionNote();
    // Clearing removes the placement and also the text offered to screen readers, so neither
    // describes a note that is gone.
    EXPECT_FALSE(widget.questionPlacement());
    EXPECT_TRUE(widget.accessibleDescription().isEmpty());
}

namespace {

// The two parts belong together: the widget refuses a written rhythm whose notes do not match the
// sequence it is given with.
struct Rhythm
{
    std::vector<music::Note> notes;
    rhythm::Written written;
};

Rhythm rhythmOf(const std::string& header, const std::string& body)
{
    // K: comes last because it ends an ABC header and the music starts after it. at(0) throws if
    // no tune was parsed, and the tune is copied because the parse result is a temporary.
    const abc::Tune tune = abc::parse("X:1\nT:R\n" + header + "K:C\n" + body + "\n").tunes.at(0);
    Rhythm r;
    for (const int midi : tune.notes)
        r.notes.push_back(note(midi));
    r.written = rhythm::write(tune.times, tune.meter, tune.pickup, tune.leadingRest);
    return r;
}

} // namespace

// Note values, beams, dots, triplets and rests, and the bar lines and time signature of the
// metre; pictures rhythm-*.png.
TEST_F(Staff, ATunesRhythmIsWrittenWithItsValuesBeamsRestsAndBarLines)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(1)); // violin: treble
    struct Row
    {
        const char* picture;
        const char* header;
        const char* body;
        int barLines; // the final double bar's thin line among them
    };
    // Each body fills its bars exactly, so the count follows from the bar signs: eight eighths
    // make one 4/4 bar with only the final line, and three bars of 3/4 give 3.
    const Row rows[] = {
        {"rhythm-eighths-4-4", "M:4/4\nL:1/8\n", "CDEF GABc|", 1},
        {"rhythm-eighths-6-8", "M:6/8\nL:1/8\n", "cBA GFE|DEF G3|", 2},
        {"rhythm-dotted-quarter", "M:4/4\nL:1/8\n", "G3 A B2 c2|d4 z4|", 2},
        {"rhythm-triplet", "M:4/4\nL:1/8\n", "(3GAB c2 d2 z2|", 1},
        {"rhythm-rests", "M:3/4\nL:1/4\n", "G z A|z3|B2 z|", 3},
    };
    // Top is rounded up and bottom down, so the rows probed stay within the staff; its five lines
    // span four spaces.
    const int staffTop = static_cast<int>(std::ceil(widget.staffTopFor(music::Clef::Treble)));
    const int staffBottom =
        static_cast<int>(std::floor(widget.staffTopFor(music::Clef::Treble) + 4 * widget.space()));
    for (const Row& row : rows) {
        const Rhythm r = rhythmOf(row.header, row.body);
        widget.setQuestionSequence(r.notes, 0, r.notes.size(), r.written);
        // Confirms the widget took the rhythm before its bar lines are counted.
        ASSERT_TRUE(widget.sequenceRhythm()) << row.picture;
        snapshot(row.picture);

        // Every bar line is drawn from the staff's top line to its bottom one.
        const std::vector<double> lines = widget.barLinePositions();
        EXPECT_EQ(lines.size(), std::size_t(row.barLines)) << row.picture;
        for (const double x : lines)
            EXPECT_TRUE(inked(QRect(static_cast<int>(std::lround(x)), staffTop + 1, 1,
                                    staffBottom - staffTop - 2)))
                << row.picture << " at " << x;
    }

    // The time signature follows the key; a phrase without a rhythm has none.
    // In the staff's first space, where the upper digit stands and no line runs.
    const QRect timeSignature(
        static_cast<int>(5 * widget.space()), static_cast<int>(staffTop + 0.2 * widget.space()),
        static_cast<int>(2 * widget.space()), static_cast<int>(0.6 * widget.space()));
    // The last row's 3/4 tune is still set from the loop, so its upper digit is what is found
    // here.
    EXPECT_TRUE(inked(timeSignature));
    const Rhythm r = rhythmOf("M:4/4\nL:1/8\n", "CDEF GABc|");
    // The same kind of phrase without the written rhythm: notes alone bring no time signature.
    widget.setQuestionSequence(r.notes, 0, r.notes.size());
    EXPECT_FALSE(inked(timeSignature));
    std::vector<music::Note> fewer(r.notes.begin(), r.notes.begin() + 3);
    // Three notes are paired with a rhythm made for eight, and the widget drops the rhythm.
    widget.setQuestionSequence(fewer, 0, fewer.size(), r.written);
    EXPECT_FALSE(widget.sequenceRhythm()) << "a rhythm of other notes is not used";
}

// A rhythm that asks no pitch is written on one line with the percussion clef; a question after
// it has its staff back.
TEST_F(Staff, ARhythmAskingNoPitchIsWrittenOnOneLine)
{
    widget.setInstrument(testsupport::builtInInstruments().byId(2)); // keys: two staves
    const Rhythm r = rhythmOf("M:4/4\nL:1/8\n", "CDEF GABc|");
    widget.setRhythmLine(true);
    widget.setQuestionSequence(r.notes, 0, r.notes.size(), r.written);
    // The tune climbs from C to c, yet its pitches are ignored: position 0 is the middle line, the
    // one line that is drawn.
    for (const staff::Placement& p : widget.sequencePlacements())
        EXPECT_EQ(p.position, 0) << "every note on the line";
    snapshot("rhythm-one-line");
    const double top = widget.staffTopFor(music::Clef::Treble);
    const int x = widget.width() - 20; // past the notes, where only lines are drawn
    const QImage image = render();
    const QColor background = widget.palette().color(QPalette::Window);
    // Looks one pixel either side of the rounded row, so a line that falls between pixels is still
    // found.
    const auto inkedRow = [&](double y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x, static_cast<int>(std::lround(y)) + dy) != background)
                return true;
        return false;
    };
    // staffTopFor still gives the top of a full staff, so the single line lies two spaces below
    // it.
    EXPECT_TRUE(inkedRow(top + 2 * widget.space())) << "the line";
    EXPECT_FALSE(inkedRow(top)) << "no five-line staff";
    EXPECT_FALSE(inkedRow(widget.staffTopFor(music::Clef::Bass) + 2 * widget.space()))
        << "nor a second staff";
    // A pitched question ends the one-line mode by itself, with no call to setRhythmLine(false).
    widget.setQuestionNote(note(60));
    EXPECT_FALSE(widget.isRhythmLine());
}
