#pragma once

// Decides whether one frame of audio holds a played note and finds its fundamental.
//
// Frames are consecutive, non-overlapping and exactly fftSize samples of mono audio at
// 48000 Hz. The analyzer keeps its own noise floor (measured in a calibration, then tracked
// slowly through quiet frames), gates each frame against it and against the decaying peak of
// recent frames, and names a note by its period: the first strong peak of the frame's
// normalised square difference (McLeod's method), so a weak or missing fundamental does not
// move the note an octave up, and a pure tone counts as clearly as a rich one. The calibrated
// background and rumble far below the lowest note are taken out first; a frame left without a
// clear period is searched again above the default ceiling alone, where a high note's partials
// are and the knock of its hammer (far below, and often louder than a top string) is not. The
// octave is then settled on the evidence of the partials in the spectrum, each measured against
// the noise around it: a period whose odd partials are missing is two periods of a higher note,
// and a period at half of one as clear whose odd partials sound is half the period of a note
// with a weak fundamental. The period is placed by the lowest partials, so a stiff string's
// stretched upper partials do not pull it sharp. The period is checked against the calibrated
// noise spectrum at its harmonics, and mains hum is rejected. While a note goes on, a period that
// halves is taken back to the note's own when that period still holds (a low string whose
// fundamental fades keeps its name).
// Every call records what it decided in diagnostics(). Single-threaded (GUI thread); all
// buffers are allocated up front.

#include "listening/partialevidence.h"
#include "listening/samplerate.h"

#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

enum class DetectionStatus : int
{
    None = 0, // a fundamental was returned
    Calibrating = 1,
    BelowFloor = 2,
    QuietVsRecent = 3, // the tail of an earlier, louder sound
    NoCandidate = 4,
    Profile = 5, // no clearer than the calibrated noise at that bin
    LowConfidence = 6,
    Hum = 7,
};

// The name printed in the diagnostics log; "?" for an unknown value.
const char* detectionStatusName(DetectionStatus status);

struct DetectionDiagnostics
{
    DetectionStatus status = DetectionStatus::None;
    float rmsDb = 0;
    float floorDb = 0;
    float envelope = 0;
    float peak = 0;
    double confidence = 0;
    double frequency = 0;
    // The period's frequency before its octave was settled on the partials (0 for none).
    double keyMaximumFrequency = 0;
};

class FftAnalyzer
{
public:
    static constexpr int kSampleRate = kListeningSampleRate;
    static constexpr float kGateDb = 12.0f;
    static constexpr float kLowestFloorDb = -90.0f;
    // The highest fundamental searched, unless the instrument reaches higher (setHighestNote);
    // from there up a note is also searched for with what lies well below it taken out.
    static constexpr double kDefaultMaxFrequencyHz = 1300.0;
    // Over the instrument's top note, so a note played a little sharp is still searched.
    static constexpr double kTopNoteMarginCents = 50.0;
    static constexpr int kHarmonics =
        5; // partials looked at for the noise profile and the octave rule
    static constexpr float kEnvelopeFraction = 0.4f; // of the decayed recent peak
    // High notes die faster: a string's losses to the air and in itself, and a room's, grow
    // with frequency, and a piano's top strings fall 50-130 dB a second. For a peak above the
    // default ceiling the envelope of recent peaks falls faster, in proportion to the peak's
    // frequency over this one, so a high note's own decay is not taken for the tail of an
    // earlier, louder sound. Up to the ceiling it keeps its rate: that rate is what keeps a
    // note still held after its answer (a guitar's, a voice's) from being heard as a new one
    // when listening resumes.
    static constexpr double kFastDecayFromHz = 1000.0;
    static constexpr double kProfileMargin = 1.3815510; // 12 dB in natural-log units
    static constexpr double kMinConfidence = 3.0;       // dB of periodic over aperiodic power
    static constexpr double kKeyMaximumFraction =
        0.8;                                   // of the highest peak: the first such is the period
    static constexpr float kHumTestDb = 22.0f; // hum is rejected only this close to the floor
    static constexpr double kDefaultMinFrequencyHz = 70.0;

    // Throws std::invalid_argument for fftSize < 2.
    explicit FftAnalyzer(int fftSize);
    ~FftAnalyzer();
    FftAnalyzer(const FftAnalyzer&) = delete;
    FftAnalyzer& operator=(const FftAnalyzer&) = delete;

    // The fundamental in Hz, or nothing. Throws std::invalid_argument when the frame is not
    // fftSize samples long.
    std::optional<double> detectFundamental(std::span<const float> frame);

