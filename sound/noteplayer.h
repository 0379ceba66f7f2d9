#pragma once

// Turns MIDI note numbers into sound: a SoundFont synthesizer rendering interleaved stereo
// float into a playback stream on the default device. Timed notes are released on their own;
// a metronome clicks on the SoundFont's drum kit, placed to the frame.
//
// Threads: render() runs on SDL's audio thread, everything else on the GUI thread. One mutex
// guards the synthesizer, the current preset, the metronome and the pending releases; the audio
// thread only tries it, and renders silence when the GUI thread holds it, and allocates nothing.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QFile;
struct SDL_AudioStream; // SDL stays behind the player: no header of its users includes it

struct SoundFontPreset
{
    QString name;
    int bank = 0;
    int program = 0;

    bool operator==(const SoundFontPreset&) const = default;
};

class NotePlayer
{
public:
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int kPolyphony = 64;
    static constexpr float kGain = 0.5f;           // -6 dB
    static constexpr float kAudibleLevel = 0.001f; // -60 dBFS, a sample's peak
    static constexpr int kAudibleHoldMs = 40;
    // The audio thread renders at most this many frames at a time, into a buffer made once.
    static constexpr int kMostFramesPerRender = 4096;

    NotePlayer();
    ~NotePlayer();
    NotePlayer(const NotePlayer&) = delete;
    NotePlayer& operator=(const NotePlayer&) = delete;

    // Loads the SoundFont (a file or a resource) and opens the playback stream. True only when
    // the stream opened; every failure is logged, and the player then stays silent.
    bool init(const QString& soundFontPath, int sampleRate);
    // init() has finished, whether or not a stream opened: from now on a note is heard when
    // it can be heard at all. Safe from any thread.
    bool isReady() const { return ready; }
    // Ends a load running on another thread at its next read of the bank: the player stays
    // silent, and the thread returns soon. For a player that is about to go. Safe from any
    // thread.
    void cancelLoad() { cancelled = true; }

    // Loads the SoundFont alone, for rendering without a playback stream (tests and tools).
    bool loadSoundFont(const QString& soundFontPath, int sampleRate);

    bool setInstrument(int program, int bank);
    std::vector<SoundFontPreset> presets() const;

    // Velocity 0..1 (clamped). A duration of 0 or less sounds until stopNote or stopAll.
    void playNote(int note, float velocity, int durationMs);
    void stopNote(int note);
    void stopAll();
    void startMetronome(int bpm, int beatsPerBar, int ticksPerBeat);
    void stopMetronome();
    // The same clicks, one a beat `beatMs` apart (to the frame): a tune's count-in.
    void startClicks(double beatMs, int beatsPerBar);

    // True while any voice sounds, release tails and clicks included.
    bool isPlaying() const;
    // True while what the player renders can be heard: a voice sounds and the output rose above
    // kAudibleLevel within the last kAudibleHoldMs of rendered samples (the time the device
    // takes to play what it was given), or a note has just started. A release tail fades under
    // the level long before its voice ends. The metronome's clicks do not count: a player
    // plays with them, so the microphone is listened to while they sound (a click is a burst
    // of noise, with no pitch to be named).
    bool isAudible() const;
    bool hasSoundFont() const;
    bool hasDrumKit() const;
    int sampleRate() const { return rate; }

    // Renders bytesWanted / 8 stereo frames into the stream. Called on SDL's audio thread,
    // or directly by tests and tools.
    void render(SDL_AudioStream* stream, int bytesWanted);
    // Renders into a buffer of interleaved stereo frames without any stream.
    void renderFrames(float* interleaved, int frames);

    struct MetronomeState
    {
        bool running = false;
        int samplesPerTick = 0;
        int ticksPerBar = 0;
        int tickInBar = 0;
        int samplesToNextTick = 0;
    };
    MetronomeState metronome() const;

private:
    // Ticks `perTick` frames apart from the next frame (or on in step, when the bar is the same).
    void startTicking(int perTick, int beatsPerBar, int ticksPerBeat);
    struct Synth;
    struct PendingRelease
    {
        int note;
        int framesLeft;
    };

    bool openOutput(const QString& soundFontPath, int sampleRate);
    void renderLocked(float* interleaved, int frames);
    // The melody's level, in planar buffers: the clicks are rendered apart from it.
    void measureLevel(const float* left, const float* right, int frames);
    bool selectPreset(int index);

    std::unique_ptr<Synth> synth;
    SDL_AudioStream* stream = nullptr;
    bool sdlStarted = false;
    bool silent = false; // no playback stream could be opened
    std::atomic<bool> ready{false};
    std::atomic<bool> cancelled{false};
    QByteArray soundFontData;
    std::unique_ptr<QFile> soundFontFile; // holds the mapping soundFontData may point into
    int rate = kDefaultSampleRate;
    int drumPresetIndex = -1;
    bool metronomeRunning = false;
    int samplesPerTick = 0;
    int ticksPerBar = 0;
    int ticksPerBeat = 1;
    int samplesToNextTick = 0;
    int tickInBar = 0;
    mutable std::mutex mutex;
    std::vector<PendingRelease> pendingReleases;
    long long framesRendered = 0;
    long long audibleUntilFrame = 0; // rendered output was above kAudibleLevel until about here
    std::vector<float> renderBuffer;
    // The melody's and the clicks' channels, rendered apart (FluidSynth's audio groups: MIDI
    // channel 0 to the first, the drum channel 9 to the second), then mixed.
    std::vector<float> melodyLeft, melodyRight, clickLeft, clickRight;
};
