#pragma once

// An exact rational number for note lengths and positions, always in lowest terms with a
// positive denominator. Arithmetic that would leave 64 bits throws std::overflow_error, so a
// file with absurd lengths is refused rather than read wrong. Pure; any thread.

#include <compare>
#include <cstdint>

namespace music {

class Fraction
{
public:
    constexpr Fraction() = default;
    Fraction(std::int64_t numerator, std::int64_t denominator = 1); // throws on a zero denominator

    std::int64_t numerator() const { return num; }
    std::int64_t denominator() const { return den; }
    double toDouble() const { return double(num) / double(den); }
    // The largest integer not above it.
    std::int64_t floor() const;

    Fraction operator+(const Fraction& other) const;
    Fraction operator-(const Fraction& other) const;
    Fraction operator*(const Fraction& other) const;
    Fraction operator/(const Fraction& other) const; // throws on a zero divisor
    Fraction& operator+=(const Fraction& other) { return *this = *this + other; }
    Fraction& operator-=(const Fraction& other) { return *this = *this - other; }

    bool operator==(const Fraction&) const = default;
    std::strong_ordering operator<=>(const Fraction& other) const;

private:
    std::int64_t num = 0;
    std::int64_t den = 1;
};

} // namespace music
