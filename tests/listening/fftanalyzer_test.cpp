#include "listening/fftanalyzer.h"

#include "music/note.h"
#include "rendernotes.h"
#include "syntheticinstruments.h"
#include "testaudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace {

constexpr int kN = 8192;
constexpr float kBackground = 0.0005f; // about -72 dBFS of white noise

// An analyzer calibrated on quiet white noise, as the window leaves it after start-up.
std::unique_ptr<FftAnalyzer> calibratedAnalyzer()
{
    auto analyzer = std::make_unique<FftAnalyzer>(kN);
    analyzer->beginCalibration();
    // Each frame has its own seed, so the calibration sees six different pieces of noise and not
    // one repeated spectrum. The results are dropped because a calibrating analyzer reports no
    // note.
    for (std::uint32_t i = 0; i < 6; ++i)
        analyzer->detectFundamental(testaudio::noise(kBackground, kN, 100 + i));
    analyzer->endCalibration();
    return analyzer;
}

std::vector<float> withBackground(std::vector<float> frame, std::uint32_t seed = 3)
{
    // The size is read before the move: C++ leaves the order in which arguments are evaluated
    // open, so inside the call below it could come from a vector already emptied.
    const std::size_t n = frame.size();
    return testaudio::add(std::move(frame), testaudio::noise(kBackground, n, seed));
}

// Gives each test a calibrated analyzer of its own; googletest builds a new fixture object for
// every test, so no floor or envelope carries over.
struct CalibratedAnalyzer : ::testing::Test
{
    std::unique_ptr<FftAnalyzer> calibrated = calibratedAnalyzer();
    // Must stay declared after the pointer it is bound from, since members are initialised in the
    // order of their declaration.
    FftAnalyzer& analyzer = *calibrated;

    // A fatal failure here makes googletest skip the test body, so a broken calibration shows as
    // itself and not as a wrong note.
    void SetUp() override { ASSERT_TRUE(analyzer.isCalibrated()); }
};

} // namespace

TEST(FftAnalyzer, RejectsBadSizes)
{
    EXPECT_THROW(FftAnalyzer(1), std::invalid_argument);
    FftAnalyzer analyzer(kN);
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    // FAIL guards the path on which nothing is thrown.
    try {
        analyzer.detectFundamental(std::vector<float>(kN - 1, 0.0f));
        FAIL() << "a short frame was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "detectFundamental: unexpected frame size");
    }
}

TEST(FftAnalyzer, Helpers)
{
    // The peak of exactly 1 at index 2 shows the symmetric window, which divides by size - 1: 0.5
    // * (1 - cos(2 * pi * 2 / 4)) = 1. Dividing by the size would give about 0.90 there.
    const auto w = FftAnalyzer::makeHannWindow(5);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    EXPECT_NEAR(w[1], 0.5f, 1e-6);
    EXPECT_NEAR(FftAnalyzer::envelopeDecayPerFrame(8192), 0.4557f, 1e-4);
    const std::vector<float> square = {0.5f, -0.5f, 0.5f, -0.5f};
    EXPECT_FLOAT_EQ(FftAnalyzer::rms(square), 0.5f);

    // 50.4 is 0.4 Hz from 50, and 239.5 is 0.5 Hz from 240, the fourth multiple of 60. 101.2
    // misses 100 by 1.2 Hz. Zero is a multiple of both mains frequencies, yet must not count as
    // hum.
    EXPECT_TRUE(FftAnalyzer::isMainsHumFrequency(50.4));
    EXPECT_TRUE(FftAnalyzer::isMainsHumFrequency(239.5));
    EXPECT_FALSE(FftAnalyzer::isMainsHumFrequency(101.2)); // more than 1 Hz away
    EXPECT_FALSE(FftAnalyzer::isMainsHumFrequency(0.0));
    EXPECT_FALSE(FftAnalyzer::isMainsHumFrequency(110.0));

    EXPECT_STREQ(detectionStatusName(DetectionStatus::QuietVsRecent), "QuietVsRecent");
    // A value that names no status must still give a printable string, as the name is streamed
    // into failure messages.
    EXPECT_STREQ(detectionStatusName(static_cast<DetectionStatus>(8)), "?");
}

