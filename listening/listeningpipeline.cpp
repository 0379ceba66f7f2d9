/*
 * Turns polled audio into note signals along two paths. Each poll reads into the free part of one
 * frame: the fresh samples go at once to the tracker, which alone decides notes, and the full
 * frame goes to the analyzer, which reports the noise floor and measures the decided note again.
 * The paths share lastDecided, the note taken as sounding, and readCount, which places the
 * tracker's samples in the input. Calibration is begun by several events but ended by polling or
 * by a switch to MIDI.
 */
#include "listening/listeningpipeline.h"

#include <QDebug>
#include <QTimer>

namespace {

// Milliseconds since the first diagnostics line of the process.
qint64 diagnosticsClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

ListeningPipeline::ListeningPipeline(std::unique_ptr<AudioSource> audio, QObject* parent)
    : NoteSource(parent), source(std::move(audio)), analyzer(kFrameSize), frame(kFrameSize, 0.0f),
      tracker(std::make_unique<NoteTracker>(kDefaultLowestNote)), now([] {
          return std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      })
{
    analyzer.setLowestNote(kDefaultLowestNote);
    // Needs the tracker to exist already, as the limit goes to it and to the analyzer alike.
    setHighestNote(kDefaultHighestNote);
    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &ListeningPipeline::poll);
}

ListeningPipeline::~ListeningPipeline() = default;

bool ListeningPipeline::isPolling() const
{
    return pollTimer->isActive();
}

void ListeningPipeline::start()
{
    // Sound buffered before the start would otherwise enter the calibration and the first frame.
    source->discardBuffered();
    fillCount = 0;
    if (!midiActive)
        startCalibration();
    pollTimer->start();
}

void ListeningPipeline::connectDevice(std::string_view name)
{
    midiActive = false;
    wantedDevice = std::string(name);
    reopen(name);
    // An empty name asks for no particular device, so nothing can stand in for it. Otherwise
    // wantedDevice keeps the name for followDevices() to look for.
    standingIn = !wantedDevice.empty() && source->deviceMatch() == DeviceMatch::NotFound;
}

// Drops the part-filled frame and the sounding note even when opening fails, so sound from two
// streams never meets in one frame. The timer is started in either case, because the search for a
// returning device runs from poll().
bool ListeningPipeline::reopen(std::string_view name)
{
    const bool opened = source->reopenAudioStream(name);
    fillCount = 0;
    tracker->reset();
    lastDecided.reset();
    emit deviceChanged(QString::fromStdString(source->getDeviceName()));
    if (!pollTimer->isActive())
        pollTimer->start();
    return opened;
}

bool ListeningPipeline::isMeasuringNoise() const
{
    return calibrating && calibrationClock.isValid();
}

// Analyzer and tracker measure the same stretch of input. The clock and the sample count start
// together, since finishCalibrationWhenDue() ends at whichever reaches its limit first.
void ListeningPipeline::startCalibration()
{
    calibrating = true;
    analyzer.beginCalibration();
    tracker->beginCalibration();
    calibrationClock.restart();
    calibrationSamples = 0;
    emit calibrationStarted();
}

void ListeningPipeline::setMidiActive(bool active)
{
    midiActive = active;
    if (active && calibrating) {
        // A key's pitch needs no noise floor.
        calibrating = false;
        calibrationClock.invalidate();
        emit calibrationFinished();
    }
    // Done in both directions: a note or half a frame from before the switch must not carry over
    // to what is heard after it.
    tracker->reset();
    lastDecided.reset();
    fillCount = 0;
}

void ListeningPipeline::setLowestNote(int midi)
{
    analyzer.setLowestNote(midi);
    // A calibrated tracker with the same long window is kept, and its noise measurement with it.
    // In the other cases a new one is built, which has to measure the noise again.
    if (NoteTracker::longWindowFor(midi) == tracker->longWindow() && tracker->isCalibrated()) {
        tracker->setLowestNote(midi);
        return;
    }
    tracker = std::make_unique<NoteTracker>(midi);
    // The new tracker was given the lowest note alone, so the upper limit is handed over again.
    tracker->setHighestNote(highestNote);
    lastDecided.reset();
    // Before the first calibration nothing is started here; that is left to start().
    if (!midiActive && (isMeasuringNoise() || analyzer.isCalibrated()))
        startCalibration();
}

