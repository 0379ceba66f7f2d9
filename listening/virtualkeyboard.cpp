/*
 * Plays notes from the letter keys and reports them through noteOn and noteOff. A press is mapped
 * to a note, remembered in keysDown and counted in heldNotes by hold; the release looks that note
 * up and gives the count back through unhold. The signals fire when a note's count leaves or
 * returns to zero, so several holders share one sounding note. Presses count only while the
 * keyboard is open, and the last close ends whatever still sounds.
 */
#include "listening/virtualkeyboard.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The letters of a QWERTY row, white and black keys interleaved as on a piano.
constexpr std::array<int, VirtualKeyboard::kKeyCount> kNoteKeys = {
    Qt::Key_A, Qt::Key_W, Qt::Key_S, Qt::Key_E, Qt::Key_D,         Qt::Key_F,
    Qt::Key_T, Qt::Key_G, Qt::Key_Y, Qt::Key_H, Qt::Key_U,         Qt::Key_J,
    Qt::Key_K, Qt::Key_O, Qt::Key_L, Qt::Key_P, Qt::Key_Semicolon, Qt::Key_Apostrophe,
};
constexpr int kVelocityStep = 16;
constexpr int kMinVelocity = 4;
constexpr int kMaxVelocity = 127;

} // namespace

VirtualKeyboard::VirtualKeyboard(QObject* parent) : QObject(parent) {}

int VirtualKeyboard::keyOffset(int key)
{
    const auto at = std::find(kNoteKeys.begin(), kNoteKeys.end(), key);
    return at == kNoteKeys.end() ? -1 : static_cast<int>(at - kNoteKeys.begin());
}

void VirtualKeyboard::shiftOctave(int n)
{
    const int moved = std::clamp(base + 12 * n, kLowestBase, kHighestBase);
    if (moved != base) {
        base = moved;
        emit changed();
    }
}

void VirtualKeyboard::changeVelocity(int n)
{
    // At 120 a step up stops at 127 and the next step down gives 111, so clamped steps are not
    // retraced.
    const int moved = std::clamp(velocityNow + kVelocityStep * n, kMinVelocity, kMaxVelocity);
    if (moved != velocityNow) {
        velocityNow = moved;
        emit changed();
    }
}

bool VirtualKeyboard::keyPress(int key, bool autoRepeat)
{
    if (!isOpen())
        return false;
    const int offset = keyOffset(key);
    const bool control =
        key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z;
    // True means the key is taken: a repeat of one of these keys is swallowed without effect, and
    // other keys are left to the caller.
    if ((offset < 0 && !control) || autoRepeat)
        return offset >= 0 || control;
    switch (key) {
    case Qt::Key_C:
        changeVelocity(-1);
        return true;
    case Qt::Key_V:
        changeVelocity(1);
        return true;
    case Qt::Key_X:
        shiftOctave(1);
        return true;
    case Qt::Key_Z:
        shiftOctave(-1);
        return true;
    default:
        break;
    }
    // A second press with no release between must not count twice, as one release gives back one
    // hold.
    if (keysDown.count(key))
        return true;
    // The note keeps the octave it was pressed in, whatever happens before its release.
    const int note = base + offset;
    keysDown[key] = note;
    hold(note);
    return true;
}

bool VirtualKeyboard::keyRelease(int key, bool autoRepeat)
{
    const auto found = keysDown.find(key);
    if (found == keysDown.end())
        return false;
    if (!autoRepeat) {
        const int note = found->second;
        keysDown.erase(found);
        unhold(note);
    }
    return true;
}

void VirtualKeyboard::hold(int note)
{
    // K holds base + 12; after an octave up, A gives the same note, which then sounds until both
    // are released.
    if (++heldNotes[note] == 1) {
        emit noteOn(note, velocityNow);
        emit changed();
    }
}

void VirtualKeyboard::unhold(int note)
{
    const auto found = heldNotes.find(note);
    if (found == heldNotes.end())
        return;
    if (--found->second <= 0) {
        heldNotes.erase(found);
        emit noteOff(note);
        emit changed();
    }
}

void VirtualKeyboard::releaseKeys()
{
    // Emptied before the signals go out, so a slot reacting to noteOff finds no key still down.
    // Holds that did not come from these keys keep their count.
    const auto down = std::move(keysDown);
    keysDown.clear();
    for (const auto& [key, note] : down)
        unhold(note);
}

void VirtualKeyboard::fitNotes(const std::vector<int>& notes)
{
    // An empty list counts as visible and leaves the base alone.
    const bool allVisible = std::all_of(
        notes.begin(), notes.end(), [this](int n) { return n >= base && n < base + kKeyCount; });
    if (allVisible)
        return;
    int best = base;
    int bestCount = -1;
    for (int candidate = kLowestBase; candidate <= kHighestBase; candidate += 12) {
        const int count =
            static_cast<int>(std::count_if(notes.begin(), notes.end(), [candidate](int n) {
                return n >= candidate && n < candidate + kKeyCount;
            }));
        // On equal counts the smaller move wins; at equal distance the lower base, met first,
        // stays.
        const bool nearer = std::abs(candidate - base) < std::abs(best - base);
        if (count > bestCount || (count == bestCount && nearer)) {
            best = candidate;
            bestCount = count;
        }
    }
    if (best != base) {
        base = best;
        emit changed();
    }
}

void VirtualKeyboard::open()
{
    if (++openCount == 1)
        emit openChanged(true);
}

void VirtualKeyboard::close()
{
    // Nested opens each need their own close, and a close too many is ignored.
    if (openCount == 0 || --openCount > 0)
        return;
    keysDown.clear();
    const auto held = std::move(heldNotes);
    heldNotes.clear();
    // One noteOff for each note, however many hold it; with both maps already empty, a later key
    // release finds nothing to end.
    for (const auto& [note, count] : held)
        emit noteOff(note);
    if (!held.empty())
        emit changed();
    emit openChanged(false);
}

VirtualKeyboard& appVirtualKeyboard()
{
    // Created at the first call, when the application object must exist to become its parent. It
    // is deleted with that parent, so the reference must not be used afterwards.
    static auto* keyboard = new VirtualKeyboard(QCoreApplication::instance());
    return *keyboard;
}
