/*
 * Checks the instrument list: the note ranges of the built-ins, the rules an instrument must pass,
 * and how a user's own instruments are stored, reloaded and given ids. The plain tests only read
 * tunings and store nothing. The fixture tests start from an emptied store and a fresh list of
 * built-ins, then change both through the add, update, remove and load calls. For the loading
 * test, entries are written straight into the settings array, so that malformed data can reach the
 * loader.
 */
#include "storage/instruments.h"
#include "testsettings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

TEST(Instruments, BuiltInsAndTheirRanges)
{
    const Instruments& instruments = testsupport::builtInInstruments();
    ASSERT_EQ(instruments.all().size(), 14u);
    EXPECT_EQ(instruments.nextId(), kFirstUserId);
    EXPECT_EQ(Instruments::range(instruments.byId(2)), std::make_pair(21, 108)); // 88 keys
    EXPECT_EQ(Instruments::range(instruments.byId(0)), std::make_pair(40, 79));  // guitar
    EXPECT_EQ(Instruments::range(instruments.byId(8)), std::make_pair(28, 58));  // bass
    EXPECT_EQ(instruments.byId(13).name, "Voice (bass)");
    // byId gives an instrument even for an unknown id, while find gives null, so code that must
    // know whether an id exists has to use find.
    EXPECT_EQ(instruments.byId(777).id, 0) << "an unknown id falls back to the guitar";
    EXPECT_EQ(instruments.find(777), nullptr);

    // The range runs from the lowest string to the highest string plus the fret count, wherever
    // those strings stand in the list. The copy keeps the guitar's 15 frets, so 40 and 64 + 15
    // give 40 to 79; taking the first and last entries would give 64 to 70.
    InstrumentTuning unsorted = instruments.byId(0);
    unsorted.strings = {64, 40, 55};
    EXPECT_EQ(Instruments::range(unsorted), std::make_pair(40, 79));
    unsorted.strings.clear();
    EXPECT_EQ(Instruments::range(unsorted), std::make_pair(0, 0));
}

// A pianist who chose the 61-key piano was asked E6 on three ledger lines at once.
TEST(Instruments, ABeginnersRangeSuitsEachInstrument)
{
    const Instruments& instruments = testsupport::builtInInstruments();
    // Both ends are MIDI note numbers and belong to the range. The guitar's 67 is its highest open
    // string, 64, plus three frets.
    struct Row
    {
        int id;
        std::pair<int, int> range;
    };
    const Row rows[] = {
        {0, {40, 67}},  // guitar: E2 to G4, the open strings and the first three frets
        {8, {28, 46}},  // bass: E1 to A#2
        {1, {55, 81}},  // violin: G3 to A5, the first fingers
        {4, {55, 72}},  // 61 keys: G3 to C5
        {7, {55, 72}},  // 25 keys, C3 to C5
        {9, {62, 76}},  // soprano: D4 to E5
        {13, {42, 59}}, // bass voice: F#2 to B3
    };
    for (const Row& row : rows)
        EXPECT_EQ(Instruments::beginnerRange(instruments.byId(row.id)), row.range)
            << instruments.byId(row.id).name;
}

TEST(Instruments, RejectsAListThatBreaksTheRules)
{
    EXPECT_THROW(Instruments({}), std::invalid_argument);
    // Only the id differs from a valid built-in, so the throw comes from the id: the constructor
    // takes built-ins, and user instruments come in by loading or adding.
    InstrumentTuning user = kInstrumentTuning().front();
    user.id = kFirstUserId;
    EXPECT_THROW(Instruments({user}), std::invalid_argument);
}

namespace {

// The settings store emptied, and a list of the built-ins loaded from it.
struct UserInstruments : ::testing::Test
{
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }

    // Built from the tunings alone, so stored entries show up only after a call to
    // loadUserInstruments.
    Instruments instruments{kInstrumentTuning()};

