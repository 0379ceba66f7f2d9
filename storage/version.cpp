/*
 * Parses version texts into three numbers, prints them in two forms and orders them. The minor
 * part is a plain integer, padded to three digits when printed, so "3.1" and "3.001" parse to
 * equal versions and both print as "3.001".
 */
#include "storage/version.h"

#include <fmt/format.h>

#include <algorithm>

namespace version {
namespace {

constexpr std::size_t kMaxDigits = 6;

bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> number(std::string_view digits)
{
    // The length limit keeps the value at 999999 or less, so the sum below can't overflow an int.
    // Empty text needs its own test because all_of is true for it.
    if (digits.empty() || digits.size() > kMaxDigits || !allDigits(digits))
        return std::nullopt;
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::optional<Version> parse(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);

    Version v;
    const auto b = text.find('b');
    if (b != std::string_view::npos) {
        const std::string_view betaText = text.substr(b + 1);
        // Beta 0 marks a release, so "3.002b0" is refused and can't pass for 3.002; "b02" is
        // refused too.
        if (betaText.empty() || betaText.front() == '0')
            return std::nullopt;
        const auto beta = number(betaText);
        if (!beta)
            return std::nullopt;
        v.beta = *beta;
        text = text.substr(0, b);
    }
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const auto major = number(text.substr(0, dot));
    // A second dot stays in this part and fails there: "3.0.1" leaves "0.1", which isn't all
    // digits.
    const auto minor = number(text.substr(dot + 1));
    if (!major || !minor)
        return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    return v;
}

std::string toString(const Version& v)
{
    std::string text = fmt::format("{}.{:03}", v.major, v.minor);
    if (v.beta != 0)
        text += fmt::format("b{}", v.beta);
    return text;
}

std::string toDisplayString(const Version& v)
{
    std::string text = fmt::format("{}.{:03}", v.major, v.minor);
    if (v.beta != 0)
        text += fmt::format(" beta {}", v.beta);
    return text;
}

std::string displayVersion(std::string_view text)
{
    const auto v = parse(text);
    return v ? toDisplayString(*v) : std::string(text);
}

bool isOlder(const Version& a, const Version& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    // A release counts as beta number infinity.
    if (a.beta == 0)
        return false;
    // Here a is a beta: 3.002b2 is older than 3.002 and 3.002b3, but not than 3.002b1.
    return b.beta == 0 || a.beta < b.beta;
}

} // namespace version
