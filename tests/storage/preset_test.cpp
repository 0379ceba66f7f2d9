/*
 * Checks the store of practice boxes, which are grouped by key signature, scale and instrument.
 * Within such a key a box is identified by its name, and its last use, taken from a replaceable
 * clock, decides which box is offered first. The tests drive that clock through a global, so ties
 * and recency are exact. Each Preset made by the fixture reads the shared settings store, which
 * lets one test write boxes with one object and read them back with another.
 */
#include "storage/preset.h"

#include "testsettings.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The time in milliseconds that testClock reports. SetUp puts it back to 1000, so a test that
// moves it doesn't affect the next.
std::int64_t g_now = 1000;

std::int64_t testClock()
{
    return g_now;
}

const PresetKey kGuitarInC{0, music::ScaleType::Major, 0};

struct Presets : ::testing::Test
{
    void SetUp() override
    {
        QSettings().clear();
        g_now = 1000;
    }
    void TearDown() override { QSettings().clear(); }

    static Preset store()
    {
        Preset preset(testsupport::store(), testsupport::builtInInstruments());
        preset.setClock(testClock);
        return preset;
    }
};

music::Box box(const char* name, int from, int to)
{
    return {name, from, to, false};
}

} // namespace

TEST_F(Presets, TheMostRecentBoxOrElseTheWholeInstrument)
{
    Preset preset = store();
    EXPECT_EQ(preset.getMruBox(kGuitarInC), (music::Box{"Entire Range (E2-G5)", 40, 79, true}));
    // The box passed in isn't marked as suggested; addSuggestedBox sets the mark itself, as the
    // check on suggested further down shows.
    preset.addSuggestedBox(kGuitarInC, box("Frets 0-3", 40, 67));
    preset.addBox(kGuitarInC, box("My box", 45, 60));
    EXPECT_EQ(preset.getMruBox(kGuitarInC).name, "Entire Range (E2-G5)") << "nothing used yet";
    // The suggested box in the same key is left out of getBoxes.
    EXPECT_EQ(preset.getBoxes(kGuitarInC), (std::vector<music::Box>{box("My box", 45, 60)}))
        << "the user's own";

    // Used at the same millisecond: the one earlier in the list wins.
    preset.updateTimestamp(kGuitarInC, box("My box", 0, 0));
    // Boxes are matched by name and the 0, 0 range is ignored, since "My box" still spans 45 to 60
    // below. Both uses are stamped 1000, so "Frets 0-3" wins by having been added first and not by
    // being used last.
    preset.updateTimestamp(kGuitarInC, box("Frets 0-3", 0, 0));
    EXPECT_EQ(preset.getMruBox(kGuitarInC).name, "Frets 0-3");
    EXPECT_TRUE(preset.getMruBox(kGuitarInC).suggested);
    g_now = 2000;
    preset.updateTimestamp(kGuitarInC, box("My box", 0, 0));
    EXPECT_EQ(preset.getMruBox(kGuitarInC), box("My box", 45, 60));
}

TEST_F(Presets, NamesAreUniqueWithinAKeyAndAnEmptyKeyGoes)
{
    Preset preset = store();
    const PresetKey inG{1, music::ScaleType::Major, 0};
    EXPECT_TRUE(preset.addBox(kGuitarInC, box("Low", 40, 52)));
    EXPECT_FALSE(preset.addBox(kGuitarInC, box("Low", 41, 53))) << "the name is taken";
    EXPECT_TRUE(preset.addBox(inG, box("Low", 43, 55))) << "another key, another box";
    // An update finds the box by name and replaces its range, so it can't rename a box, and an
    // unknown name is refused instead of added.
    EXPECT_TRUE(preset.updateBox(kGuitarInC, box("Low", 42, 54)));
    EXPECT_FALSE(preset.updateBox(kGuitarInC, box("Nowhere", 42, 54)));
    EXPECT_EQ(preset.getBoxes(kGuitarInC).front().fromNote, 42);

    // This was the only box in G, so the key goes with it and the sorted list holds just the C
    // major entry.
    preset.removeBox(inG, box("Low", 0, 0));
    const auto all = preset.getAllSorted();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().key, kGuitarInC);
}

TEST_F(Presets, AnInstrumentsBoxesAreCountedAndRemoved)
{
    Preset preset = store();
    const PresetKey bass{0, music::ScaleType::Major, 8};
    preset.addSuggestedBox(kGuitarInC, box("Frets 0-3", 40, 67));
    preset.addSuggestedBox(kGuitarInC, box("Frets 5-8", 45, 72));
    preset.addBox(kGuitarInC, box("Mine", 45, 60));
    preset.addBox(bass, box("Low", 28, 40));
    // Counts suggested and user boxes alike: 2 + 1. The remove calls return how many boxes they
    // took away.
    EXPECT_EQ(preset.countForInstrument(0), 3);
    EXPECT_EQ(preset.removeSuggestedBoxes(0), 2);
    EXPECT_EQ(preset.countForInstrument(0), 1) << "the user's box and its key stay";
    EXPECT_EQ(preset.removeInstrument(8), 1);
    EXPECT_EQ(preset.countForInstrument(8), 0);
}

TEST_F(Presets, TheStoreComesBackMostRecentFirstAndSkipsWhatItCannotUse)
{
    {
        Preset preset = store();
        preset.addBox(kGuitarInC, box("Older", 40, 52));
        preset.addBox(kGuitarInC, box("Newer", 45, 57));
        preset.addBox({0, music::ScaleType::Major, 1}, box("Never used", 55, 70));
        // Stamped 1000, while "Newer" gets 5000 and the violin box no time at all, so the expected
        // order differs from the order of adding.
        preset.updateTimestamp(kGuitarInC, box("Older", 0, 0));
        g_now = 5000;
        preset.updateTimestamp(kGuitarInC, box("Newer", 0, 0));
    }
    {
        // Damage that a later version or a hand edit could leave, after the three good boxes.
        struct Damaged
        {
            const char* name;
            int instrument;
            int scale;
        };
        // In turn: an empty name, an instrument id that isn't in the list, a scale value of 99,
        // and a name that a good box already has.
        const Damaged damaged[] = {
            {"", 0, 5}, {"Gone", 4321, 5}, {"Bad scale", 0, 99}, {"Newer", 0, 5}};
        QSettings store;
        // The size is read first so that the damaged entries follow the good ones: indexes 3 to 6
        // of an array of 7.
        const int size = store.beginReadArray("Presets");
        store.endArray();
        store.beginWriteArray("Presets", size + 4);
        for (int i = 0; i < 4; ++i) {
            store.setArrayIndex(size + i);
            store.setValue("keySignature", 0);
            store.setValue("scale", damaged[i].scale);
            store.setValue("instrument", damaged[i].instrument);
            store.setValue("boxName", damaged[i].name);
            store.setValue("fromNote", 40);
            store.setValue("toNote", 60);
        }
        store.endArray();
    }
    Preset loaded = store();
    const auto all = loaded.getAllSorted();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].box.name, "Newer");
    // The time shows that the first "Newer" was kept, as the later duplicate was written without
    // one.
    EXPECT_EQ(all[0].lastUsedMs, 5000);
    EXPECT_EQ(all[1].box.name, "Older");
    EXPECT_EQ(all[2].box.name, "Never used");
    // A box that was never used has time 0 and so sorts after those that were.
    EXPECT_EQ(all[2].lastUsedMs, 0);
}