TEST(FftAnalyzer, SilenceIsBelowTheFloorAndPullsAnUnfrozenFloorDown)
{
    FftAnalyzer analyzer(kN);
    EXPECT_FLOAT_EQ(analyzer.floorDb(), -60.0f);
    const std::vector<float> silence(kN, 0.0f);

    // The frozen case comes first because it must leave the floor at its starting value of -60,
    // from which the unfrozen case below is reckoned.
    analyzer.setFloorFrozen(true);
    EXPECT_FALSE(analyzer.detectFundamental(silence));
    EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::BelowFloor);
    // Digital silence has no finite level in decibels, so the reported level stops at -180 instead
    // of running to minus infinity.
    EXPECT_NEAR(analyzer.diagnostics().rmsDb, -180.0f, 1e-3);
    EXPECT_FLOAT_EQ(analyzer.floorDb(), -60.0f) << "a frozen floor must not move";

    analyzer.setFloorFrozen(false);
    // A step of 0.3 from -60 towards -180 would reach -60 - 36 = -96, so the result shows the
    // bound at -90 and not the rate alone.
    analyzer.detectFundamental(silence);
    EXPECT_FLOAT_EQ(analyzer.floorDb(), -90.0f) << "falls at rate 0.3, bounded at -90";
}

TEST(FftAnalyzer, FloorRisesSlowlyWithALouderBackground)
{
    FftAnalyzer analyzer(kN);
    const auto frame = testaudio::noise(0.001f, kN); // about -65 dBFS, under the -48 dB gate
    const float level = 20.0f * std::log10(FftAnalyzer::rms(frame));
    // This frame is quieter than the starting floor, so the floor first falls by 0.3 of the
    // distance: from -60 towards about -65, to roughly -61.4.
    analyzer.detectFundamental(frame);
    EXPECT_NEAR(analyzer.floorDb(), -60.0f + (level + 60.0f) * 0.3f, 1e-3);
    const float before = analyzer.floorDb();
    // Four times the amplitude adds 12 dB, which puts the frame some 8 dB over the floor. At the
    // falling rate of 0.3 the floor would move by more than 2 dB; upwards it must move by less
    // than 0.1.
    analyzer.detectFundamental(testaudio::scaled(frame, 4.0f)); // louder, still below the gate
    EXPECT_GT(analyzer.floorDb(), before);
    EXPECT_LT(analyzer.floorDb() - before, 0.1f);
}

TEST(FftAnalyzer, CalibrationTakesTheTwentiethPercentile)
{
    FftAnalyzer analyzer(kN);
    analyzer.endCalibration(); // not calibrating: nothing happens
    EXPECT_FALSE(analyzer.isCalibrated());

    // Ending a calibration that saw no frame must leave the analyzer uncalibrated and the floor at
    // its default.
    analyzer.beginCalibration();
    analyzer.endCalibration();
    EXPECT_FALSE(analyzer.isCalibrated()) << "no frames: nothing measured";
    EXPECT_FLOAT_EQ(analyzer.floorDb(), -60.0f);

    analyzer.beginCalibration();
    // The levels lie 6 dB apart, so taking the quietest, the middle or the mean instead of the
    // second quietest would miss the 0.001 dB tolerance by far.
    const float gains[] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};
    for (const float g : gains) {
        EXPECT_FALSE(analyzer.detectFundamental(testaudio::noise(0.0001f * g, kN)));
        EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::Calibrating);
    }
    analyzer.endCalibration();
    EXPECT_TRUE(analyzer.isCalibrated());
    // Six levels: position 6 / 5 = 1 in ascending order, the second quietest.
    const float expected = 20.0f * std::log10(FftAnalyzer::rms(testaudio::noise(0.0002f, kN)));
    EXPECT_NEAR(analyzer.floorDb(), expected, 1e-3);
}

