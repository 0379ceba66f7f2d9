#pragma once

// The microphone's road to a note: the 10 ms poll moves samples from the audio source into one
// 8192-sample frame, feeds the onset detector, and hands each full frame to the pitch detector;
// a note reaches the question flow once two frames agree, or at once when it is the expected
// note heard clearly. It also measures the noise floor and switches devices.
//
// While a MIDI keyboard is the input the pipeline keeps reading the device and throws the
// samples away. While suppressed (the program sounds, or is in the background) full frames are
// discarded unanalysed and the device is drained, so no backlog builds up.
//
// GUI thread only. The frame buffer and the analyser's work buffers are allocated once.

#include "listening/audiosource.h"
#include "listening/fftanalyzer.h"
#include "listening/notesource.h"
#include "listening/notestabilizer.h"
#include "listening/onsetdetector.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

// The length of one noise-floor measurement.
inline constexpr int kCalibrationMs = 1000;

class ListeningPipeline : public NoteSource
{
    Q_OBJECT

public:
    static constexpr int kFrameSize = 8192;
    static constexpr double kFastPathConfidence = 10.0; // the expected note, confirmed at once
    static constexpr int kDeviceCheckPolls = 50;        // devices are looked at twice a second

    ListeningPipeline(std::unique_ptr<AudioSource> source, QObject* parent = nullptr);
    ~ListeningPipeline() override;

    // Drops what the device buffered, starts a noise measurement and the poll.
    void start();
    // Opens the named device (empty: the default) and starts the poll; the caller starts the
    // noise measurement once it has settled what the device is called.
    void connectDevice(std::string_view name);
    void startCalibration();
    // MIDI is the input: audio is read and discarded, and no floor is measured.
    void setMidiActive(bool active);
    bool isMidiActive() const { return midiActive; }

    // Frames are discarded unanalysed while suppressed or while `sounding` says the program
    // itself is making sound.
    void setSuppressed(bool suppressed);
    void setSoundingCheck(std::function<bool()> sounding);
    void setFloorFrozen(bool frozen) { analyzer.setFloorFrozen(frozen); }
    // Whether a MIDI number is the note the question waits for (the fast path).
    void setExpectedNoteCheck(std::function<bool(long midi)> expected);
    void setKeySignature(int fifths) { keySignature = fifths; }
    void setLowestNote(int midi) { analyzer.setLowestNote(midi); }
    void setVerboseDiagnostics(bool on) { verbose = on; }
    // Forgets the note being confirmed (the display was cleared).
    void forgetNote() { stabilizer.clear(); }

    bool isCalibrating() const { return calibrating; }
    // A measurement is under way (not just the state before the first one).
    bool isMeasuringNoise() const;
    bool isPolling() const;
    const FftAnalyzer& pitchDetector() const { return analyzer; }
    const AudioSource& audioSource() const { return *source; }

    // One poll; the timer calls it every 10 ms, tests call it directly.
    void poll();

signals:
    // Each analysed frame's note, confirmed or not: for intonation and the tuner.
    void frameHeard(const music::Note& note);
    // The samples just read, every poll: for the level meters.
    void inputSamples(std::span<const float> samples, bool dimmed);
    // After each analysed frame once the floor is known: gate = floor + 12 dB.
    void noiseFloorChanged(float floor, float gate);
    void calibrationStarted();
    void calibrationFinished();
    // Another recording device was opened: the name it has now.
    void deviceChanged(const QString& name);
    // The device listened to went away; `replacement` is the device listened to instead (empty
    // when there is none).
    void deviceLost(const QString& lost, const QString& replacement);
    // The device asked for is back and listened to again.
    void deviceReturned(const QString& name);

private:
    bool isDimmed() const;
    void finishCalibrationWhenDue();
    void findOnsets(std::span<const float> fresh, std::size_t before);
    void analyseFrame();
    void discardFrame();
    void logDiagnostics(bool stable, bool onsetNow);
    void followDevices();
    bool reopen(std::string_view name);

    std::unique_ptr<AudioSource> source;
    FftAnalyzer analyzer;
    std::vector<float> frame;
    std::size_t fillCount = 0;
    NoteStabilizer stabilizer;
    OnsetDetector onsets;
    QElapsedTimer calibrationClock;
    bool calibrating = true;
    bool midiActive = false;
    bool suppressed = false;
    bool verbose = false;
    int keySignature = 0;
    std::string wantedDevice; // the device asked for; kept while another stands in for it
    bool standingIn = false;  // another device, or none, stands in for the one asked for
    int pollsUntilDeviceCheck = kDeviceCheckPolls;
    std::function<bool()> sounding;
    std::function<bool(long)> expected;
    QTimer* pollTimer = nullptr;
};