void ListeningPipeline::setHighestNote(int midi)
{
    highestNote = midi;
    analyzer.setHighestNote(midi);
    tracker->setHighestNote(midi);
}

void ListeningPipeline::setSuppressed(bool on)
{
    suppressed = on;
}

void ListeningPipeline::setSoundingCheck(std::function<bool()> check)
{
    sounding = std::move(check);
}

// A calibration carries on while the program is in the background, but the program's own sounds
// dim the input even then.
bool ListeningPipeline::isDimmed() const
{
    // The program's own sounds, and the background while another app has the focus.
    return (sounding && sounding()) || (suppressed && !calibrating);
}

void ListeningPipeline::finishCalibrationWhenDue()
{
    // A second of input, or a second of waiting for a device that gives little or nothing.
    if (!calibrating || !calibrationClock.isValid() ||
        (calibrationClock.elapsed() < kCalibrationMs &&
         calibrationSamples < std::int64_t(kCalibrationMs) * AudioSource::kSampleRate / 1000))
        return;
    analyzer.endCalibration();
    tracker->endCalibration();
    calibrating = false;
    emit calibrationFinished();
}

void ListeningPipeline::followDevices()
{
    const auto changes = source->takeDeviceChanges();
    if (changes.openDeviceLost) {
        // Read before reopen(), after which the source names the replacement.
        const QString lost = QString::fromStdString(source->getDeviceName());
        qWarning().noquote() << "Recording device" << lost << "is gone";
        const bool replaced = reopen({});
        // wantedDevice is left as it was, so the lost device is taken up again when it reappears.
        standingIn = true;
        emit deviceLost(lost,
                        replaced ? QString::fromStdString(source->getDeviceName()) : QString());
        startCalibration();
        return;
    }
    if (changes.changed && standingIn && source->hasDevice(wantedDevice)) {
        reopen(wantedDevice);
        const DeviceMatch match = source->deviceMatch();
        // The device may be listed and still fail to open as itself. standingIn then stays set and
        // the next device change tries again; the noise is measured anew either way, as the stream
        // was reopened.
        if (match == DeviceMatch::Exact || match == DeviceMatch::Loose ||
            match == DeviceMatch::Default) {
            standingIn = false;
            qInfo().noquote() << "Recording device"
                              << QString::fromStdString(source->getDeviceName()) << "is back";
            emit deviceReturned(QString::fromStdString(source->getDeviceName()));
        }
        startCalibration();
    }
}

void ListeningPipeline::poll()
{
    // Counted ahead of the MIDI return, so devices are followed while keys are in use too.
    if (--pollsUntilDeviceCheck <= 0) {
        pollsUntilDeviceCheck = kDeviceCheckPolls;
        followDevices();
    }
    if (midiActive) {
        source->discardBuffered();
        return;
    }
    // Asks for no more than the room left, so fillCount cannot pass the frame's end.
    const std::size_t n =
        source->read(std::span<float>(frame.data() + fillCount, frame.size() - fillCount));
    const std::span<const float> fresh(frame.data() + fillCount, n);
    // Must precede track(), which takes readCount to include the fresh samples, as the tracker's
    // own count does after feed().
    readCount += static_cast<std::int64_t>(n);
    if (calibrating)
        calibrationSamples += static_cast<std::int64_t>(n);
    // Comes before isDimmed(), whose answer depends on calibrating: the chunk that completes the
    // calibration is already treated as ordinary input.
    finishCalibrationWhenDue();
    const bool dimmed = isDimmed();
    emit inputSamples(fresh, dimmed);

    if (dimmed)
        tracker->pass(fresh);
    else
        track(fresh);

    fillCount += n;
    // The chunk that fills the frame decides whether the whole of it is analysed or discarded.
    if (fillCount < frame.size())
        return;
    if (dimmed)
        discardFrame();
    else
        analyseFrame();
}