TEST_F(CalibratedAnalyzer, FindsTheFundamentalOfHarmonicTones)
{
    // The harmonics are the relative strengths of partials 1, 2, 3 and so on. In the cello-like
    // case the second partial is the strongest, so picking the highest peak would name the note an
    // octave up.
    struct Case
    {
        const char* label;
        int midi;
        std::vector<float> harmonics;
    };
    const Case cases[] = {
        {"bass E2", 40, {1.0f, 0.8f, 0.5f, 0.3f, 0.2f}},
        {"guitar A2", 45, {1.0f, 0.6f, 0.4f, 0.3f, 0.2f, 0.1f}},
        {"cello-like G3", 55, {0.6f, 1.0f, 0.7f, 0.4f, 0.2f}},
        {"voice A4", 69, {1.0f, 0.3f, 0.1f}},
        {"violin E5", 76, {1.0f, 0.7f, 0.5f, 0.4f}},
        {"piano C6", 84, {1.0f, 0.2f, 0.1f}},
    };
    for (const auto& c : cases) {
        // A new analyzer for each case, so that the envelope left by one note cannot get the next
        // rejected as quiet against it.
        auto fresh = calibratedAnalyzer();
        const double hz = music::midiToFrequency(c.midi);
        const auto frame = withBackground(testaudio::tone(hz, 0.2f, kN, c.harmonics));
        const auto found = fresh->detectFundamental(frame);
        ASSERT_TRUE(found) << c.label << ": " << detectionStatusName(fresh->diagnostics().status);
        // Cents measure the ratio, so the tolerance is equally strict at every pitch: 5 cents are
        // about 0.24 Hz at E2 (82.4 Hz) and about 3 Hz at C6 (1046.5 Hz).
        const double cents = 1200.0 * std::log2(*found / hz);
        EXPECT_LT(std::abs(cents), 5.0) << c.label << " found " << *found << " Hz";
        EXPECT_GE(fresh->diagnostics().confidence, 3.0);
    }
}

TEST_F(CalibratedAnalyzer, ReportsTheFundamentalWhenTheSecondHarmonicIsStronger)
{
    // The fundamental carries a fifth of the second harmonic: above the 10 % candidate line.
    const double hz = 110.0;
    const auto frame =
        withBackground(testaudio::tone(hz, 0.2f, kN, {0.2f, 1.0f, 0.6f, 0.4f, 0.3f}));
    const auto found = analyzer.detectFundamental(frame);
    ASSERT_TRUE(found) << detectionStatusName(analyzer.diagnostics().status);
    // Within 1 Hz, about 16 cents here, which rules out the stronger partial at 220 Hz.
    EXPECT_NEAR(*found, hz, 1.0);
}

TEST_F(CalibratedAnalyzer, RejectsTheTailOfALouderNoteUntilSilenceResetsTheEnvelope)
{
    const auto loud = withBackground(testaudio::tone(220.0, 0.5f, kN));
    // A tenth of the loud amplitude, while the decay checked in Helpers is 0.4557 for one frame of
    // this size. One frame after the loud note the envelope is therefore still far above this
    // level.
    const auto quiet = withBackground(testaudio::tone(220.0, 0.05f, kN), 9); // -20 dB
    ASSERT_TRUE(analyzer.detectFundamental(loud));
    EXPECT_FALSE(analyzer.detectFundamental(quiet));
    EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::QuietVsRecent);

    // Background alone stays under the level gate and resets the envelope. The same quiet samples,
    // refused a moment ago, are then accepted, so the refusal came from the envelope and not from
    // their level.
    analyzer.detectFundamental(testaudio::noise(kBackground, kN, 11));
    EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::BelowFloor);
    EXPECT_TRUE(analyzer.detectFundamental(quiet)) << "after silence a quiet note counts";
}

TEST_F(CalibratedAnalyzer, RejectsMainsHumNearTheFloorButNotAPlayedNote)
{
    const std::vector<float> humHarmonics = {1.0f, 0.5f, 0.4f, 0.3f, 0.2f};
    // Level just above the gate, well under 22 dB above the floor.
    const float floorAmplitude = std::pow(10.0f, analyzer.floorDb() / 20.0f);
    // Seven times the floor amplitude is 16.9 dB and sixty times is 35.6 dB, before the tone's own
    // ratio of peak to RMS is counted, so the two levels fall on either side of the 22 dB line.
    // The frequencies are twice 50 and twice 60 Hz.
    for (const double hum : {100.0, 120.0}) {
        FftAnalyzer fresh(kN);
        fresh.beginCalibration();
        fresh.detectFundamental(testaudio::noise(kBackground, kN));
        fresh.endCalibration();
        const auto nearFloor =
            withBackground(testaudio::tone(hum, floorAmplitude * 7.0f, kN, humHarmonics));
        EXPECT_FALSE(fresh.detectFundamental(nearFloor)) << hum;
        // The status is checked too, because a frame refused by the level gate would also return
        // nothing and would say nothing about the hum rule.
        EXPECT_EQ(fresh.diagnostics().status, DetectionStatus::Hum) << hum;

        const auto loud =
            withBackground(testaudio::tone(hum, floorAmplitude * 60.0f, kN, humHarmonics));
        fresh.detectFundamental(testaudio::noise(kBackground, kN, 5)); // reset the envelope
        EXPECT_TRUE(fresh.detectFundamental(loud)) << hum << " played loudly is a note";
    }
}

