/*
 * Plays a MIDI keyboard through a SoundFont, with a metronome and, below a split point, whole
 * chords from single keys. The constructor opens the stored device or starts detection, loads the
 * sound, then puts the stored choices into the controls before connecting most of their signals.
 * From then on, notes from `input` reach onNoteOn() and onNoteOff(), which sound one note or press
 * and release a chord in `heldChords`. Changes to the sound, metronome and chord controls go into
 * `chosen`, while `setup` keeps the values the dialog was opened with.
 */
#include "dialogs/midiplayer.h"

#include "listening/mididetector.h"
#include "listening/midiport.h"
#include "music/note.h"
#include "music/scale.h"
#include "resources/resources.h"
#include "sound/noteplayer.h"
#include "storage/appsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace {

constexpr int kDetectTimeoutMs = 60000;
constexpr int kDrumBank = 128;
constexpr int kPercussionBank = 120;
constexpr int kMiddleC = 60;
constexpr int kTonicAboveParentMajorForMinor = 9;

QString presetName(const SoundFontPreset& preset)
{
    // Names the SoundFont's own preset list reads poorly.
    if (preset.bank == 0 && preset.program == 0)
        return QObject::tr("Grand Piano");
    return preset.name;
}

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    return label;
}

} // namespace

const std::vector<MidiPlayer::TimeSignature>& MidiPlayer::timeSignatures()
{
    // The numbers are beats in a bar and ticks in a beat, as applyMetronome() passes them on: 6/8
    // counts two beats of three ticks, while 3/4 counts three beats of one.
    static const std::vector<TimeSignature> all = {{"2/4", 2, 1}, {"3/4", 3, 1}, {"4/4", 4, 1},
                                                   {"5/4", 5, 1}, {"6/8", 2, 3}, {"9/8", 3, 3},
                                                   {"12/8", 4, 3}};
    return all;
}

// The boost is added, not multiplied, so soft keys gain as much as loud ones. Velocity 64 with a
// boost of 30 gives 0.504 + 0.30 = 0.804; velocity 100 with 50 would give 1.287 and is held at 1.
// A boost of 100 plays every key at full volume.
float MidiPlayer::boostedVelocity(int midiVelocity, int boost)
{
    return std::clamp(
        static_cast<float>(midiVelocity) / 127.0f + static_cast<float>(boost) / 100.0f, 0.0f, 1.0f);
}

