#pragma once

// The staff on which questions and answers are shown: one question note with the answer
// beside it, or a sequence that scrolls as the player moves through it. Drawn with the
// Bravura music font; it draws what it is told and judges nothing.

#include "music/note.h"
#include "music/writtenrhythm.h"
#include "storage/appsettings.h" // ColourTheme
#include "storage/instruments.h"
#include "widgets/staffgeometry.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QVariantAnimation;

class ScoreWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScoreWidget(QWidget* parent = nullptr);

    void setInstrument(const InstrumentTuning& instrument);
    void setQuestionNote(const music::Note& note);
    // With a rhythm, the notes are written with their values, the rests between them, beams,
    // ties and bar lines, and the time signature follows the key; without one (a phrase, a
    // scale) each note is a head in a slot of its own. A rhythm of other notes is not used.
    void setQuestionSequence(const std::vector<music::Note>& notes, std::size_t position,
                             std::size_t shownCount,
                             std::optional<rhythm::Written> rhythm = std::nullopt);
    // A rhythm that asks no pitch is written on one line with the percussion clef: every note
    // on the line, no key signature. Until set off, or another question shows.
    void setRhythmLine(bool on);
    bool isRhythmLine() const { return rhythmLine; }
    void setSequencePosition(std::size_t position);
    void setAnswerNote(const music::Note& note);
    void setAnswerNoteColour(const QColor& colour);
    void clearQuestionNote();
    void clearAnswerNote();
    void setDisplayKey(std::optional<int> keyFifths);
    // The user's key, shown unless the question brings its own (setDisplayKey).
    void setKeySignature(int keyFifths);
    // Guitar and bass written an octave up, in the octave treble clef.
    void setGuitarNotation(bool on);
    void setQuestionPitch(int position, music::Clef clef);
    void setAnswerPitch(int position, music::Clef clef);
    void stopScrollAnimation();
    // Notes are white on a dark theme and black on a light one.
    void setColourTheme(ColourTheme theme);

    int displayKey() const;
    bool isOctaveTransposed() const;
    double staffTopFor(music::Clef clef) const;
    music::Clef chooseClef(double hz) const;
    bool hasMusicFont() const { return !fontFamily.isEmpty(); }

    // What is shown, for tests and accessibility.
    const std::optional<staff::Placement>& questionPlacement() const { return question; }
    const std::optional<staff::Placement>& answerPlacement() const { return answer; }
    const std::vector<staff::Placement>& sequencePlacements() const { return sequence; }
    const std::optional<rhythm::Written>& sequenceRhythm() const { return written; }
    // A note played in time is marked where it came: -1 early (a wedge before its head), +1
    // late (after it), 0 in time (no mark). Kept until the staff shows something else or the
    // marks are cleared.
    void setTimingMark(std::size_t note, int placing);
    void clearTimingMarks();
    int timingMarkOf(std::size_t note) const;
    // Where the bar lines stand, in pixels, the final bar's thin line last; none without a metre.
    std::vector<double> barLinePositions() const;
    double space() const { return spaceSize; }
    int scrollSlot() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Staff
    {
        music::Clef clef;
        double top;
    };

    void layoutStaves();
    void measureOttavaExtent();
    std::vector<music::Clef> clefs() const;
    double staffTop(music::Clef clef) const;
    double noteY(const staff::Placement& p) const;
    QFont musicFont(double pixelSize) const;
    void drawGlyph(QPainter& painter, QPointF origin, char16_t codePoint, double pixelSize) const;
    void drawStaves(QPainter& painter) const;
    // `withOttava` false leaves the note's ottava bracket to the caller (a run shares one);
    // `head` draws that notehead alone, its stem left to the caller (a rhythm's notes).
    void drawNote(QPainter& painter, const staff::Placement& p, double x, const QColor& colour,
                  bool withOttava = true, char16_t head = 0) const;
    // A sequence note's colour: played, the one to play, or to come (fainter), and fainter
    // still at the edges of a scrolling window (nothing when it is not seen at all).
    std::optional<QColor> sequenceColour(std::size_t note, double slot, double scrollNow,
                                         int slotCount, bool scrolls, bool firstSlot, bool lastSlot,
                                         const QColor& foreground) const;
    // One bracket from the note at `x` to the one at `lastX`, clear of a head at `y`.
    void drawOttava(QPainter& painter, const staff::Placement& p, double x, double lastX, double y,
                    const QColor& colour) const;
    void drawSequence(QPainter& painter, const staff::Frame& frame, const QColor& foreground) const;
    // The rhythm's parts (scorewidget_rhythm.cpp).
    void drawTimeSignature(QPainter& painter) const;
    // The sequence's first slot's x and the scroll now, as the sequence is drawn.
    struct SlotFrame
    {
        double firstX = 0.0;
        double scrollNow = 0.0;
        double slotWidth = 0.0;
        int slotCount = 0;
        bool scrolls = false;
        int resting = 0;
    };
    SlotFrame slotFrame(const staff::Frame& frame) const;
    std::vector<double> barLinesIn(const SlotFrame& slotsNow) const;
    void drawRhythmItems(QPainter& painter, const SlotFrame& slotsNow,
                         const QColor& foreground) const;
    // Where the sequence's slots are: one a note; with a rhythm one an item, and half a slot
    // more at each bar line.
    double slotOfNote(std::size_t note) const;
    double slotOfItem(std::size_t item) const;
    int slotTotal() const;
    std::optional<staff::Placement> placeAnswer(const music::Note& note) const;
    void updateAccessibleText();

    QString fontFamily;
    double spaceSize = 14.0; // pixels between two staff lines
    double ottavaExtent = staff::kDefaultOttavaExtent;
    std::vector<Staff> staves;
    InstrumentType instrumentType = InstrumentType::Guitar;
    bool octaveTransposedVoice = false;
    std::optional<int> keyOverride;
    int currentKey = 0;
    bool guitarNotation = true;
    bool darkScheme = false;

    std::optional<staff::Placement> question;
    std::optional<staff::Placement> answer;
    QColor answerColour;
    std::vector<staff::Placement> sequence;
    std::optional<rhythm::Written> written;
    std::vector<std::size_t> itemOfNote; // the piece each note is struck at
    std::vector<int> timingMarks;        // by note: -1 early, 0 none, +1 late
    bool rhythmLine = false;
    std::size_t sequencePosition = 0;
    QVariantAnimation* scroll = nullptr;
};