TEST(FftAnalyzer, RejectsAToneThatIsOnlyTheCalibratedBackground)
{
    // A steady whistle in the room during calibration is not a note later, even when it
    // swells enough to pass the level gate.
    FftAnalyzer analyzer(kN);
    const auto whistle = [](float amplitude, std::uint32_t seed) {
        return testaudio::add(testaudio::tone(523.25, amplitude, kN, {1.0f, 0.3f, 0.2f}),
                              testaudio::noise(0.1f, kN, seed));
    };
    analyzer.beginCalibration();
    for (std::uint32_t i = 0; i < 6; ++i)
        analyzer.detectFundamental(whistle(0.2f, i));
    analyzer.endCalibration();
    analyzer.detectFundamental(std::vector<float>(kN, 0.0f)); // reset the envelope
    analyzer.setFloorFrozen(true);
    EXPECT_FALSE(analyzer.detectFundamental(whistle(0.6f, 40)));
    EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::Profile);
}

TEST(FftAnalyzer, NothingIsSearchedAboveTheCeiling)
{
    FftAnalyzer analyzer(kN);
    // With the lower limit raised to 1500 Hz no range is left to search. The peak of 0 below, in
    // spite of a strong tone at 1760 Hz, shows that no part of the spectrum was looked at.
    analyzer.setMinFrequencyHz(1500.0);
    const auto frame = testaudio::tone(1760.0, 0.3f, kN);
    EXPECT_FALSE(analyzer.detectFundamental(frame));
    EXPECT_EQ(analyzer.diagnostics().status, DetectionStatus::NoCandidate);
    EXPECT_FLOAT_EQ(analyzer.diagnostics().peak, 0.0f);
}

TEST(FftAnalyzer, RejectsNoiseAsLowConfidence)
{
    FftAnalyzer analyzer(kN);
    analyzer.beginCalibration();
    analyzer.detectFundamental(testaudio::noise(0.0005f, kN));
    analyzer.endCalibration();
    // The noise is 400 times the calibrated amplitude, 52 dB more, so its level cannot be what
    // gets it refused. The frames share one analyzer, so a later one may also fail against the
    // envelope of those before it; either status will do.
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(analyzer.detectFundamental(testaudio::noise(0.2f, kN, 50 + i)));
        const auto status = analyzer.diagnostics().status;
        EXPECT_TRUE(status == DetectionStatus::LowConfidence ||
                    status == DetectionStatus::QuietVsRecent)
            << detectionStatusName(status);
    }
}

TEST_F(CalibratedAnalyzer, NamesANoteByItsPeriodWhateverItsSpectrum)
{
    // Each of these was named wrong, or not at all, by the strongest-partial search.
    struct Case
    {
        const char* label;
        int midi;
        std::vector<float> harmonics;
    };
    const Case cases[] = {
        {"pure sine A3", 57, {1.0f}},
        {"pure sine E2", 40, {1.0f}},
        {"pure sine C6", 84, {1.0f}},
        {"missing fundamental G2", 43, {0.0f, 1.0f, 0.7f, 0.5f, 0.3f}},
        {"weak fundamental E2 (5%)", 40, {0.05f, 1.0f, 0.8f, 0.5f, 0.4f, 0.3f}},
        {"strong second and third harmonics E1", 28, {0.3f, 1.0f, 0.9f, 0.4f, 0.2f}},
    };
    for (const auto& c : cases) {
        auto fresh = calibratedAnalyzer();
        // The lowest case is E1, note 28, so the limit is set a semitone below it and the whole
        // table can be searched with one setting.
        fresh->setLowestNote(27);
        const double hz = music::midiToFrequency(c.midi);
        const auto found =
            fresh->detectFundamental(withBackground(testaudio::tone(hz, 0.2f, kN, c.harmonics)));
        ASSERT_TRUE(found) << c.label << ": " << detectionStatusName(fresh->diagnostics().status);
        EXPECT_LT(std::abs(1200.0 * std::log2(*found / hz)), 5.0)
            << c.label << " found " << *found << " Hz";
    }
}

