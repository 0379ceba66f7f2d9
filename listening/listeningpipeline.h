#pragma once

// The microphone's road to a note. The 10 ms poll hands the samples it reads to the note
// tracker, which names a note within a few 10 ms hops of its start: each note it decides (a new
// name, or the same note struck again) goes to the question flow as one new note, an onset
// followed by the note. The same samples fill 8192-sample frames for the long view: each full
// frame's note goes out for intonation and the tuner (and again to the question flow while it is
// the note the tracker hears), and the frames keep the noise floor the meters show. The
// pipeline also measures the noise floor and switches devices.
//
// While a MIDI keyboard is the input the pipeline keeps reading the device and throws the
// samples away. While dimmed (the program sounds, or is in the background) nothing is analysed
// and the device is drained so no backlog builds up; the samples only pass the tracker, which
// keeps the note sounding: a note the player holds through the program's sound is the same note
// afterwards, not a new one to judge.
//
// GUI thread only. The frame buffer, the tracker and the analysers' work buffers are allocated
// when the lowest note is set, never while listening.

#include "listening/audiosource.h"
#include "listening/fftanalyzer.h"
#include "listening/inputclock.h"
#include "listening/notesource.h"
#include "listening/notetracker.h"

#include <QElapsedTimer>

#include <cstdint>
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
    static constexpr int kDeviceCheckPolls = 50;   // devices are looked at twice a second
    static constexpr int kDefaultLowestNote = 39;  // a semitone under a guitar's low E
    static constexpr int kDefaultHighestNote = 84; // C6, a 49-key keyboard's top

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

    // Nothing is analysed while suppressed or while `sounding` says the program itself is
    // making sound.
    void setSuppressed(bool suppressed);
    void setSoundingCheck(std::function<bool()> sounding);
    void setFloorFrozen(bool frozen) { analyzer.setFloorFrozen(frozen); }
    void setKeySignature(int fifths) { keySignature = fifths; }
    // The lowest note searched for. A tracker of another window size needs the noise measured
    // again: a measurement starts unless MIDI is the input.
    void setLowestNote(int midi);
    // The highest note searched for: the instrument's top note (the analysers add a margin).
    void setHighestNote(int midi);
    void setVerboseDiagnostics(bool on) { verbose = on; }
    // Milliseconds of the clock the samples' moments are told on (a steady clock otherwise).
    void setClock(std::function<double()> clock) { now = std::move(clock); }

    bool isCalibrating() const { return calibrating; }
    // A measurement is under way (not just the state before the first one).
    bool isMeasuringNoise() const;
    bool isPolling() const;
    const FftAnalyzer& pitchDetector() const { return analyzer; }
    const AudioSource& audioSource() const { return *source; }
    // Samples read from the device since the pipeline was made: the position in the input.
    std::int64_t samplesRead() const { return readCount; }

    // One poll; the timer calls it every 10 ms, tests call it directly.
    void poll();

signals:
    // Each analysed frame's note, decided or not: for intonation.
    void frameHeard(const music::Note& note);
    // Each note the tracker decides, with positions in the input (samples read since the
    // pipeline was made): the end of the audio it was decided on, and where the note began (its
    // attack, the hop that first named it, or where it most likely began unheard); just before
    // its notePlayed, in the same poll.
    void noteDecided(const PlayedNote& note, std::int64_t sample, std::int64_t onsetSample);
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
    void track(std::span<const float> fresh);
    void analyseFrame();
    void discardFrame();
    void logDiagnostics(bool repeated);
    void followDevices();
    bool reopen(std::string_view name);

    std::unique_ptr<AudioSource> source;
    FftAnalyzer analyzer;
    std::vector<float> frame;
    std::size_t fillCount = 0;
    std::unique_ptr<NoteTracker> tracker;
    std::vector<NoteTracker::Event> decided; // this poll's; its capacity is kept
    std::optional<PlayedNote> lastDecided;   // the tracker's latest note while it sounds
    // For the diagnostics line: a note was decided since the last frame. Its "stable" column
    // says whether the frame heard the tracker's note; "rise" is no longer measured (-99).
    bool decidedSinceFrame = false;
    std::int64_t readCount = 0;
    InputClock captured{AudioSource::kSampleRate};
    std::function<double()> now;
    std::int64_t calibrationSamples = 0; // read since the measurement began
    QElapsedTimer calibrationClock;
    bool calibrating = true;
    bool midiActive = false;
    bool suppressed = false;
    bool verbose = false;
    int keySignature = 0;
    int highestNote = kDefaultHighestNote; // kept for a tracker made anew
    std::string wantedDevice; // the device asked for; kept while another stands in for it
    bool standingIn = false;  // another device, or none, stands in for the one asked for
    int pollsUntilDeviceCheck = kDeviceCheckPolls;
    std::function<bool()> sounding;
    QTimer* pollTimer = nullptr;
};