    // Writes the array that loadUserInstruments reads, without checking anything. A key missing
    // from a map stays missing in the store, and a nextId of 0 means that no counter is written.
    static void storeEntries(const std::vector<QVariantMap>& entries, int nextId = 0)
    {
        QSettings store;
        store.beginWriteArray("Instruments");
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            // Array indexes start at 0, but the loader's warnings count entries from 1, so i = 1
            // is reported as entry 2.
            store.setArrayIndex(i);
            for (auto it = entries[i].begin(); it != entries[i].end(); ++it)
                store.setValue(it.key(), it.value());
        }
        // The array must be closed before the counter is written, or its key would land inside the
        // current array entry.
        store.endArray();
        if (nextId)
            store.setValue("Instruments/nextId", nextId);
    }

    // The defaults make a valid entry, so a caller changes only the part under test. No box width
    // or spacing is stored, and such an entry still loads although a width below 1 is refused, so
    // the loader must fill them in.
    static QVariantMap bass(int id, const QString& strings = "28,33,38,43,23", int type = 1)
    {
        return {{"id", id},
                {"name", "Five-string bass"},
                {"type", type},
                {"strings", strings},
                {"maxFret", 20}};
    }
};

// Global because a Qt message handler is a plain function and can't capture a local list.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

TEST(Instruments, ProblemsAreFoundInTheirOrder)
{
    const InstrumentTuning good{
        1000, "Baritone guitar", InstrumentType::Guitar, {35, 40, 45, 50, 54, 59}, 24, 4, 2};
    struct Row
    {
        const char* name;
        InstrumentTuning instrument;
        std::string reason;
    };
    // Changes one thing in a copy of the good instrument, so a row's expected reason can be traced
    // to that change.
    auto with = [&](auto change) {
        InstrumentTuning i = good;
        change(i);
        return i;
    };
    // An empty reason means acceptable. The row with 500 frets breaks two rules, as 59 + 500 is
    // also past the top of MIDI, and the fret message it expects shows that frets are checked
    // before notes.
    const Row rows[] = {
        {"acceptable", good, ""},
        {"blank name", with([](auto& i) { i.name = "   "; }), "it has no name"},
        {"no strings", with([](auto& i) { i.strings.clear(); }), "it has no strings"},
        {"13 strings", with([](auto& i) { i.strings.assign(13, 40); }),
         "it has more than 12 strings"},
        {"no frets", with([](auto& i) { i.maxFret = 0; }),
         "the number of frets must be between 1 and 48"},
        {"absurd frets", with([](auto& i) { i.maxFret = 500; }),
         "the number of frets must be between 1 and 48"},
        {"a string below MIDI", with([](auto& i) {
             i.strings = {-3, 40};
         }),
         "a string's note (-3) is out of range"},
        // 79 + 48 = 127 is the top of MIDI; 80 + 48 is past it.
        {"79 with 48 frets", with([](auto& i) {
             i.strings = {79};
             i.maxFret = 48;
         }),
         ""},
        {"80 with 48 frets", with([](auto& i) {
             // The message names the open string, 80, and not the fretted note 128 that breaks the
             // limit.
             i.strings = {80};
             i.maxFret = 48;
         }),
         "a string's note (80) is out of range"},
        {"no box width", with([](auto& i) { i.windowWidth = 0; }),
         "the box width must be at least 1"},
        {"negative spacing", with([](auto& i) { i.suppressRadius = -1; }),
         "the box spacing can't be negative"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Instruments::problemWith(row.instrument), row.reason) << row.name;
}

TEST(Instruments, LayoutDiffersByNotesFretsAndBoxesNotByNameOrOrder)
{
    InstrumentTuning a = kInstrumentTuning().front();
    InstrumentTuning b = a;
    b.name = "Another name";
    b.strings = {64, 59, 55, 50, 45, 40};
    EXPECT_FALSE(Instruments::layoutDiffers(a, b));
    // Notes and frets still match here, so the box spacing alone makes the layouts differ.
    b.suppressRadius = 3;
    EXPECT_TRUE(Instruments::layoutDiffers(a, b));
}

TEST_F(UserInstruments, ABadStoredEntryIsSkippedAndTheOthersLoad)
{
    storeEntries(
        {
            bass(1005),
            bass(999),                    // not a user id
            bass(1005),                   // duplicate
            bass(1010, "28,33,38,43", 7), // unknown type, but its id still counts
            bass(1002, "40,x,50"),        // a string that is no number
            bass(1003, "28, 33,,38"),     // spaces and an empty part are fine
            {{"id", 1004}, {"name", "No strings"}, {"type", 0}, {"strings", ""}, {"maxFret", 12}},
            [] {
                auto entry = bass(1006);
                entry["maxFret"] = 300;
                return entry;
            }(),
        },
        1003);
    g_warnings.clear();
    // The handler is swapped for the load alone and put back before the first ASSERT, which could
    // leave the test early.
    const auto previous = qInstallMessageHandler(collectWarnings);
    instruments.loadUserInstruments(testsupport::store());
    qInstallMessageHandler(previous);

    ASSERT_EQ(instruments.all().size(), 16u) << "the fourteen built-ins and two good entries";
    ASSERT_NE(instruments.find(1005), nullptr);
    EXPECT_EQ(instruments.find(1005)->strings, (std::vector<int>{28, 33, 38, 43, 23}));
    EXPECT_EQ(instruments.find(1003)->strings, (std::vector<int>{28, 33, 38}));
    // The stored counter, 1003, is behind the ids in the list, so it can't be used as it stands.
    // The highest user id seen is 1010, from the entry of unknown type, which gives 1011.
    EXPECT_EQ(instruments.nextId(), 1011) << "past every user id seen, even a skipped one";
    // One part that is no number empties the whole string list, so "40,x,50" is reported as having
    // no strings, while empty parts are just dropped.
    const QStringList expected = {
        "Instruments: skipping entry 2 - id 999 isn't a user instrument id",
        "Instruments: skipping entry 3 - duplicate id 1005",
        "Instruments: skipping entry 4 - unknown type 7",
        "Instruments: skipping entry 5 - it has no strings",
        "Instruments: skipping entry 7 - it has no strings",
        "Instruments: skipping entry 8 - the number of frets must be between 1 and 48",
    };
    EXPECT_EQ(g_warnings, expected);
}

TEST_F(UserInstruments, AddedInstrumentsAreStoredAndIdsAreNeverReused)
{
    EXPECT_EQ(instruments.nextId(), kFirstUserId) << "an empty store";
    // The id 0 given here is ignored, as addUserInstrument hands out its own, and the spaces
    // around the name are trimmed.
    InstrumentTuning five{
        0, "  Five-string bass ", InstrumentType::BassGuitar, {23, 28, 33, 38, 43}, 20, 4, 2};
    const int first = instruments.addUserInstrument(testsupport::store(), five);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(instruments.find(first)->name, "Five-string bass");
    const int second = instruments.addUserInstrument(testsupport::store(), five);
    EXPECT_TRUE(instruments.removeUserInstrument(testsupport::store(), first));
    EXPECT_FALSE(instruments.removeUserInstrument(testsupport::store(), first));
    EXPECT_FALSE(instruments.removeUserInstrument(testsupport::store(), 0)) << "built-ins stay";
    // The ids so far are 1000 and 1001. Removing 1000 doesn't free it, so the third add gets 1002.
    EXPECT_EQ(instruments.addUserInstrument(testsupport::store(), five), second + 1);

    // A copy, so the list changes only if updateUserInstrument accepts the edit.
    InstrumentTuning changed = *instruments.find(second);
    changed.maxFret = 24;
    EXPECT_TRUE(instruments.updateUserInstrument(testsupport::store(), changed));
    changed.strings.clear();
    EXPECT_FALSE(instruments.updateUserInstrument(testsupport::store(), changed))
        << "a bad edit changes nothing";
    EXPECT_EQ(instruments.find(second)->maxFret, 24);
    // The same invalid tuning makes an update return false but an add throw.
    EXPECT_THROW(instruments.addUserInstrument(testsupport::store(), changed),
                 std::invalid_argument);

    // What was stored comes back.
    instruments.loadUserInstruments(testsupport::store());
    ASSERT_NE(instruments.find(second), nullptr);
    EXPECT_EQ(instruments.find(second)->strings, (std::vector<int>{23, 28, 33, 38, 43}));
    // The last id handed out was 1002, so the counter comes back as 1003, which is second + 2.
    EXPECT_EQ(instruments.nextId(), second + 2);
    EXPECT_EQ(instruments.find(first), nullptr);
}
