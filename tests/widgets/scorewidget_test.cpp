#include "widgets/scorewidget.h"

#include "storage/appsettings.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

music::Note note(long midi, int key = 0)
{
    return music::noteFromMidi(midi, key);
}

struct Staff : ::testing::Test
{
    ScoreWidget widget;

    void SetUp() override
    {
        widget.resize(700, 300);
    }

    // Saves a picture when PELICORDA_SNAPSHOT_DIR names a folder, for a person to look at.
    void snapshot(const char* name)
    {
        const QByteArray dir = qgetenv("PELICORDA_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(widget.palette().color(QPalette::Window));
        widget.render(&image);
        image.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }

    // Something other than the background was painted inside the rectangle.
    bool inked(const QRect& area)
    {
        QImage image(widget.size(), QImage::Format_ARGB32);
        const QColor background = widget.palette().color(QPalette::Window);
        image.fill(background);
        widget.render(&image);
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
    const InstrumentTuning& guitar = appInstruments().byId(0);
    widget.setInstrument(guitar);
    widget.setQuestionNote(note(40));
    EXPECT_TRUE(widget.isOctaveTransposed());
    EXPECT_EQ(widget.questionPlacement()->position, -11);
    EXPECT_EQ(widget.questionPlacement()->ottava, 0);
    snapshot("guitar-low-e");

    widget.setGuitarNotation(false);
    widget.setQuestionNote(note(40));
    EXPECT_EQ(widget.questionPlacement()->position, -18);
    EXPECT_EQ(widget.questionPlacement()->ottava, -1);
    EXPECT_EQ(widget.questionPlacement()->written(), -11);
    snapshot("guitar-low-e-8vb");
}

TEST_F(Staff, KeyboardsPutMiddleCOnTheUpperStaff)
{
    widget.setInstrument(appInstruments().byId(2));
    widget.setQuestionNote(note(60));
    EXPECT_EQ(widget.questionPlacement()->clef, music::Clef::Treble);
    EXPECT_EQ(widget.questionPlacement()->position, -6);
    widget.setAnswerNote(note(43));
    EXPECT_EQ(widget.answerPlacement()->clef, music::Clef::Bass);
    EXPECT_LT(widget.staffTopFor(music::Clef::Treble), widget.staffTopFor(music::Clef::Bass));
    snapshot("keyboard");
}

TEST_F(Staff, VoicesChooseTheirStaffByRange)
{
    widget.setInstrument(appInstruments().byId(9)); // soprano: treble
    EXPECT_FALSE(widget.isOctaveTransposed());
    widget.setInstrument(appInstruments().byId(11)); // tenor: treble an octave down
    EXPECT_TRUE(widget.isOctaveTransposed());
    EXPECT_EQ(widget.chooseClef(130.81), music::Clef::Treble);
    widget.setInstrument(appInstruments().byId(13)); // bass voice
    EXPECT_EQ(widget.chooseClef(130.81), music::Clef::Bass);
}

TEST_F(Staff, DisplayKeyWinsAndAccidentalsFollowTheKey)
{
    widget.setInstrument(appInstruments().byId(1)); // violin: treble, not transposed
    widget.setKeySignature(-7);
    widget.setQuestionNote(note(70, -7));
    EXPECT_FALSE(widget.questionPlacement()->accidental) << "Bb is in the key";
    snapshot("seven-flats");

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
    widget.setInstrument(appInstruments().byId(1));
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
        EXPECT_EQ(widget.questionPlacement()->written(), c.written) << c.midi;
    }
    widget.setQuestionNote(note(91));
    widget.setAnswerNote(note(103));
    snapshot("ottava");
}

TEST_F(Staff, SequencesKeepAnOttavaUntilTheNotesComeBack)
{
    widget.setInstrument(appInstruments().byId(1));
    // Treble positions 10, 12, 9, 8: E6, G6, D6, C6.
    widget.setQuestionSequence({note(88), note(91), note(86), note(84)}, 0, 4);
    const auto& placed = widget.sequencePlacements();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].ottava, 0);
    EXPECT_EQ(placed[1].ottava, 1);
    EXPECT_EQ(placed[1].written(), 5);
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
    const int slotCount = staff::visibleSlots(staff::frameFor(400, widget.space(), 4.0), widget.space());
    EXPECT_LT(slotCount, 40);
    EXPECT_EQ(widget.scrollSlot(), 20 - slotCount / 3);
    snapshot("scrolling");
}

TEST_F(Staff, DrawsTheQuestionAndClearsIt)
{
    widget.setInstrument(appInstruments().byId(1));
    const QRect noteArea(300, 0, 100, 300);
    widget.setQuestionNote(note(72));
    EXPECT_TRUE(inked(noteArea));
    widget.clearQuestionNote();
    EXPECT_FALSE(widget.questionPlacement());
    EXPECT_TRUE(widget.accessibleDescription().isEmpty());
}
