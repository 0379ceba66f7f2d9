/*
 * Runs two functions over tables of cases. looseAudioName reduces a device name to a form that
 * survives renumbering, changes of case and extra spaces; matchAudioDevice looks a requested name
 * up in a list and gives an index with an exact flag, or nothing when no entry fits or several do.
 */
#include "listening/devicematch.h"

#include <gtest/gtest.h>

TEST(DeviceMatch, LooseNames)
{
    struct Case
    {
        const char* label;
        const char* name;
        const char* loose;
    };
    const Case cases[] = {
        {"number prefix", "2- USB Audio CODEC", "usb audio codec"},
        {"spaces and case", "  USB   Audio\tCODEC ", "usb audio codec"},
        {"number inside brackets", "Microphone (3- USB Audio)", "microphone (usb audio)"},
        {"prefix without spaces", "12-Mic", "mic"},
        {"number that is no prefix", "Scarlett 2i2 USB", "scarlett 2i2 usb"},
        {"hyphen inside a word", "Built-in Audio", "built-in audio"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looseAudioName(c.name), c.loose) << c.label;
}

TEST(DeviceMatch, MatchesExactlyThenLooselyAndOnlyWhenUnambiguous)
{
    // Entries 1 and 2 both reduce to "usb mic", so the request "3- usb mic" is ambiguous and must
    // give nothing. "USB  mic", with its two spaces, is entry 2 character for character, and that
    // exact match settles it.
    const std::vector<std::string> devices = {"Built-in Audio", "2- USB Mic", "USB  mic",
                                              "Webcam (1- HD Camera)"};
    struct Case
    {
        const char* label;
        const char* requested;
        std::optional<DeviceMatchResult> expected;
    };
    const Case cases[] = {
        {"exact wins over two loose look-alikes", "USB  mic", DeviceMatchResult{2, true}},
        {"exact", "Built-in Audio", DeviceMatchResult{0, true}},
        {"two loose matches", "3- usb mic", std::nullopt},
        {"one loose match", "built-in   AUDIO", DeviceMatchResult{0, false}},
        {"renumbered inside brackets", "Webcam (2- HD Camera)", DeviceMatchResult{3, false}},
        {"none", "Headset", std::nullopt},
        {"empty name", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchAudioDevice(c.requested, devices), c.expected) << c.label;
    EXPECT_EQ(matchAudioDevice("Mic", {}), std::nullopt);
}