TEST_F(CalibratedAnalyzer, ALowNoteKeepsItsNameWhileItsFundamentalFadesButAnOctaveLeapIsFollowed)
{
    const double e2 = music::midiToFrequency(40);
    // One semitone below E2, which is note 40, so both E2 and E3 lie in the range and the limit
    // cannot settle the octave.
    analyzer.setLowestNote(39);
    // E2 rings, then only its even partials are left strong: the sound is nearly periodic an
    // octave up, but E2's odd partials still sound faintly.
    ASSERT_TRUE(analyzer.detectFundamental(
        withBackground(testaudio::tone(e2, 0.2f, kN, {1.0f, 0.8f, 0.5f, 0.4f}))));
    // Partials 2, 4 and 6 of E2 are also partials 1, 2 and 3 of E3. Only the odd ones, at 2 to 3 %
    // of the strongest, still tell the two notes apart, and they must be enough to keep note 40.
    const auto fading = analyzer.detectFundamental(
        withBackground(testaudio::tone(e2, 0.2f, kN, {0.02f, 1.0f, 0.03f, 0.6f, 0.02f, 0.4f}), 4));
    ASSERT_TRUE(fading) << detectionStatusName(analyzer.diagnostics().status);
    EXPECT_EQ(music::frequencyToNote(*fading, 0).midi, 40) << *fading << " Hz";

    // A new note an octave up, straight after: E2's odd partials are gone.
    const auto leap = analyzer.detectFundamental(
        withBackground(testaudio::tone(2 * e2, 0.2f, kN, {1.0f, 0.5f, 0.3f}), 5));
    // The same analyzer heard E2 in the two frames before, so this checks that a note already
    // named does not hold on once its odd partials are gone: 52 is E3.
    ASSERT_TRUE(leap);
    EXPECT_EQ(music::frequencyToNote(*leap, 0).midi, 52) << *leap << " Hz";
}

TEST_F(CalibratedAnalyzer, NeverReportsAFrequencyOutsideTheSearchRange)
{
    // Sounds with no period in the range, or a period at its very edges.
    analyzer.setMinFrequencyHz(70.0);
    std::vector<float> clicks(kN, 0.0f);
    for (std::size_t i = 0; i < clicks.size(); i += 1700)
        clicks[i] = 0.9f;
    std::vector<float> square =
        testaudio::tone(30.0, 0.5f, kN, {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f});
    for (float& x : square)
        x = x > 0 ? 0.5f : -0.5f;
    const std::vector<std::vector<float>> frames = {
        testaudio::tone(30.0, 0.3f, kN),
        testaudio::tone(60.5, 0.3f, kN, {1.0f}),
        testaudio::tone(1350.0, 0.3f, kN, {1.0f}),
        testaudio::tone(5000.0, 0.3f, kN, {1.0f}),
        std::vector<float>(kN, 0.4f),
        clicks,
        square,
        testaudio::noise(0.9f, kN, 9),
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto fresh = calibratedAnalyzer();
        fresh->setMinFrequencyHz(70.0);
        for (int repeat = 0; repeat < 3; ++repeat) {
            const auto found = fresh->detectFundamental(withBackground(frames[i], 20 + repeat));
            if (found) {
                EXPECT_GE(*found, 70.0) << "frame " << i;
                EXPECT_LE(*found, fresh->maxFrequency()) << "frame " << i;
            }
        }
    }
}

namespace {

// Low rumble, as traffic or a knock on the stand makes it: white noise through two one-pole
// low-passes at `cutoff`.
std::vector<float> rumble(double cutoff, float rms, std::size_t samples)
{
    auto out = testaudio::noise(1.0f, samples, 17);
    // The usual coefficient of a one-pole low-pass, exp(-2 * pi * cutoff / rate): a lower cutoff
    // brings it nearer to 1, and the output follows its input more slowly.
    const auto a = static_cast<float>(std::exp(-2.0 * 3.14159265 * cutoff / testaudio::kRate));
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass starts from rest and filters the output of the pass before it in place, so the
        // slope above the cutoff is twice as steep as with one pass.
        float state = 0.0f;
        for (float& x : out)
            x = state = a * state + (1.0f - a) * x;
    }
    return testaudio::scaled(std::move(out), rms / FftAnalyzer::rms(out));
}

