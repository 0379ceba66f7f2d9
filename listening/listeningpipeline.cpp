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
    : NoteSource(parent), source(std::move(audio)), analyzer(kFrameSize), frame(kFrameSize, 0.0f)
{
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
    standingIn = !wantedDevice.empty() && source->deviceMatch() == DeviceMatch::NotFound;
}

bool ListeningPipeline::reopen(std::string_view name)
{
    const bool opened = source->reopenAudioStream(name);
    fillCount = 0;
    stabilizer.clear();
    onsets.clear();
    emit deviceChanged(QString::fromStdString(source->getDeviceName()));
    if (!pollTimer->isActive())
        pollTimer->start();
    return opened;
}

bool ListeningPipeline::isMeasuringNoise() const
{
    return calibrating && calibrationClock.isValid();
}

void ListeningPipeline::startCalibration()
{
    calibrating = true;
    analyzer.beginCalibration();
    calibrationClock.restart();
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
    stabilizer.clear();
    onsets.clear();
    fillCount = 0;
}

void ListeningPipeline::setSuppressed(bool on)
{
    suppressed = on;
}

void ListeningPipeline::setSoundingCheck(std::function<bool()> check)
{
    sounding = std::move(check);
}

void ListeningPipeline::setExpectedNoteCheck(std::function<bool(long)> check)
{
    expected = std::move(check);
}

bool ListeningPipeline::isDimmed() const
{
    // The program's own sounds, and the background while another app has the focus.
    return (sounding && sounding()) || (suppressed && !calibrating);
}

void ListeningPipeline::finishCalibrationWhenDue()
{
    if (!calibrating || !calibrationClock.isValid() || calibrationClock.elapsed() < kCalibrationMs)
        return;
    analyzer.endCalibration();
    calibrating = false;
    emit calibrationFinished();
}

void ListeningPipeline::followDevices()
{
    const auto changes = source->takeDeviceChanges();
    if (changes.openDeviceLost) {
        const QString lost = QString::fromStdString(source->getDeviceName());
        qWarning().noquote() << "Recording device" << lost << "is gone";
        const bool replaced = reopen({});
        standingIn = true;
        emit deviceLost(lost,
                        replaced ? QString::fromStdString(source->getDeviceName()) : QString());
        startCalibration();
        return;
    }
    if (changes.changed && standingIn && source->hasDevice(wantedDevice)) {
        reopen(wantedDevice);
        const DeviceMatch match = source->deviceMatch();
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
    if (--pollsUntilDeviceCheck <= 0) {
        pollsUntilDeviceCheck = kDeviceCheckPolls;
        followDevices();
    }
    if (midiActive) {
        source->discardBuffered();
        return;
    }
    finishCalibrationWhenDue();

    const std::size_t before = fillCount;
    const std::size_t n =
        source->read(std::span<float>(frame.data() + fillCount, frame.size() - fillCount));
    const std::span<const float> fresh(frame.data() + before, n);
    const bool dimmed = isDimmed();
    emit inputSamples(fresh, dimmed);

    if (analyzer.isCalibrated())
        onsets.threshold = analyzer.floorDb() + FftAnalyzer::kGateDb;
    findOnsets(fresh, before);

    fillCount += n;
    if (fillCount < frame.size())
        return;
    if (dimmed)
        discardFrame();
    else
        analyseFrame();
}

void ListeningPipeline::findOnsets(std::span<const float> fresh, std::size_t before)
{
    std::optional<std::size_t> onsetAt;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (onsets.feed(fresh[i])) {
            const std::size_t completed = i + 1; // 1-based index of the sample closing the block
            onsetAt = before +
                      (completed > OnsetDetector::kBlock ? completed - OnsetDetector::kBlock : 0);
        }
    }
    if (!onsetAt)
        return;
    // An onset in the second half of the frame belongs to the frame after it.
    if (*onsetAt < frame.size() / 2)
        onsets.pending = true;
    else
        onsets.pendingNext = true;
}

void ListeningPipeline::analyseFrame()
{
    const auto frequency = analyzer.detectFundamental(frame);
    if (analyzer.isCalibrated())
        emit noiseFloorChanged(analyzer.floorDb(), analyzer.floorDb() + FftAnalyzer::kGateDb);

    const bool onsetNow = onsets.pending;
    onsets.pending = onsets.pendingNext;
    onsets.pendingNext = false;
    if (onsetNow)
        emit onset();

    bool stableFound = false;
    if (frequency) {
        const music::Note note = music::frequencyToNote(*frequency, keySignature);
        emit frameHeard(note);
        auto stable = stabilizer.update(note);
        if (!stable && expected && expected(static_cast<long>(note.midi)) &&
            analyzer.diagnostics().confidence >= kFastPathConfidence)
            stable = note;
        if (stable) {
            stableFound = true;
            emit notePlayed(PlayedNote{*stable, NoteOrigin::Microphone});
        }
    } else {
        stabilizer.clear();
        emit silence();
    }

    if (verbose)
        logDiagnostics(stableFound, onsetNow);
    fillCount = 0;
}

void ListeningPipeline::discardFrame()
{
    if (verbose)
        qInfo().noquote() << diagnosticsClock() << (suppressed ? "DISCARD inactive" : "DISCARD")
                          << "backlog" << source->available();
    // Drain what came in meanwhile, so no backlog builds up while the program is dimmed.
    while (source->read(frame) > 0) {
    }
    fillCount = 0;
    stabilizer.clear();
    onsets.clear();
}

void ListeningPipeline::logDiagnostics(bool stable, bool onsetNow)
{
    const DetectionDiagnostics& d = analyzer.diagnostics();
    const double rise = onsets.hasRise ? onsets.maxRise : -99.0;
    onsets.hasRise = false;
    qInfo().noquote() << diagnosticsClock() << detectionStatusName(d.status) << "rms" << d.rmsDb
                      << "floor" << d.floorDb << "env" << d.envelope << "peak" << d.peak << "conf"
                      << d.confidence << "freq" << d.frequency << "stable"
                      << (stable ? "true" : "false") << "onset" << (onsetNow ? "true" : "false")
                      << "rise" << rise << "backlog" << source->available();
}
