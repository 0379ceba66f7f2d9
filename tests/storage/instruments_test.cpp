#include "storage/instruments.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Instruments, BuiltInsAndTheirRanges)
{
    const Instruments& instruments = appInstruments();
    ASSERT_EQ(instruments.all().size(), 14u);
    EXPECT_EQ(instruments.nextId(), kFirstUserId);
    EXPECT_EQ(Instruments::range(instruments.byId(2)), std::make_pair(21, 108)); // 88 keys
    EXPECT_EQ(Instruments::range(instruments.byId(0)), std::make_pair(40, 79));  // guitar
    EXPECT_EQ(Instruments::range(instruments.byId(8)), std::make_pair(28, 58));  // bass
    EXPECT_EQ(instruments.byId(13).name, "Voice (bass)");
    EXPECT_EQ(instruments.byId(777).id, 0) << "an unknown id falls back to the guitar";
    EXPECT_EQ(instruments.find(777), nullptr);

    InstrumentTuning unsorted = instruments.byId(0);
    unsorted.strings = {64, 40, 55};
    EXPECT_EQ(Instruments::range(unsorted), std::make_pair(40, 79));
    unsorted.strings.clear();
    EXPECT_EQ(Instruments::range(unsorted), std::make_pair(0, 0));
}

TEST(Instruments, RejectsAListThatBreaksTheRules)
{
    EXPECT_THROW(Instruments({}), std::invalid_argument);
    InstrumentTuning user = kInstrumentTuning().front();
    user.id = kFirstUserId;
    EXPECT_THROW(Instruments({user}), std::invalid_argument);
}
