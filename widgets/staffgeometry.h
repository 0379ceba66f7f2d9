#pragma once

// Where things go on the staff, in staff spaces: the layout of the staves, the placement of a
// note with its accidental and ottava, the key signature's places, and the scrolling of a
// sequence. Pure functions; the staff widget only draws what they compute.

#include "music/note.h"

#include <array>
#include <optional>
#include <vector>

namespace staff {

inline constexpr double kMinSpace = 8.0; // pixels per staff space
inline constexpr double kMaxSpace = 40.0;
inline constexpr double kMarginSpaces = 10.0 / 7.0; // staff lines start and end this far in
inline constexpr double kClefX = 12.0 / 7.0;
inline constexpr double kKeySignatureX = 5.0;
inline constexpr double kKeySignatureStep = 0.9;
inline constexpr double kNoteAreaStart = 16.0; // plus the margin
// A scrolling sequence is cut off here (plus the margin): room for the first visible note's
// accidental, clear of the key signature.
inline constexpr double kSequenceClipStart = 14.0;
inline constexpr double kSlotSpaces = 4.0;                // one sequence note
inline constexpr double kNoteSpacingSpaces = 150.0 / 7.0; // question to answer
inline constexpr double kStaffGapSpaces = 6.0;
inline constexpr double kDefaultOttavaExtent = 4.0;

// A note ready to draw: its position for its clef before the ottava shift, the accidental to
// draw (absent: none) and the ottava (-2..2; the note is written 7 * ottava positions lower).
struct Placement
{
    int position = 0;
    music::Clef clef = music::Clef::Treble;
    std::optional<int> accidental;
    int ottava = 0;
    bool hidden = false;

    int written() const { return position - 7 * ottava; }
    bool operator==(const Placement&) const = default;
};

// The ottava for a staff position, starting from the current one; shifts switch on at 12 (or
// -12) positions away and stay on until the written note comes back near the staff.
int chooseOttava(int position, int current);

// Places a note on the staff that needs the fewest ledger lines (the upper one on a tie).
// Octave-transposed instruments are written an octave above their sound.
Placement placeNote(const music::Note& note, const std::vector<music::Clef>& staves,
                    int keySignature, bool octaveTransposed, int startOttava);

// The runs of a sequence's notes under one ottava, as [first, last] indexes: consecutive shown
// notes on the same staff with the same shift share one "8va" (or "8vb") bracket. Hidden notes
// end a run.
struct OttavaRun
{
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const OttavaRun&) const = default;
};
std::vector<OttavaRun> ottavaRuns(const std::vector<Placement>& sequence);

// Staff positions of the key signature's signs, in the order they are written.
std::array<int, 7> keySignaturePositions(music::Clef clef, bool sharps);

// Ledger lines for a written position: 6, 8, .. up to it, or -6, -8, .. down to it.
std::vector<int> ledgerLines(int written);

// The width of the staff in spaces, given how far an ottava bracket reaches past its note.
double widthInSpaces(double ottavaExtent);

// Pixels per space for a widget of this size, clamped to 8..40.
double staffSpace(double width, double height, double ottavaExtent);

// The y of each staff's top line: staves 4 spaces tall, 6 apart, centred.
std::vector<double> staffTops(double height, double space, int count);

struct Frame
{
    double lineLeft = 0, lineRight = 0;         // staff lines
    double noteAreaLeft = 0, noteAreaRight = 0; // where notes are placed (glyph origins)
    double sequenceClipLeft = 0;                // a scrolling sequence is drawn right of this
};

Frame frameFor(double width, double space, double ottavaExtent);

// Sequence notes that fit between the note area's ends, at least 1.
int visibleSlots(const Frame& frame, double space);

// The first slot shown so the current note sits a third of the way in.
int restingScroll(int position, int slotCount, int count);

// A note's alpha at the edges of a scrolling window; r is its slot relative to the scroll.
double edgeAlpha(double alpha, double r, int slotCount, bool firstNote, bool lastNote);

} // namespace staff
