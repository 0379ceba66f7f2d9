/*
 * Checks the fretboard widget's geometry and the notes it stores, then draws sample necks for
 * looking at. A neck is set first, since string indices, fret columns and scale positions are all
 * read against it. The picture test goes through the whole chain: neck, box, scale map, a played
 * note, an answer note and a message, and then the snapshot.
 */
#include "widgets/fretboardwidget.h"

#include "music/scale.h"

#include <gtest/gtest.h>

#include "snapshot.h"

namespace {

using testsupport::snapshot;

// The scale's notes in a fret window, as the question flow hands them on.
std::vector<FretboardWidget::ScaleNote>
scaleMap(const fretboard::Neck& neck, music::ScaleType scale, int key, fretboard::FretRange frets)
{
    std::vector<FretboardWidget::ScaleNote> notes;
    // The strings are listed from low to high, so the first one open and the last one at its top
    // fret bound the neck: 40 and 64 + 15 = 79 for the 15-fret guitar below.
    const int low = neck.strings.front();
    const int high = neck.strings.back() + neck.maxFret;
    // Compared by pitch class, so the tonic is marked in each octave; one sharp in natural minor
    // gives E, pitch class 4.
    const int tonic = music::keySignatureToRootPitchClass(key, scale);
    for (const auto midi : music::scaleNotesInRange(scale, key, low, high)) {
        const auto positions = fretboard::positionsOf(neck, midi, frets);
        // A scale note with no place inside the fret window is left out; one with several places
        // stays a single entry holding them all.
        if (!positions.empty())
            notes.push_back({positions, QString::fromStdString(music::noteFromMidi(midi, key).name),
                             music::pitchClassOf(static_cast<long>(midi)) == tonic});
    }
    return notes;
}

} // namespace

TEST(FretboardWidget, LaysOutTheNeck)
{
    FretboardWidget view;
    view.resize(560, 244);
    view.setNeck(fretboard::makeNeck({40, 45, 50, 55, 59, 64}, 15), 0);
    const auto l = view.layout();
    EXPECT_EQ(l.strings, 6);
    EXPECT_LE(l.spacing, 34.0);
    // The open strings have a strip 0.8 of a fret wide before the nut, and their notes sit in its
    // middle at 0.4. Fretted notes sit in the middle of their space: fret 3 is 2.5 frets past the
    // nut.
    EXPECT_DOUBLE_EQ(l.nut, l.left + 0.8 * l.fret);
    EXPECT_DOUBLE_EQ(l.x(0), l.left + 0.4 * l.fret) << "an open string is left of the nut";
    EXPECT_DOUBLE_EQ(l.x(3), l.nut + 2.5 * l.fret);
    EXPECT_GT(l.y(0), l.y(5)) << "the lowest string at the bottom";

    FretboardWidget single;
    single.resize(560, 244);
    single.setNeck(fretboard::makeNeck({48}, 24), 0);
    EXPECT_EQ(single.layout().strings, 1);
    EXPECT_GE(single.layout().spacing, 12.0) << "spaced as if it had two strings";
}

TEST(FretboardWidget, PlayedNotesKeepTheColourOfTheirTheme)
{
    FretboardWidget view;
    view.setNeck(fretboard::makeNeck({40, 45, 50, 55, 59, 64}, 15), 0);
    view.addPlayedNote({{0, 3}}, "G");
    // The theme changes between the two notes, so the first must still have the light theme's
    // green: the colour is fixed when a note is added, not when it is drawn.
    view.setColourTheme(ColourTheme::Dark);
    view.addPlayedNote({{1, 2}, {-1, 0}, {9, 9}}, "B"); // invalid strings are skipped when drawn
    ASSERT_EQ(view.playedNotes().size(), 2u);
    EXPECT_EQ(view.playedNotes()[0].colour, QColor(0, 120, 0));
    EXPECT_EQ(view.playedNotes()[1].colour, QColor(67, 160, 71));
    view.resize(600, 260);
    (void)view.grab(); // painting skips the positions off the neck without harm
}

TEST(FretboardWidget, Pictures)
{
    // For a person to look at: E minor on a six-string guitar with its box, a seven-string in
    // drop A, and a four-string bass, in both themes.
    struct Case
    {
        const char* name;
        std::vector<int> strings;
        int frets;
        int key;
        music::ScaleType scale;
        fretboard::FretRange box;
    };
    const Case cases[] = {
        {"guitar-e-minor", {40, 45, 50, 55, 59, 64}, 15, 1, music::ScaleType::NaturalMinor, {0, 3}},
        {"seven-string-drop-a",
         {33, 40, 45, 50, 55, 59, 64},
         24,
         0,
         music::ScaleType::Major,
         {5, 8}},
        {"bass", {28, 33, 38, 43}, 20, -3, music::ScaleType::Major, {1, 4}},
    };
    for (const auto& c : cases) {
        for (const ColourTheme theme : {ColourTheme::Light, ColourTheme::Dark}) {
            FretboardWidget view;
            if (theme == ColourTheme::Dark) {
                QPalette dark = view.palette();
                // Changed on a copy of the view's palette, so the roles not set here keep their
                // colours.
                dark.setColor(QPalette::Window, QColor("#2D2D2D"));
                dark.setColor(QPalette::WindowText, QColor("#DCDCDC"));
                view.setPalette(dark);
                view.setAutoFillBackground(true);
            }
            view.setColourTheme(theme);
            view.resize(760, 300);
            const auto neck = fretboard::makeNeck(c.strings, c.frets);
            view.setNeck(neck, c.key);
            view.setBoxFrets(c.box);
            view.setScaleMap(scaleMap(neck, c.scale, c.key, c.box));
            view.addPlayedNote({{1, 2}}, "B");
            // On the guitar, string index 2 is D (50), so fret 2 is 52, an E; the played note
            // above is 45 + 2 = 47, a B.
            view.setAnswerNote({{2, 2}}, "E", QColor(180, 0, 0));
            view.setMessage("That was E: one fret too high", QColor(180, 0, 0));
            // The theme is part of the name, so the two pictures of one neck stay apart, as in
            // fretboard-bass-light and fretboard-bass-dark.
            snapshot(view, QString("fretboard-%1-%2")
                               .arg(c.name, theme == ColourTheme::Dark ? "dark" : "light"));
            EXPECT_TRUE(view.answerNote().has_value());
        }
    }
}
