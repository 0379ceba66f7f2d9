#pragma once

// The Standard Music Font Layout code points the staff draws with.

#include <QChar>
#include <QString>

#include <algorithm>

namespace smufl {

inline constexpr char16_t kTrebleClef = 0xE050;
inline constexpr char16_t kTrebleClef8vb = 0xE052;
inline constexpr char16_t kBassClef = 0xE062;
inline constexpr char16_t kBassClef8vb = 0xE064;
inline constexpr char16_t kPercussionClef = 0xE069; // unpitchedPercussionClef1
inline constexpr char16_t kNoteStemUp = 0xE1D5;
inline constexpr char16_t kNoteStemDown = 0xE1D6;
inline constexpr char16_t kFlat = 0xE260;
inline constexpr char16_t kSharp = 0xE262;
inline constexpr char16_t kNoteheadWhole = 0xE0A2;
inline constexpr char16_t kNoteheadHalf = 0xE0A3;
inline constexpr char16_t kNoteheadBlack = 0xE0A4;
inline constexpr char16_t kAugmentationDot = 0xE1E7;
inline constexpr char16_t kTimeSignatureZero = 0xE080; // timeSig0; the digits follow in order
inline constexpr char16_t kTuplet3 = 0xE883;
// Flags of an eighth, a sixteenth and a thirty-second, up and down: flag8thUp ... flag32ndDown.
inline constexpr char16_t kFlagEighthUp = 0xE240;
// Rests from the whole to the thirty-second: restWhole ... rest32nd.
inline constexpr char16_t kRestWhole = 0xE4E3;

// -2 double flat .. +2 double sharp; 0 is the natural sign.
inline char16_t accidental(int alteration)
{
    static constexpr char16_t glyphs[] = {0xE264, 0xE260, 0xE261, 0xE262, 0xE263};
    return glyphs[std::clamp(alteration, -2, 2) + 2];
}

// 8va, 15ma, 8vb, 15mb for ottavas 1, 2, -1, -2.
inline char16_t ottava(int shift)
{
    switch (shift) {
    case 2:
        return 0xE515;
    case -1:
        return 0xE51C;
    case -2:
        return 0xE51D;
    default:
        return 0xE511;
    }
}

inline QString text(char16_t codePoint)
{
    return QString(QChar(codePoint));
}

} // namespace smufl
