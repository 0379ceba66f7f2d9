/*
 * Turns a parsed tune into pitches, start times and lengths, hands its written form to the staff,
 * and plays it note by note on a single-shot timer. show() fills the parallel lists that
 * playNext() walks with `position`, and onPlayClicked() restarts both that walk and the clock the
 * waits are measured against. stop() brings back the idle state and runs before the lists are
 * replaced.
 */
#include "dialogs/melodypreview.h"

#include "games/melodiesgame.h"
#include "music/writtenrhythm.h"
#include "sound/noteplayer.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Divided by the tempo: at 120 a whole note lasts 240000 / 120 = 2000 ms, so a quarter lasts 500.
constexpr double kMsPerWholeAtOneQuarterAMinute = 240000.0;
constexpr int kShortestMs = 60;
constexpr double kSounding = 0.9; // of a note's length; the rest is a breath before the next

} // namespace

MelodyPreview::MelodyPreview(ScoreWidget* staffView, QPushButton* play, NotePlayer* notePlayer,
                             QObject* parent)
    : QObject(parent), staff(staffView), playButton(play), player(notePlayer)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &MelodyPreview::playNext);
    connect(playButton, &QPushButton::clicked, this, &MelodyPreview::onPlayClicked);
    staff->setInstrument(instrument);
    show(std::nullopt);
}

// Changes the staff at once, but the listed notes keep the octave chosen for the earlier
// instrument until show() runs again.
void MelodyPreview::setInstrument(const InstrumentTuning& played)
{
    instrument = played;
    staff->setInstrument(instrument);
}

QPushButton* MelodyPreview::makePlayButton(QWidget* parent)
{
    auto* play = new QPushButton(tr("Play"), parent);
    play->setObjectName(QStringLiteral("cmdPlay"));
    play->setToolTip(tr("Play the tune in its rhythm and tempo"));
    play->setAutoDefault(false);
    return play;
}

QLabel* MelodyPreview::makeStaffNote(QWidget* parent)
{
    return new QLabel(tr("<i>The staff shows the notes in order, not how long each one lasts. The "
                         "'Play' button sounds "
                         "the rhythm.</i>"),
                      parent);
}

MelodyPreview::~MelodyPreview()
{
    stop();
}

void MelodyPreview::show(const std::optional<abc::Tune>& tune)
{
    stop();
    notes.clear();
    shown.clear();
    starts.clear();
    durations.clear();
    if (!tune || tune->notes.empty()) {
        staff->clearQuestionNote();
        staff->setDisplayKey(std::nullopt);
        playButton->setEnabled(false);
        return;
    }
    const auto [low, high] = Instruments::range(instrument);
    const int shift = MelodiesGame::place(*tune, low, high).first;
    for (const int note : tune->notes) {
        notes.push_back(note + shift);
        shown.push_back(music::noteFromMidi(note + shift, tune->key.fifths));
    }
    const double msPerWhole = kMsPerWholeAtOneQuarterAMinute / tune->tempo;
    // Each start is rounded from its own exact position, so rounding errors do not add up along
    // the tune.
    for (const auto& [start, length] : tune->times) {
        starts.push_back(std::llround(start * msPerWhole));
        durations.push_back(static_cast<int>(std::lround(length * msPerWhole)));
    }
    staff->setDisplayKey(tune->key.fifths);
    staff->setQuestionSequence(
        shown, 0, shown.size(),
        rhythm::write(tune->times, tune->meter, tune->pickup, tune->leadingRest));
    playButton->setEnabled(true);
}

void MelodyPreview::onPlayClicked()
{
    if (playing) {
        stop();
        return;
    }
    playing = true;
    position = 0;
    playButton->setText(tr("Stop"));
    clock.start();
    playNext();
}

void MelodyPreview::playNext()
{
    if (position >= notes.size() || position >= durations.size()) {
        stop();
        return;
    }
    const int d = durations[position];
    staff->setSequencePosition(position);
    if (player)
        player->playNote(notes[position], volume,
                         std::max(kShortestMs, static_cast<int>(d * kSounding)));
    // The last note has no follower, so its own end sets the wait: a start of 3000 and a length of
    // 500 give 3500, when the next call finds no note and stops.
    const std::int64_t next =
        position + 1 < starts.size() ? starts[position + 1] : starts[position] + d;
    ++position;
    // Waiting for what is left on the clock keeps a late timer from delaying the rest: with `next`
    // at 1500 and 1010 ms elapsed, the wait is 490. A moment already past gives 0.
    timer.start(static_cast<int>(std::max<std::int64_t>(0, next - clock.elapsed())));
}

void MelodyPreview::stop()
{
    if (!playing)
        return;
    playing = false;
    timer.stop();
    if (player)
        player->stopAll();
    playButton->setText(tr("Play"));
    staff->setSequencePosition(0);
}
