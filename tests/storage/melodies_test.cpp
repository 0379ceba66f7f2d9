/*
 * Checks the melody library, which puts the built-in tunes first and the user's stored tunes after
 * them. User tunes are kept as ABC text with an optional key and title; they are parsed and
 * transposed when read, so a text can be stored and still yield no melody. Each test starts from
 * reset settings, which makes the ids and list positions predictable.
 */
#include "storage/melodies.h"

#include "testsettings.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

struct Library : ::testing::Test
{
    void SetUp() override { testsupport::resetStoredSettings(); }
};

// A C major scale from note 60. The id is left empty because addUser assigns one, and no key
// leaves the tune as written.
UserMelody inC(std::optional<int> key = std::nullopt, std::string title = {})
{
    return {"", std::move(title), "X:1\nT:Scale\nK:C\nC D E F|G A B c|]\n", key};
}

} // namespace

TEST_F(Library, TheTenBuiltInTunesReadWithoutAWarning)
{
    const auto parsed = abc::parse(melodies::builtInText());
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(parsed.warnings.empty())
        << parsed.warnings.front().line << ": " << parsed.warnings.front().message;
    const auto all = melodies::all(testsupport::store());
    ASSERT_EQ(all.size(), 10u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, "builtin:" + std::to_string(i + 1));
        EXPECT_GE(all[i].tune.notes.size(), 8u) << all[i].tune.title;
    }
    EXPECT_EQ(melodies::displayName(all[6]), "Jingle Bells (G major)");
    EXPECT_EQ(melodies::displayName(all[9]), "Für Elise (opening) (A minor)");
    // A dotted quarter lasts one and a half quarters, so 66 × 1.5 = 99.
    EXPECT_EQ(all[3].tune.tempo, 99.0) << "3/8=66 is 99 quarters a minute";
}

TEST_F(Library, UserTunesAreMovedIntoTheirKeyAndKeepTheirIds)
{
    struct Case
    {
        int key;
        int shift;
        const char* name;
    };
    // The key counts sharps, or flats when negative. Both 6 and -6 move the tune up 6 semitones,
    // and only the sign decides between the names F# and Gb.
    for (const Case c : {Case{2, 2, "D major"}, Case{-1, 5, "F major"}, Case{6, 6, "F# major"},
                         Case{-6, 6, "Gb major"}}) {
        const auto melody = melodies::toMelody(inC(c.key));
        ASSERT_TRUE(melody);
        EXPECT_EQ(melody->tune.notes.front(), 60 + c.shift) << c.name;
        EXPECT_EQ(melodies::keyName(melody->tune), c.name);
    }
    abc::Tune aMinor = abc::parse("X:1\nK:Am\nA B c|]\n").tunes.front();
    // One sharp means E minor here because the tune's mode is kept. The move takes the shorter
    // way, down 5 semitones instead of up 7.
    const abc::Tune eMinor = melodies::transposed(aMinor, 1);
    EXPECT_EQ(eMinor.key.tonic, 4);
    EXPECT_EQ(eMinor.notes.front(), aMinor.notes.front() - 5);

    EXPECT_EQ(melodies::addUser(testsupport::store(), inC()), "user:1");
    EXPECT_EQ(melodies::addUser(testsupport::store(), inC()), "user:2");
    EXPECT_EQ(melodies::addUser(testsupport::store(), inC(std::nullopt, "Mine")), "user:3");
    // Removing the highest id is the telling case: counting on from the ids still stored would
    // give "user:3" again.
    EXPECT_TRUE(melodies::removeUser(testsupport::store(), "user:3"));
    EXPECT_FALSE(melodies::removeUser(testsupport::store(), "user:3"));
    EXPECT_EQ(melodies::addUser(testsupport::store(), inC()), "user:4")
        << "an id is never used again";
    auto all = melodies::all(testsupport::store());
    // Ten built-ins plus user tunes 1, 2 and 4, so index 10 is "user:1".
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.back().id, "user:4");
    EXPECT_EQ(all[10].tune.title, "Scale") << "an empty stored title shows the tune's own";
    UserMelody changed = melodies::loadUser(testsupport::store()).front();
    changed.title = "Renamed";
    EXPECT_TRUE(melodies::updateUser(testsupport::store(), changed));
    EXPECT_EQ(melodies::all(testsupport::store())[10].tune.title, "Renamed");
}

TEST_F(Library, StoredTunesThatDoNotReadOrHaveNoIdAreLeftOut)
{
    melodies::addUser(testsupport::store(),
                      {"", "", "X:1\nT:One\nK:C\nC|]\n\nX:2\nT:Two\nK:C\nD|]\n", std::nullopt});
    melodies::addUser(testsupport::store(),
                      {"", "", "X:1\nT:Rests\nK:C\nz z | z2 |]\n", std::nullopt});
    {
        QSettings store;
        // The current size is read first so that the two bad entries go after the stored tunes and
        // not over them.
        const int count = store.beginReadArray("UserMelodies");
        store.endArray();
        store.beginWriteArray("UserMelodies", count + 2);
        for (const auto& [index, id] : {std::pair{count, "user:"}, {count + 1, "abc"}}) {
            store.setArrayIndex(index);
            store.setValue("id", id);
            store.setValue("abc", "X:1\nK:C\nC|]\n");
        }
        store.endArray();
    }
    // loadUser judges the id and not the music, so the text with only rests still counts here and
    // drops out in all().
    EXPECT_EQ(melodies::loadUser(testsupport::store()).size(), 2u)
        << "ids without a number are skipped";
    const auto all = melodies::all(testsupport::store());
    ASSERT_EQ(all.size(), 11u) << "a text with no tune is left out";
    EXPECT_EQ(all.back().tune.title, "One") << "only the first tune of a text";
}
