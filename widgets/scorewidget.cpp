/*
 * Holds what the staff shows and turns each change into state that painting reads later. The
 * setters place notes through the staff helpers, with the clefs, key and octave transposition in
 * force at that moment, then ask for a repaint; instrument, key and notation therefore have to be
 * set before the notes. A single question and a sequence exclude each other, while an answer can
 * stand beside either. A sequence is measured in slots, and the scroll animation runs between two
 * slot offsets while the stored position changes at once.
 */
#include "widgets/scorewidget.h"
#include "widgets/smuflglyphs.h"

#include "resources/resources.h"
#include "storage/appsettings.h"

#include <QDebug>
#include <QFontDatabase>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kScrollMs = 180;
} // namespace

ScoreWidget::ScoreWidget(QWidget* parent) : QWidget(parent)
{
    // A failed load gives -1 and leaves fontFamily empty, which painting takes as the sign to draw
    // the staff lines alone.
    const int id = QFontDatabase::addApplicationFont(resources::kMusicFont);
    const QStringList families =
        id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (families.isEmpty())
        qWarning() << "Failed to load Bravura font";
    else
        fontFamily = families.front();

    // Until setColourTheme is called the palette decides: a window lightness in the lower half of
    // 0 to 255 counts as dark.
    darkScheme = palette().color(QPalette::Window).lightness() < 128;
    setAccessibleName(tr("Staff"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Measured before layoutStaves, which needs the extent to find the space size.
    measureOttavaExtent();
    // There must be at least one staff, since staffTop and the rhythm line read staves.front()
    // without a check.
    staves = {{music::Clef::Treble, 0.0}};
    layoutStaves();

    scroll = new QVariantAnimation(this);
    scroll->setDuration(kScrollMs);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    // The value is not passed on: slotFrame reads it from the animation when painting, so a step
    // needs only a repaint.
    connect(scroll, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Sets points rather than pixels because setPointSizeF takes fractions, so glyphs follow the
// staff's size closely: 56 pixels at 96 dpi are 42 points. The floor of 0.5 keeps the size
// positive, as Qt requires.
QFont ScoreWidget::musicFont(double pixelSize) const
{
    QFont font(fontFamily);
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    font.setPointSizeF(std::max(pixelSize * 72.0 / dpi, 0.5));
    return font;
}

// Finds how many spaces the widest ottava mark needs to the right of its note. The 0.9 and the
// minimum of 2.5 are the same as in drawOttava, which ends its line there, so the two must change
// together. Without a font the default extent stays.
void ScoreWidget::measureOttavaExtent()
{
    if (fontFamily.isEmpty())
        return;
    QFont font(fontFamily);
    font.setPixelSize(400); // 100 pixels per space
    const QFontMetricsF metrics(font);
    double widest = 0.0;
    for (const int o : {1, 2, -1, -2}) {
        const QRectF box = metrics.tightBoundingRect(smufl::text(smufl::ottava(o)));
        widest = std::max(widest, (box.left() + box.width()) / 100.0);
    }
    ottavaExtent = std::max(0.9 + std::max(widest, 0.0), 2.5);
}

// Must run after a change of size, extent or staves. The space size comes first because the tops
// depend on it.
void ScoreWidget::layoutStaves()
{
    spaceSize = staff::staffSpace(width(), height(), ottavaExtent);
    const auto tops = staff::staffTops(height(), spaceSize, static_cast<int>(staves.size()));
    for (std::size_t i = 0; i < staves.size(); ++i)
        staves[i].top = tops[i];
}

void ScoreWidget::resizeEvent(QResizeEvent* event)
{
    // The animation's offsets were worked out for the old number of visible slots. Once it is
    // stopped, painting uses the resting scroll for the new width.
    stopScrollAnimation();
    layoutStaves();
    QWidget::resizeEvent(event);
}

QSize ScoreWidget::minimumSizeHint() const
{
    // Rounded up, so that the width does not fall a fraction short of the smallest space.
    return {static_cast<int>(std::ceil(staff::kMinSpace * staff::widthInSpaces(ottavaExtent))),
            216};
}

QSize ScoreWidget::sizeHint() const
{
    return {static_cast<int>(std::ceil(14.0 * staff::widthInSpaces(ottavaExtent))), 14 * 27};
}

std::vector<music::Clef> ScoreWidget::clefs() const
{
    std::vector<music::Clef> result;
    for (const auto& st : staves)
        result.push_back(st.clef);
    return result;
}

// Chooses the clefs and leaves each top at 0.0 for layoutStaves to fill in. The voice flag is
// cleared first, since only one kind of voice staff sets it again.
void ScoreWidget::setInstrument(const InstrumentTuning& instrument)
{
    instrumentType = instrument.type;
    octaveTransposedVoice = false;
    switch (instrument.type) {
    case InstrumentType::Keyboard:
        staves = {{music::Clef::Treble, 0.0}, {music::Clef::Bass, 0.0}};
        break;
    case InstrumentType::BassGuitar:
        staves = {{music::Clef::Bass, 0.0}};
        break;
    case InstrumentType::Voice: {
        const auto [low, high] = Instruments::range(instrument);
        switch (music::voiceStaff(low, high)) {
        case music::VoiceStaff::Treble:
            staves = {{music::Clef::Treble, 0.0}};
            break;
        case music::VoiceStaff::TrebleOctaveDown:
            staves = {{music::Clef::Treble, 0.0}};
            octaveTransposedVoice = true;
            break;
        case music::VoiceStaff::Bass:
            staves = {{music::Clef::Bass, 0.0}};
            break;
        }
        break;
    }
    case InstrumentType::Guitar:
    case InstrumentType::Violin:
        staves = {{music::Clef::Treble, 0.0}};
        break;
    }
    layoutStaves();
    update();
}

int ScoreWidget::displayKey() const
{
    return keyOverride.value_or(currentKey);
}

// The notation switch counts only for fretted instruments, so a keyboard is not transposed
// although the switch starts on; a voice has its own flag.
bool ScoreWidget::isOctaveTransposed() const
{
    return (isFretted(instrumentType) && guitarNotation) || octaveTransposedVoice;
}

// A clef that no staff has gives the first staff's top, so a placement made for other staves still
// has somewhere to be drawn.
double ScoreWidget::staffTop(music::Clef clef) const
{
    for (const auto& st : staves) {
        if (st.clef == clef)
            return st.top;
    }
    return staves.front().top;
}

double ScoreWidget::staffTopFor(music::Clef clef) const
{
    return staffTop(clef);
}

// Uses the same placement as setQuestionNote, so both agree on the staff.
music::Clef ScoreWidget::chooseClef(double hz) const
{
    music::Note note = music::frequencyToNote(hz, displayKey());
    return staff::placeNote(note, clefs(), displayKey(), isOctaveTransposed(), 0).clef;
}

// Has to be on before setQuestionSequence, which puts the notes on the line as it places them;
// placements made earlier keep their pitch positions.
void ScoreWidget::setRhythmLine(bool on)
{
    rhythmLine = on;
    update();
}

void ScoreWidget::setTimingMark(std::size_t note, int placing)
{
    // Grows as needed with unmarked notes at 0: marking note 3 first gives three zeros and then
    // its mark.
    if (timingMarks.size() <= note)
        timingMarks.resize(note + 1, 0);
    timingMarks[note] = std::clamp(placing, -1, 1);
    update();
}

void ScoreWidget::clearTimingMarks()
{
    timingMarks.clear();
    update();
}

int ScoreWidget::timingMarkOf(std::size_t note) const
{
    return note < timingMarks.size() ? timingMarks[note] : 0;
}

void ScoreWidget::setQuestionNote(const music::Note& note)
{
    sequence.clear();
    written.reset();
    timingMarks.clear();
    rhythmLine = false;
    stopScrollAnimation();
    question = staff::placeNote(note, clefs(), displayKey(), isOctaveTransposed(), 0);
    updateAccessibleText();
    update();
}

// Timing marks, the rhythm line and the answer are left alone here, so the same sequence can be
// set again with another position or more notes shown.
void ScoreWidget::setQuestionSequence(const std::vector<music::Note>& notes, std::size_t position,
                                      std::size_t shownCount, std::optional<rhythm::Written> rhythm)
{
    question.reset();
    sequence.clear();
    written.reset();
    itemOfNote.clear();
    // A rhythm is used only if no item points past the notes and every note has an item; otherwise
    // written stays empty and each note gets its own slot. With 4 notes, an item for note 4 is
    // enough to refuse it. An empty rhythm is refused too, which slotTotal relies on.
    if (rhythm && !rhythm->items.empty() &&
        std::all_of(rhythm->items.begin(), rhythm->items.end(), [&](const rhythm::Item& item) {
            return item.note < static_cast<int>(notes.size());
        })) {
        itemOfNote = rhythm::firstItemOfEachNote(*rhythm, notes.size());
        if (std::none_of(itemOfNote.begin(), itemOfNote.end(),
                         [&](std::size_t item) { return item >= rhythm->items.size(); }))
            written = std::move(rhythm);
    }
    int ottava = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        staff::Placement placed =
            staff::placeNote(notes[i], clefs(), displayKey(), isOctaveTransposed(), ottava);
        if (rhythmLine)
            placed = staff::Placement{0, staves.front().clef}; // on the line, whatever its pitch
        ottava = placed.ottava;
        // A hidden note still takes its slot, so nothing moves when it is revealed.
        placed.hidden = i >= shownCount;
        sequence.push_back(placed);
    }
    sequencePosition = position;
    const staff::Frame frame = staff::frameFor(width(), spaceSize, ottavaExtent);
    const int slotCount = staff::visibleSlots(frame, spaceSize);
    const int resting = staff::restingScroll(static_cast<int>(std::lround(slotOfNote(position))),
                                             slotCount, slotTotal());
    // A scroll already bound for this resting place may finish, so setting the sequence again does
    // not make it jump. One bound elsewhere is stopped.
    if (scroll->state() == QAbstractAnimation::Running && scroll->endValue().toDouble() != resting)
        scroll->stop();
    updateAccessibleText();
    update();
}

void ScoreWidget::setSequencePosition(std::size_t position)
{
    // The answer belongs to the note it was played for, so moving on drops it and setting the same
    // position keeps it.
    if (position != sequencePosition)
        answer.reset();
    const staff::Frame frame = staff::frameFor(width(), spaceSize, ottavaExtent);
    const int slotCount = staff::visibleSlots(frame, spaceSize);
    const int count = slotTotal();
    const auto restingAt = [&](std::size_t note) {
        return staff::restingScroll(static_cast<int>(std::lround(slotOfNote(note))), slotCount,
                                    count);
    };
    // Starts from where the picture is now, so a step taken in mid-scroll continues from there. It
    // must be read before the position changes and before stop(), after which the state is no
    // longer Running.
    const double from = scroll->state() == QAbstractAnimation::Running
                            ? scroll->currentValue().toDouble()
                            : restingAt(sequencePosition);
    sequencePosition = position;
    const int to = restingAt(position);
    scroll->stop();
    // Slides by at most two slots: from 3 to 5 is animated, from 3 to 6 jumps. Without an
    // animation, painting shows the new resting place at once.
    if (slotCount < count && isVisible() && from != to && std::abs(from - to) <= 2.0) {
        scroll->setStartValue(from);
        scroll->setEndValue(double(to));
        scroll->start();
    }
    updateAccessibleText();
    update();
}

int ScoreWidget::scrollSlot() const
{
    const staff::Frame frame = staff::frameFor(width(), spaceSize, ottavaExtent);
    return staff::restingScroll(static_cast<int>(std::lround(slotOfNote(sequencePosition))),
                                staff::visibleSlots(frame, spaceSize), slotTotal());
}

// Adds half a slot for each bar line before the item: item 5 in the third bar stands at 5 + 0.5 *
// 2 = 6. Bars are counted from the first item's, and an index past the end takes the last item's
// bar.
double ScoreWidget::slotOfItem(std::size_t item) const
{
    if (!written || written->items.empty())
        return double(item);
    const std::size_t at = std::min(item, written->items.size() - 1);
    const int bars = written->items[at].bar - written->items.front().bar;
    return double(item) + 0.5 * bars;
}

double ScoreWidget::slotOfNote(std::size_t note) const
{
    if (!written)
        return double(note);
    // A position past the last note, as when all are played, gets the slot after the last item.
    if (note >= itemOfNote.size())
        return slotOfItem(written->items.size());
    return slotOfItem(itemOfNote[note]);
}

int ScoreWidget::slotTotal() const
{
    if (!written)
        return static_cast<int>(sequence.size());
    // Rounds up because bar lines leave half slots: a last item at 6.5 gives 8 slots.
    return static_cast<int>(std::ceil(slotOfItem(written->items.size() - 1))) + 1;
}

std::optional<staff::Placement> ScoreWidget::placeAnswer(const music::Note& note) const
{
    staff::Placement placed =
        staff::placeNote(note, clefs(), displayKey(), isOctaveTransposed(), 0);
    // An answer on the same staff as the one before chooses its ottava starting from that one's;
    // on another staff it starts from none.
    if (answer && answer->clef == placed.clef)
        placed.ottava = staff::chooseOttava(placed.position, answer->ottava);
    return placed;
}

void ScoreWidget::setAnswerNote(const music::Note& note)
{
    answer = placeAnswer(note);
    updateAccessibleText();
    update();
}

void ScoreWidget::setAnswerNoteColour(const QColor& colour)
{
    answerColour = colour;
    update();
}

void ScoreWidget::clearQuestionNote()
{
    question.reset();
    sequence.clear();
    written.reset();
    timingMarks.clear();
    rhythmLine = false;
    stopScrollAnimation();
    updateAccessibleText();
    update();
}

void ScoreWidget::clearAnswerNote()
{
    answer.reset();
    updateAccessibleText();
    update();
}

// Positive counts sharps and negative flats, so -3 shows three flats. Zero is a key without signs,
// unlike no value, which gives way to the user's key.
void ScoreWidget::setDisplayKey(std::optional<int> keyFifths)
{
    if (keyOverride == keyFifths)
        return;
    keyOverride = keyFifths;
    update();
}

void ScoreWidget::setKeySignature(int keyFifths)
{
    currentKey = keyFifths;
    update();
}

void ScoreWidget::setGuitarNotation(bool on)
{
    if (guitarNotation == on)
        return;
    guitarNotation = on;
    layoutStaves();
    update();
}

// Takes a staff position instead of a note, in the half spaces that noteY reads, and so sets no
// accidental.
void ScoreWidget::setQuestionPitch(int position, music::Clef clef)
{
    sequence.clear();
    stopScrollAnimation();
    staff::Placement placed;
    placed.position = position;
    placed.clef = clef;
    placed.ottava = staff::chooseOttava(position, 0);
    question = placed;
    update();
}

void ScoreWidget::setAnswerPitch(int position, music::Clef clef)
{
    staff::Placement placed;
    placed.position = position;
    placed.clef = clef;
    placed.ottava =
        staff::chooseOttava(position, answer && answer->clef == clef ? answer->ottava : 0);
    answer = placed;
    update();
}

void ScoreWidget::setColourTheme(ColourTheme theme)
{
    darkScheme = theme == ColourTheme::Dark;
    update();
}

void ScoreWidget::stopScrollAnimation()
{
    if (scroll)
        scroll->stop();
}

// Notes are counted from 1 here, so position 0 reads as note 1. With nothing shown the description
// becomes empty.
void ScoreWidget::updateAccessibleText()
{
    QStringList parts;
    if (question)
        parts << tr("question note at staff position %1").arg(question->position);
    if (!sequence.empty())
        parts << tr("%1 notes, note %2 to play").arg(sequence.size()).arg(sequencePosition + 1);
    if (answer)
        parts << tr("played note at staff position %1").arg(answer->position);
    setAccessibleDescription(parts.join(QStringLiteral("; ")));
}
