#pragma once

// Sizes the staff engraves rhythm with, in staff spaces: the Bravura font's own engraving
// defaults and glyph anchors (its SMuFL metadata, engravingDefaults and glyphsWithAnchors), and
// the engraver's stem length of three and a half spaces.

namespace engraving {

inline constexpr double kStemThickness = 0.12;
inline constexpr double kStemLength = 3.5;
inline constexpr double kBeamThickness = 0.5;
inline constexpr double kBeamSpacing = 0.25; // between two beams
inline constexpr double kThinBarline = 0.16;
inline constexpr double kThickBarline = 0.5;
inline constexpr double kBarlineSeparation = 0.4;
inline constexpr double kTieEndThickness = 0.1;
inline constexpr double kTieMidThickness = 0.22;
// A black or half notehead: its width, and where its stem joins (stemUpSE, stemDownNW).
inline constexpr double kNoteheadWidth = 1.18;
inline constexpr double kWholeNoteheadWidth = 1.688;
inline constexpr double kStemAttachY = 0.168;
// A stub of beam on a note with more beams than its neighbour.
inline constexpr double kBeamStub = 1.1;

} // namespace engraving