// One frame of a synthesised instrument, from `seconds` into the note; a negative time starts
// the note that far into the frame.
std::vector<float> frameOf(synthetic::Instrument instrument, int midi, double cents, double seconds,
                           std::uint32_t seed = 1)
{
    synthetic::NoteShape shape;
    shape.cents = cents;
    shape.seed = seed;
    const auto note = synthetic::render(instrument, midi, shape);
    // The offset into the note in samples. A start of -4000 samples leaves about the first 4000
    // samples of the frame silent and puts the first sample of the note after them.
    const auto at = static_cast<std::ptrdiff_t>(seconds * testaudio::kRate);
    std::vector<float> frame(kN, 0.0f);
    // Starting at -at keeps the index into the note from going below zero. Nothing guards its
    // other end: the rendered note must hold at least at + kN samples.
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, -at); i < kN; ++i)
        frame[static_cast<std::size_t>(i)] = note[static_cast<std::size_t>(at + i)];
    return frame;
}

} // namespace

TEST(FftAnalyzer, NamesTheOctaveThePartialsInTheSignalSay)
{
    // Each was named an octave (or a semitone) away before the partials were weighed.
    struct Case
    {
        const char* label;
        int lowest;
        std::vector<float> frame;
        int midi;
        double cents;
        double tolerance = 5.0; // cents
    };
    // In the guitar case partials 2, 4 and 6 fit G4 just as well; only the first, at 0.1, and the
    // fifth, at 0.25, speak for G3. The voice and piano cases have wider tolerances than the
    // default of 5 cents.
    const Case cases[] = {
        // Plucked at a third of the string: no third partial, and a weak fundamental.
        {"guitar G3 with a weak fundamental and no third partial", 40,
         testaudio::tone(music::midiToFrequency(55), 0.2f, kN,
                         {0.1f, 1.0f, 0.0f, 0.5f, 0.25f, 0.3f}),
         55, 0.0},
        // Bass noise under a note starting in the frame merges the note's maximum into the lobe
        // around lag 0.
        {"sung D5 starting in rumble", 60,
         testaudio::add(
             frameOf(synthetic::Instrument::Voice, 74, 0.0, -4000.0 / testaudio::kRate, 100),
             rumble(150.0, 0.01f, std::size_t(kN))),
         74, 0.0, 15.0},
        // A stiff string's stretched partials pull its period a third of a semitone sharp.
        {"piano C2 20 cents sharp", 36, frameOf(synthetic::Instrument::Piano, 36, 20.0, 0.6, 120),
         36, 20.0, 8.0},
        // Rumble far below the lowest note, louder than a fading high note.
        {"fading C6 over rumble at 12 Hz", 36,
         testaudio::add(testaudio::tone(music::midiToFrequency(84), 0.025f, kN),
                        testaudio::tone(12.0, 0.05f, kN, {1.0f})),
         84, 0.0},
    };
    for (const auto& c : cases) {
        auto fresh = calibratedAnalyzer();
        fresh->setLowestNote(c.lowest);
        const auto found = fresh->detectFundamental(withBackground(c.frame));
        ASSERT_TRUE(found) << c.label << ": " << detectionStatusName(fresh->diagnostics().status);
        const music::Note note = music::frequencyToNote(*found, 0);
        EXPECT_EQ(note.midi, c.midi) << c.label << " found " << *found << " Hz";
        // Cents are compared with the detuning of the case, not with zero: the piano note is
        // rendered 20 cents sharp, so between 12 and 28 cents is right.
        EXPECT_NEAR(note.cents, c.cents, c.tolerance) << c.label;
    }
}