    void beginCalibration();
    void endCalibration();
    void setFloorFrozen(bool frozen) { floorFrozen = frozen; }
    // Frames overlap, one starting every `samples`: the envelope of recent frames decays per
    // call by that much time, not by a whole frame's.
    void setFrameStep(int samples) { decayPerFrame = envelopeDecayPerFrame(samples); }
    void setMinFrequencyHz(double hz) { minFrequencyHz = hz; }
    // A new sound began: the envelope of the louder sound before no longer gates what follows.
    void restartEnvelope() { envelope = 0.0f; }
    // A note was struck while another may still ring: for the partials' evidence, what sounded
    // in the frame before this one is background, as the calibrated noise is, and a partial
    // counts as the new note's only where it rose over it. The octave rules then weigh the
    // partials the attack brought: the old note's partials between the new one's are no reason
    // to move it down to the period the two share, and the old note's own are no reason to
    // name it again. Held until releaseRinging(); nothing is held after a frame under the
    // floor.
    void holdRinging();
    void releaseRinging();
    // Searches down to this MIDI note's frequency, or to the default 70 Hz if that is lower.
    void setLowestNote(int midi);
    // Searches up to a quarter tone over this MIDI note, or to the default 1300 Hz if that is
    // higher. A note whose upper partials lie past the Nyquist limit is judged on those below.
    void setHighestNote(int midi);
    double maxFrequency() const { return maxFrequencyHz; }

    bool isCalibrated() const { return calibrated; }
    bool isCalibrating() const { return calibratingNow; }
    float floorDb() const { return floor; }
    const DetectionDiagnostics& diagnostics() const { return diag; }

    static std::vector<float> makeHannWindow(int n);
    static float envelopeDecayPerFrame(int n); // 40 dB per second, per frame of n samples
    static float rms(std::span<const float> samples);
    static bool isMainsHumFrequency(double hz);

    // Whether the partials of `frequency` that are not partials of `frequency` × `divisor`
    // sound in the last frame analysed, over the noise around them.
    bool ownPartialsSound(double frequency, int divisor) const;

    // Windows the frame and fills the magnitude spectrum.
    void computeSpectrum(std::span<const float> frame);
    double parabolicPeakOffset(int k) const;

private:
    void transform();
    struct Period
    {
        double lag = 0;     // samples, refined between samples
        double clarity = 0; // the normalised square difference there, 0..1
    };
    // Searched from the highest frequency to `lowestHz`, with what lies well below it taken out.
    std::optional<Period> findPeriod(std::span<const float> frame, double lowestHz);
    void computeSquareDifference(std::span<const float> frame, int maxLag, double lowestHz);
    Period refine(int lag) const;
    // The highest maximum of the difference within a few lags of `lag`, refined.
    std::optional<Period> maximumNear(double lag, int maxLag) const;
    // Moves a period to the octave the partials in the spectrum say it is in.
    Period settleOctave(Period period, int maxLag) const;
    // The period again, placed by the lowest partials alone.
    double lagOfLowPartials(double lag) const;
    bool clearOfNoiseProfile(double frequency) const;
    // Whether the strongest partial of the last frame, from half an octave under the default
    // ceiling up, lies at `frequency`: a note found by the search above the ceiling must be
    // the loudest sound there, not a lobe of a lower note's partials.
    bool strongestAboveCeiling(double frequency) const;
    std::optional<double> finish(DetectionStatus status, std::optional<double> result = {});

    int fftSize;
    int bins;
    double minFrequencyHz = kDefaultMinFrequencyHz;
    double maxFrequencyHz = kDefaultMaxFrequencyHz;
    std::vector<float> window;
    std::vector<float> input;
    std::vector<std::complex<float>> spectrum;
    std::vector<float> magnitude;
    std::vector<float> padded; // the frame, zero-padded to twice its length
    std::vector<std::complex<float>> paddedSpectrum;
    std::vector<float> difference; // normalised square difference by lag
    // The magnitudes of this frame and the one before, and what rang when holdRinging() was
    // called, as the partials' evidence takes it (over the calibrated background).
    std::vector<float> frameMagnitude, previousFrameMagnitude;
    bool frameHeard = false, previousFrameHeard = false;
    std::vector<float> ringingLog;
    // The first search's, kept while a high note is searched for again.
    std::vector<std::complex<float>> firstSpectrum;
    std::vector<float> firstDifference;
    PartialEvidence evidence; // over `magnitude`
    double lastLag = 0;       // the period of the last frame that named a note; 0 after a gap
    float envelope = 0;
    double envelopeHz = 0; // where the peak that set the envelope lies
    std::vector<float> calibrationLevels;
    std::vector<float> noiseProfile; // mean log magnitude by bin, from the calibration
    std::vector<float> noisePower;   // what it takes out of the padded frame's power spectrum
    int calibrationFrames = 0;
    bool calibrated = false;
    float floor = -60.0f;
    bool calibratingNow = false;
    bool floorFrozen = false;
    float decayPerFrame;
    DetectionDiagnostics diag;

    struct Plan;
    std::unique_ptr<Plan> plan;
};
