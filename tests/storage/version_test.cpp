/*
 * Pins down how version text is read, written and compared. The first test feeds strings to the
 * parser and expects three numbers or nothing; the second goes from numbers back to text and then
 * checks the ordering.
 */
#include "storage/version.h"

#include <gtest/gtest.h>

using version::Version;

TEST(Version, ParsesTheStoredForm)
{
    struct Case
    {
        const char* text;
        std::optional<Version> parsed;
    };
    // Zero padding is optional, so "3.1" and "3.001" give the same version. A written beta of 0 is
    // refused, because 0 in the third place means no beta.
    const Case cases[] = {
        {" 3.001\n", Version{3, 1, 0}},
        {"3.1", Version{3, 1, 0}},
        {"3.002b2", Version{3, 2, 2}},
        {"\t12.345b999999\r\n", Version{12, 345, 999999}},
        {"3.001b0", std::nullopt},
        {"3.001b", std::nullopt},
        {"3.001beta2", std::nullopt},
        {"3.001b1234567", std::nullopt},
        {"3", std::nullopt},
        {"3.", std::nullopt},
        {".001", std::nullopt},
        {"3.0.1", std::nullopt},
        {"v3.001", std::nullopt},
        {"1234567.1", std::nullopt},
        {"3.0000001", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"3.001b2b", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version::parse(c.text), c.parsed) << '"' << c.text << '"';
}

TEST(Version, PrintsAndOrders)
{
    EXPECT_EQ(version::toString({3, 1, 0}), "3.001");
    EXPECT_EQ(version::toString({3, 2, 2}), "3.002b2");
    EXPECT_EQ(version::toDisplayString({3, 2, 2}), "3.002 beta 2");
    EXPECT_EQ(version::toString({3, 1234, 0}), "3.1234");
    EXPECT_EQ(version::displayVersion("3.002b2"), "3.002 beta 2");
    EXPECT_EQ(version::displayVersion("next"), "next");
    EXPECT_EQ(version::toString(*version::parse(version::kCurrent)), version::kCurrent);

    // Oldest first, so isOlder must match i < j exactly, and i == j must give false. Beta 5 of
    // 3.001 comes before 3.001 itself.
    const Version order[] = {{2, 999, 0}, {3, 1, 5}, {3, 1, 0}, {3, 2, 1}, {3, 2, 0}, {10, 0, 1}};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        for (std::size_t j = 0; j < std::size(order); ++j)
            EXPECT_EQ(version::isOlder(order[i], order[j]), i < j)
                << version::toString(order[i]) << " against " << version::toString(order[j]);
    }
}