TEST(FftAnalyzer, HumBetweenAPartialsDoesNotMoveANoteAnOctaveDown)
{
    // Mains hum calibrated as the background lands beside the odd partials of the octave
    // below; a partial must stand out of the background to count.
    for (const int midi : {48, 57, 60}) {
        FftAnalyzer analyzer(kN);
        analyzer.setLowestNote(40);
        // Seven frames of one unbroken hum: six are for calibration, and the seventh goes under
        // the sung note, so the background carries on just as it was measured.
        const auto hum = testaudio::tone(60.0, 0.005f, 7 * kN, {1.0f, 0.5f, 0.3f, 0.2f});
        analyzer.beginCalibration();
        for (int i = 0; i < 6; ++i)
            analyzer.detectFundamental(
                {hum.data() + static_cast<std::ptrdiff_t>(i) * kN, std::size_t(kN)});
        analyzer.endCalibration();
        const std::vector<float> tail(hum.end() - kN, hum.end());
        // For A3, note 57, the octave below would have its first partial at 110 Hz, only 10 Hz
        // from the hum at 120 Hz. Taken for that partial, the hum would speak for note 45.
        const auto found = analyzer.detectFundamental(
            testaudio::add(frameOf(synthetic::Instrument::Voice, midi, 0.0, 0.5), tail));
        ASSERT_TRUE(found) << midi << ": " << detectionStatusName(analyzer.diagnostics().status);
        EXPECT_EQ(music::frequencyToNote(*found, 0).midi, midi) << *found << " Hz";
    }
}

// The search once stopped at 1300 Hz whatever the instrument: a piano's C7 and C8 and a violin's
// E7 were named an octave (or two) low in every frame. It now reaches the instrument's top note,
// and the octave of a note whose upper partials lie past the Nyquist limit is settled on the
// partials below it. A high piano string falls 50-130 dB a second: its second frame was taken
// for the tail of its first ("QuietVsRecent") until the envelope fell faster for a high peak.
TEST(FftAnalyzer, NamesAnInstrumentsTopNotesOnceTheSearchReachesThem)
{
    struct Case
    {
        std::string label;
        std::vector<float> note; // starting with the first frame's samples
        int lowest, highest, midi;
    };
    const auto synthetic = [](synthetic::Instrument instrument, int midi) {
        return synthetic::render(instrument, midi);
    };
    std::vector<Case> cases = {
        {"synthetic piano C7", synthetic(synthetic::Instrument::Piano, 96), 36, 108, 96},
        {"synthetic piano C8", synthetic(synthetic::Instrument::Piano, 108), 36, 108, 108},
        {"synthetic violin E7", synthetic(synthetic::Instrument::Violin, 100), 55, 100, 100},
        // A 61-key keyboard's top note, searched no further.
        {"synthetic piano C7 on a 61-key keyboard", synthetic(synthetic::Instrument::Piano, 96), 36,
         96, 96},
    };
    // The bank's C8 is a plink that falls under the gate within a frame; the synthetic one rings.
    if (!testaudio::installedSoundFont().empty()) {
        const auto bank = [](int program, int midi) {
            return testaudio::renderNote(program, midi, 1.2, 0.1);
        };
        cases.push_back({"sampled piano C7", bank(testaudio::kProgramPiano, 96), 36, 108, 96});
        cases.push_back({"sampled violin E7", bank(testaudio::kProgramViolin, 100), 55, 100, 100});
    }
    for (const auto& c : cases) {
        auto analyzer = calibratedAnalyzer();
        analyzer->setLowestNote(c.lowest - 1);
        analyzer->setHighestNote(c.highest);
        int named = 0;
        // The attack's frame sets the envelope; the frames after it are judged, until a high
        // piano string has died under the gate.
        analyzer->detectFundamental(
            withBackground(std::vector<float>(c.note.begin(), c.note.begin() + kN)));
        for (std::size_t at = kN; at + kN <= static_cast<std::size_t>(0.7 * testaudio::kRate);
             at += kN) {
            const std::vector<float> frame(c.note.begin() + static_cast<std::ptrdiff_t>(at),
                                           c.note.begin() + static_cast<std::ptrdiff_t>(at + kN));
            const auto found = analyzer->detectFundamental(withBackground(frame));
            if (analyzer->diagnostics().status == DetectionStatus::BelowFloor)
                break;
            ASSERT_TRUE(found) << c.label << " at " << at << ": "
                               << detectionStatusName(analyzer->diagnostics().status);
            EXPECT_EQ(music::frequencyToNote(*found, 0).midi, c.midi)
                << c.label << " at " << at << ": " << *found << " Hz";
            ++named;
        }
        EXPECT_GE(named, 1) << c.label;
    }
}