void ListeningPipeline::track(std::span<const float> fresh)
{
    decided.clear();
    tracker->feed(fresh, decided);
    // Taken before the loop, which sets lastDecided; silence is then emitted once, at the end of a
    // note, not at every poll.
    const bool wasSounding = lastDecided.has_value();
    for (const NoteTracker::Event& event : decided) {
        // The note is spelled in the question's key; its pitch is what was heard.
        const music::Note note =
            music::heardAs(event.note.midi, event.note.frequency, keySignature);
        // Positions in the input: the tracker counts only what it heard.
        const std::int64_t decidedAt = readCount - (tracker->consumed() - event.sample);
        // Only the distance back from the newest sample is used, so the two counts may start at
        // different points. With readCount 9600, consumed() 5000 and an onset at 3800, the onset
        // lies 1200 samples back, at 8400: 25 ms ago at 48000 Hz.
        const std::int64_t onsetAt = readCount - (tracker->consumed() - event.onsetSample);
        lastDecided =
            PlayedNote{note, NoteOrigin::Microphone,
                       static_cast<int>((readCount - onsetAt) * 1000 / AudioSource::kSampleRate),
                       event.begunUnheard};
        if (verbose)
            qInfo().noquote() << diagnosticsClock() << "NOTE" << note.midi << "decided at sample"
                              << decidedAt << "onset" << onsetAt
                              << (event.begunUnheard ? "unheard" : "");
        decidedSinceFrame = true;
        emit onset();
        emit noteDecided(*lastDecided, decidedAt, onsetAt);
        emit notePlayed(*lastDecided);
    }
    if (!tracker->sounding() && wasSounding && decided.empty()) {
        lastDecided.reset();
        emit silence();
    }
}

void ListeningPipeline::analyseFrame()
{
    const auto frequency = analyzer.detectFundamental(frame);
    if (analyzer.isCalibrated())
        emit noiseFloorChanged(analyzer.floorDb(), analyzer.floorDb() + FftAnalyzer::kGateDb);

    bool repeated = false;
    if (frequency) {
        const music::Note note = music::frequencyToNote(*frequency, keySignature);
        emit frameHeard(note);
        // The note the tracker hears, measured again over the whole frame.
        if (lastDecided && lastDecided->note.midi == note.midi) {
            // Only pitch and cents are replaced; spelling, origin and onset age stay as decided. A
            // frame naming another note emits frameHeard() but no notePlayed().
            PlayedNote again = *lastDecided;
            again.note.frequency = note.frequency;
            again.note.cents = note.cents;
            repeated = true;
            emit notePlayed(again);
        }
    } else if (!lastDecided) {
        // A frame without a fundamental does not end a note the tracker still holds.
        emit silence();
    }

    if (verbose)
        logDiagnostics(repeated);
    fillCount = 0;
}

void ListeningPipeline::discardFrame()
{
    if (verbose)
        qInfo().noquote() << diagnosticsClock() << (suppressed ? "DISCARD inactive" : "DISCARD")
                          << "backlog" << source->available();
    // Drain what came in meanwhile, so no backlog builds up while the program is dimmed.
    // The tracker counts every sample read, so positions in the input stay exact.
    while (const std::size_t n = source->read(frame)) {
        tracker->pass(std::span<const float>(frame.data(), n));
        // Counts just the drained samples; poll() has already counted and passed those that filled
        // the frame. The loop overwrites the frame, so it starts empty afterwards.
        readCount += static_cast<std::int64_t>(n);
    }
    fillCount = 0;
}

void ListeningPipeline::logDiagnostics(bool repeated)
{
    const DetectionDiagnostics& d = analyzer.diagnostics();
    qInfo().noquote() << diagnosticsClock() << detectionStatusName(d.status) << "rms" << d.rmsDb
                      << "floor" << d.floorDb << "env" << d.envelope << "peak" << d.peak << "conf"
                      << d.confidence << "freq" << d.frequency << "stable"
                      << (repeated ? "true" : "false") << "onset"
                      << (decidedSinceFrame ? "true" : "false") << "rise" << -99.0 << "backlog"
                      << source->available();
    // Cleared only when a line is logged, so a note decided between two lines shows in the next.
    decidedSinceFrame = false;
}
