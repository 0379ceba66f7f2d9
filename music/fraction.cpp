/*
 * Does exact rational arithmetic with 128-bit intermediates. The arithmetic operators form an
 * unreduced numerator and denominator, and make passes them through reduced, which fixes the sign,
 * cancels common factors and checks the size. Since that leaves den positive, floor and the
 * comparison can rely on it.
 */
#include "music/fraction.h"

#include <limits>
#include <tuple>
#include <utility>
#include <stdexcept>

namespace music {
namespace {

// Products of two 64-bit numbers fit here before they are reduced.
__extension__ typedef __int128 Wide;

// Euclid's algorithm. With a zero numerator it returns the denominator, so 0/5 reduces to 0/1.
Wide gcdOf(Wide a, Wide b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Lowest terms, positive denominator; throws when either part leaves 64 bits.
std::pair<std::int64_t, std::int64_t> reduced(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        throw std::domain_error("a fraction with a zero denominator");
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide divisor = gcdOf(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    constexpr Wide limit = std::numeric_limits<std::int64_t>::max();
    // The lowest 64-bit value is refused too, so negating a stored numerator always fits.
    if (numerator > limit || numerator < -limit || denominator > limit)
        throw std::overflow_error("a fraction too large to hold");
    return {static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator)};
}

Fraction make(Wide numerator, Wide denominator)
{
    const auto [n, d] = reduced(numerator, denominator);
    return Fraction(n, d);
}

} // namespace

Fraction::Fraction(std::int64_t numerator, std::int64_t denominator)
{
    std::tie(num, den) = reduced(numerator, denominator);
}

std::int64_t Fraction::floor() const
{
    // Integer division truncates toward zero, so a negative value with a remainder needs one less:
    // -7/2 gives -3, then -4.
    const std::int64_t q = num / den;
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

Fraction Fraction::operator+(const Fraction& o) const
{
    return make(Wide(num) * o.den + Wide(o.num) * den, Wide(den) * o.den);
}

Fraction Fraction::operator-(const Fraction& o) const
{
    return make(Wide(num) * o.den - Wide(o.num) * den, Wide(den) * o.den);
}

Fraction Fraction::operator*(const Fraction& o) const
{
    return make(Wide(num) * o.num, Wide(den) * o.den);
}

Fraction Fraction::operator/(const Fraction& o) const
{
    if (o.num == 0)
        throw std::domain_error("a division by a zero fraction");
    // A negative divisor makes the denominator negative; reduced moves the sign to the numerator.
    return make(Wide(num) * o.den, Wide(den) * o.num);
}

std::strong_ordering Fraction::operator<=>(const Fraction& o) const
{
    // Cross-multiplying keeps the order because both denominators are positive: 1/3 against 2/5
    // compares 5 with 6.
    return Wide(num) * o.den <=> Wide(o.num) * den;
}

} // namespace music