namespace {

// `seconds` of a sum of sines, each {Hz, amplitude, vibrato depth in cents} at a 6 Hz vibrato,
// decaying `dbPerSecond`.
struct Partial
{
    double hz;
    float amplitude;
    double vibratoCents = 0.0;
};
std::vector<float> sines(const std::vector<Partial>& partials, double seconds,
                         double dbPerSecond = 0.0)
{
    const auto n = static_cast<std::size_t>(seconds * testaudio::kRate);
    std::vector<float> out(n, 0.0f);
    for (const Partial& p : partials) {
        double phase = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(i) / testaudio::kRate;
            const double cents = p.vibratoCents * std::sin(2.0 * std::numbers::pi * 6.0 * t);
            phase += 2.0 * std::numbers::pi * p.hz * std::exp2(cents / 1200.0) / testaudio::kRate;
            out[i] += p.amplitude *
                      static_cast<float>(std::pow(10.0, -dbPerSecond * t / 20.0) * std::sin(phase));
        }
    }
    return out;
}

} // namespace

// Notes above the former ceiling, as instruments play them, each named in every frame after the
// one that starts it. Each row failed before the rule it names.
TEST(FftAnalyzer, NamesAHighNoteThroughItsVibratoAndItsHammersKnock)
{
    struct Case
    {
        const char* label;
        std::vector<float> sound;
        int lowest, highest, midi;
    };
    const double e7 = music::midiToFrequency(100), c8 = music::midiToFrequency(108);
    const Case cases[] = {
        // Own partials across the vibrato's swing: a deep vibrato spreads E7 over a dozen bins,
        // and its partials looked for within the main lobe were missing, so a bow's noise at the
        // octave below moved it there.
        {"violin E7 with a 50-cent vibrato and bow noise an octave under it",
         sines({{e7, 0.1f, 50.0}, {2.0 * e7, 0.04f, 50.0}, {e7 / 2.0, 0.003f}}, 0.7), 55, 100, 100},
        // A high note searched again above the former ceiling: the hammer's knock, far below the
        // string and louder than it, left the whole frame without a clear period.
        {"piano C8 over its hammer's knock",
         testaudio::add(sines({{c8, 0.05f}, {2.0 * c8, 0.01f}}, 0.7, 20.0),
                        rumble(120.0, 0.1f, std::size_t(0.7 * testaudio::kRate))),
         21, 108, 108},
    };
    for (const auto& c : cases) {
        auto analyzer = calibratedAnalyzer();
        analyzer->setLowestNote(c.lowest);
        analyzer->setHighestNote(c.highest);
        analyzer->detectFundamental(
            withBackground(std::vector<float>(c.sound.begin(), c.sound.begin() + kN)));
        for (std::size_t at = kN; at + kN <= c.sound.size(); at += kN) {
            const std::vector<float> frame(c.sound.begin() + static_cast<std::ptrdiff_t>(at),
                                           c.sound.begin() + static_cast<std::ptrdiff_t>(at + kN));
            const auto found = analyzer->detectFundamental(withBackground(frame));
            ASSERT_TRUE(found) << c.label << " at " << at << ": "
                               << detectionStatusName(analyzer->diagnostics().status);
            EXPECT_EQ(music::frequencyToNote(*found, 0).midi, c.midi)
                << c.label << " at " << at << ": " << *found << " Hz";
        }
    }
}

// The search above the ceiling names only the loudest sound there. A violin's G4, its lowest
// partials weak, under a knock on the stand: the search above the ceiling found a lobe between
// its third and fourth partials and named 1401 Hz, no note of it at all.
TEST(FftAnalyzer, ASecondSearchAboveTheCeilingNamesNoPartialOfALowerNote)
{
    const double g4 = music::midiToFrequency(67);
    auto analyzer = calibratedAnalyzer();
    analyzer->setLowestNote(55);
    analyzer->setHighestNote(100);
    const auto found = analyzer->detectFundamental(testaudio::add(
        sines({{g4, 0.005f}, {2.0 * g4, 0.005f}, {3.0 * g4, 0.02f}, {4.0 * g4, 0.02f}},
              double(kN) / testaudio::kRate),
        rumble(150.0, 0.1f, std::size_t(kN))));
    if (found)
        EXPECT_EQ(music::frequencyToNote(*found, 0).midi, 67) << *found << " Hz";
}