// Takes over `port`, which must not be null. The numbered steps depend on their order: the
// instrument list and the drum kit check both need the loaded sound.
MidiPlayer::MidiPlayer(const Setup& start, std::unique_ptr<MidiPort> port, QWidget* parent)
    : QDialog(parent), setup(start), chosen(start.choices), input(std::move(port)),
      detector(std::make_unique<MidiDetector>()), player(std::make_unique<NotePlayer>())
{
    setWindowTitle(tr("Pelicorda - Mini Midi Player"));
    setFixedSize(593, 510);

    cboDevice = new QComboBox(this);
    cboDevice->setObjectName(QStringLiteral("cboDevice"));
    cboDevice->setAccessibleName(tr("MIDI keyboard"));
    cmdDetect = new QPushButton(tr("Detect..."), this);
    cmdDetect->setToolTip(tr("Choose a device by playing a note on it"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setTextFormat(Qt::RichText);
    lblNote->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont big = lblNote->font();
    big.setPointSize(14);
    lblNote->setFont(big);
    sldBoost = new QSlider(Qt::Horizontal, this);
    sldBoost->setObjectName(QStringLiteral("sldBoost"));
    sldBoost->setAccessibleName(tr("Volume boost"));
    sldBoost->setRange(0, 100);
    sldBoost->setToolTip(tr("Increase if your touch-sensitive keys sounds too quiet"));
    cboInstrument = new QComboBox(this);
    cboInstrument->setObjectName(QStringLiteral("cboInstrument"));
    cboTimeSignature = new QComboBox(this);
    cboTimeSignature->setObjectName(QStringLiteral("cboTimeSignature"));
    for (const auto& t : timeSignatures())
        cboTimeSignature->addItem(QString::fromLatin1(t.text));
    spnTempo = new QSpinBox(this);
    spnTempo->setObjectName(QStringLiteral("spnTempo"));
    spnTempo->setAccessibleName(tr("Tempo"));
    spnTempo->setRange(30, 250);
    // The new value is reported once typing ends, so a running metronome is not restarted on
    // half-typed numbers.
    spnTempo->setKeyboardTracking(false);
    spnTempo->setToolTip(
        tr("Beats per minute. In 6/8, 9/8 and 12/8 a beat is a dotted crotchet (three quavers)"));
    cmdMetronome = new QPushButton(tr("Start"), this);
    cmdMetronome->setObjectName(QStringLiteral("cmdMetronome"));
    cmdMetronome->setCheckable(true);
    chkChords = new QCheckBox(tr("Chords below"), this);
    chkChords->setObjectName(QStringLiteral("chkChords"));
    chkChords->setToolTip(
        tr("Keys below the split point play the chord on that note's scale degree in the key"));
    cboSplit = new QComboBox(this);
    cboSplit->setObjectName(QStringLiteral("cboSplit"));
    cboSplit->setToolTip(tr("The split point: this note and above play single notes"));
    // The item's data is the MIDI number that onNoteOn() compares keys with. The range reaches one
    // octave to each side of middle C.
    for (int midi = 48; midi <= 72; ++midi)
        cboSplit->addItem(QString::fromStdString(music::noteName(midi, 0)) +
                              (midi == kMiddleC ? tr(" (middle C)") : QString()),
                          midi);
    lblKey = new QLabel(tr("Key"), this);
    cboKey = new QComboBox(this);
    cboKey->setObjectName(QStringLiteral("cboKey"));
    // From seven flats to seven sharps, each signature has a major and a minor entry. The data is
    // a point with the signature as x and 1 for minor as y; chordKey() reads it back, and the
    // starting key is found by it.
    for (int fifths = -7; fifths <= 7; ++fifths) {
        cboKey->addItem(tr("%1 %2").arg(QString::fromStdString(
                                            music::keyFromScale(music::ScaleType::Major, fifths)),
                                        tr("major")),
                        QPoint(fifths, 0));
        cboKey->addItem(tr("%1 %2").arg(QString::fromStdString(music::keyFromScale(
                                            music::ScaleType::NaturalMinor, fifths)),
                                        tr("minor")),
                        QPoint(fifths, 1));
    }
    chkSevenths = new QCheckBox(tr("Sevenths"), this);
    chkSevenths->setObjectName(QStringLiteral("chkSevenths"));
    auto* cmdClose = new QPushButton(tr("Close"), this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(tr("MIDI Device"), this), row, 0);
    grid->addWidget(cboDevice, row, 1, 1, 3);
    grid->addWidget(cmdDetect, row++, 4);
    grid->addWidget(lblMessage, row++, 1, 1, 4);
    grid->addWidget(lblNote, row++, 1, 1, 4);
    // `row` has already moved on, so this is the row of the note display, which takes the spare
    // height.
    grid->setRowStretch(row - 1, 1);
    grid->addWidget(new QLabel(tr("Velocity Boost"), this), row, 0);
    grid->addWidget(smallLabel(tr("None"), this), row, 1);
    grid->addWidget(sldBoost, row, 2, 1, 2);
    grid->addWidget(smallLabel(tr("Full"), this), row++, 4);
    grid->addWidget(new QLabel(tr("Instrument"), this), row, 0);
    grid->addWidget(cboInstrument, row++, 1, 1, 4);
    grid->addWidget(new QLabel(tr("Time Signature"), this), row, 0);
    grid->addWidget(cboTimeSignature, row, 1);
    grid->addWidget(new QLabel(tr("Tempo (BPM)"), this), row, 2);
    grid->addWidget(spnTempo, row++, 3);
    grid->addWidget(new QLabel(tr("Metronome"), this), row, 0);
    grid->addWidget(cmdMetronome, row++, 1);
    grid->addWidget(chkChords, row, 0);
    grid->addWidget(cboSplit, row, 1);
    grid->addWidget(lblKey, row, 2);
    grid->addWidget(cboKey, row, 3);
    grid->addWidget(chkSevenths, row++, 4);
    grid->addWidget(cmdClose, row, 4);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdDetect, &QPushButton::clicked, this, &MidiPlayer::startDetecting);
    // `activated` comes from the user's choice alone, so setting the index from code does not open
    // the port a second time. Choosing a device by hand also ends a detection still running.
    connect(cboDevice, &QComboBox::activated, this, [this](int index) {
        detector->stop();
        cmdDetect->setEnabled(true);
        listenTo(index);
    });
    connect(detector.get(), &MidiDetector::detected, this, [this](int) {
        cmdDetect->setEnabled(true);
        // A port missing from the list gives -1, which clears the selection and which listenTo()
        // ignores.
        const int index = cboDevice->findData(detector->detectedPort());
        cboDevice->setCurrentIndex(index);
        listenTo(index);
    });
    connect(detector.get(), &MidiDetector::timedOut, this, [this] {
        cmdDetect->setEnabled(true);
        lblMessage->setText(tr("<b>No midi device detected</b>"));
    });
    connect(input.get(), &MidiPort::noteOn, this, &MidiPlayer::onNoteOn);
    connect(input.get(), &MidiPort::noteOff, this, &MidiPlayer::onNoteOff);

    // 1. The device.
    fillDevices();
    const int stored = cboDevice->findData(QString::fromStdString(setup.midiDevice));
    // A stored device that is not in the list now is treated like no device at all, and the player
    // is asked to play a note.
    if (setup.midiDevice.empty() || stored < 0) {
        startDetecting();
    } else {
        cboDevice->setCurrentIndex(stored);
        listenTo(stored);
    }

    // 2. The sound.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    resources::registerSoundFont();
    player->init(resources::kSoundFont, NotePlayer::kDefaultSampleRate);
    QApplication::restoreOverrideCursor();
    fillInstruments();
    sldBoost->setValue(chosen.volumeBoost);
    connect(sldBoost, &QSlider::valueChanged, this,
            [this](int value) { chosen.volumeBoost = value; });

    // 3. The metronome.
    const int signature = cboTimeSignature->findText(QString::fromStdString(chosen.timeSignature));
    // A stored text that is not in the list falls back to 4/4.
    cboTimeSignature->setCurrentIndex(
        signature >= 0 ? signature : cboTimeSignature->findText(QStringLiteral("4/4")));
    // Set before the signals of this step are connected, so restoring the tempo and signature does
    // not call applyMetronome().
    spnTempo->setValue(chosen.bpm);
    // Without a drum kit the controls stay unconnected as well as disabled, so the stored
    // signature and tempo remain in `chosen` unchanged.
    if (!player->hasDrumKit()) {
        for (QWidget* w : {static_cast<QWidget*>(cboTimeSignature), static_cast<QWidget*>(spnTempo),
                           static_cast<QWidget*>(cmdMetronome)})
            w->setEnabled(false);
        cmdMetronome->setToolTip(tr("The SoundFont has no drum kit"));
    } else {
        connect(cmdMetronome, &QPushButton::toggled, this, &MidiPlayer::applyMetronome);
        connect(cboTimeSignature, &QComboBox::currentIndexChanged, this,
                &MidiPlayer::applyMetronome);
        connect(spnTempo, &QSpinBox::valueChanged, this, &MidiPlayer::applyMetronome);
    }

    // 4. The chords.
    const int split = cboSplit->findData(chosen.splitNote);
    cboSplit->setCurrentIndex(split >= 0 ? split : cboSplit->findData(kMiddleC));
    // Nine semitones lead from a major tonic up to that of its relative minor, as from C to A. A
    // scale with any other offset selects the major entry of the same signature.
    const bool minor =
        music::tonicOffsetFromParentMajor(setup.scale) == kTonicAboveParentMajorForMinor;
    cboKey->setCurrentIndex(cboKey->findData(QPoint(setup.keyFifths, minor ? 1 : 0)));
    chkChords->setChecked(chosen.chords);
    chkSevenths->setChecked(chosen.chordSevenths);
    // Called by hand because its signals are connected just below: it enables or disables the
    // chord controls and stores the split note, which may be the middle C fallback.
    applyChords();
    connect(chkChords, &QCheckBox::toggled, this, &MidiPlayer::applyChords);
    connect(chkSevenths, &QCheckBox::toggled, this, &MidiPlayer::applyChords);
    connect(cboSplit, &QComboBox::currentIndexChanged, this, &MidiPlayer::applyChords);
    connect(cboKey, &QComboBox::currentIndexChanged, this, &MidiPlayer::applyChords);
}

MidiPlayer::~MidiPlayer()
{
    // The input first: closing it releases the keys still held, which the player stops.
    input.reset();
    detector.reset();
    player->stopAll();
    player.reset();
}

// The rows must keep the order of portNames(), since listenTo() uses the row as the port number.
// The name is also the item's data, by which a stored or detected device is found.
void MidiPlayer::fillDevices()
{
    cboDevice->clear();
    for (const QString& name : input->portNames())
        cboDevice->addItem(name, name);
}

void MidiPlayer::fillInstruments()
{
    for (const SoundFontPreset& preset : player->presets()) {
        if (preset.bank == kPercussionBank || preset.bank == kDrumBank)
            continue;
        cboInstrument->addItem(presetName(preset), QPoint(preset.bank, preset.program));
    }
    const int stored = cboInstrument->findData(QPoint(chosen.bank, chosen.program));
    // `chosen` changes after the player has accepted the preset, so it keeps the last one that
    // could be set.
    auto apply = [this](int index) {
        if (index < 0)
            return;
        // The point holds the bank as x and the program as y, while setInstrument() takes the
        // program first.
        const QPoint preset = cboInstrument->itemData(index).toPoint();
        if (player->setInstrument(preset.y(), preset.x())) {
            chosen.program = preset.y();
            chosen.bank = preset.x();
        }
    };
    // An unknown stored preset gives -1 and so the first entry. With an empty list the current
    // index stays -1 and `apply` does nothing. Connecting afterwards keeps the preset from being
    // set twice.
    cboInstrument->setCurrentIndex(std::max(stored, 0));
    apply(cboInstrument->currentIndex());
    connect(cboInstrument, &QComboBox::currentIndexChanged, this, apply);
}

// Closes the port first, so the note played for detection does not sound here as well. The button
// stays disabled until a device is detected, the time runs out or the user picks a device from the
// list.
void MidiPlayer::startDetecting()
{
    input->closePort();
    fillDevices();
    // Filling an empty box selects its first item, which would look like a chosen device while
    // none is open.
    cboDevice->setCurrentIndex(-1);
    cmdDetect->setEnabled(false);
    lblMessage->setText(tr("Play a note on the MIDI device you want to use"));
    detector->start(kDetectTimeoutMs);
}

void MidiPlayer::listenTo(int index)
{
    if (index < 0)
        return;
    const QString name = cboDevice->itemText(index);
    lblMessage->setText(input->openPort(static_cast<unsigned>(index))
                            ? tr("Listening to %1").arg(name)
                            : tr("<b>Couldn't open %1</b>").arg(name));
}

void MidiPlayer::onNoteOn(int note, int velocity)
{
    const float v = boostedVelocity(velocity, sldBoost->value());
    // The split note itself belongs to the single notes: with the split at 60, key 59 plays a
    // chord and key 60 a note.
    if (chkChords->isChecked() && note < cboSplit->currentData().toInt()) {
        playChord(note, v);
        return;
    }
    // Single notes are spelled in the key the dialog was opened with; the key box affects the
    // chords alone.
    const music::Note named = music::noteFromMidi(note, setup.keyFifths);
    // The velocity shown includes the boost: 64 with a boost of 30 gives 0.804 and is shown as
    // 102.
    lblNote->setText(tr("Last note: <b>%1%2</b><br><br>MIDI: %3 (velocity: %4)")
                         .arg(QString::fromStdString(named.name))
                         .arg(named.octave)
                         .arg(note)
                         .arg(static_cast<int>(127 * v)));
    player->playNote(note, v, 0);
}

// The box supplies the signature and whether the key is minor; `majorDominant` has no control here
// and comes from `setup`.
splitchords::Key MidiPlayer::chordKey() const
{
    const QPoint key = cboKey->currentData().toPoint();
    return {key.x(), key.y() == 1, setup.majorDominant};
}

void MidiPlayer::playChord(int note, float velocity)
{
    const splitchords::Key key = chordKey();
    const auto chord =
        splitchords::chordFor(note, key, chkSevenths->isChecked(), cboSplit->currentData().toInt());
    // Returning before press() leaves nothing held for this key, so its release is handled like
    // that of a single note.
    if (!chord) {
        lblNote->setText(
            tr("No chord on <b>%1</b> in %2")
                .arg(QString::fromStdString(music::noteFromMidi(note, key.keySignature).name),
                     cboKey->currentText()));
        return;
    }
    std::vector<long> notes(chord->notes.begin(), chord->notes.end());
    // Recorded under the key that was played, which is all onNoteOff() is told when the chord has
    // to end.
    heldChords.press(note, notes);
    for (const long n : notes) {
        // A note may already sound from another held chord. Stopping it first strikes it anew:
        // with C-E-G held, adding A-C-E restarts the C and the E.
        player->stopNote(static_cast<int>(n));
        player->playNote(static_cast<int>(n), velocity, 0);
    }
    lblNote->setText(tr("Last chord: <b>%1</b><br><br>MIDI: %2 (velocity: %3)")
                         .arg(QString::fromStdString(splitchords::chordName(*chord, key)))
                         .arg(note)
                         .arg(static_cast<int>(127 * velocity)));
}

void MidiPlayer::onNoteOff(int note)
{
    // A key of the split zone ends its chord, but not the notes another held chord shares.
    if (!heldChords.holds(note)) {
        // Also reached by a key that had no chord, or whose chord applyChords() has already ended
        // while the key was down.
        player->stopNote(note);
        return;
    }
    // With C-E-G and A-C-E held, letting go of the first ends just the G.
    for (const long n : heldChords.release(note))
        player->stopNote(static_cast<int>(n));
}

void MidiPlayer::applyChords()
{
    const bool on = chkChords->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(cboSplit), static_cast<QWidget*>(lblKey),
                       static_cast<QWidget*>(cboKey), static_cast<QWidget*>(chkSevenths)})
        w->setEnabled(on);
    chosen.chords = on;
    chosen.splitNote = cboSplit->currentData().toInt();
    chosen.chordSevenths = chkSevenths->isChecked();
    // Chords still held were built with the earlier key, split point or sevenths, so they end
    // here. Single notes go on sounding until their own keys are released.
    for (const long n : heldChords.releaseAll())
        player->stopNote(static_cast<int>(n));
}

void MidiPlayer::applyMetronome()
{
    // The box was filled from this same list, so its index fits; no selection (-1) counts as the
    // first entry.
    const auto& signature =
        timeSignatures()[static_cast<std::size_t>(std::max(cboTimeSignature->currentIndex(), 0))];
    chosen.timeSignature = signature.text;
    chosen.bpm = spnTempo->value();
    if (cmdMetronome->isChecked()) {
        cmdMetronome->setText(tr("Stop"));
        // Also runs when the tempo or signature changes while the metronome is on, so the new
        // values take effect without pressing the button again.
        player->startMetronome(spnTempo->value(), signature.beatsPerBar, signature.ticksPerBeat);
    } else {
        cmdMetronome->setText(tr("Start"));
        player->stopMetronome();
    }
}
