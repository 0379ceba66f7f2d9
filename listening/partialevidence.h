#pragma once

// Whether the partials of a candidate fundamental are in one frame's magnitude spectrum. A
// partial is present when its peak stands well above the spectrum around it, so the noise a
// note is played in is not taken for its partials, however loud the noise is; and strong when
// it holds a given share of the strongest partial. The octave of a period is decided on this
// evidence: partials that ought to sound between the ones that do.
// A note's own partials are looked for across the whole swing of a player's vibrato
// (`Width::Swing`): at E7 a violin's vibrato spreads a partial over a dozen bins, and a peak
// looked for within the window's main lobe alone is found missing, or is the slope of the real
// one, so a high note held with vibrato lost its own partials to noise and was read an octave
// low. The partials that would move a note's octave, those between its own, are looked for
// within the main lobe (`Width::Lobe`): a partial wider than that must be the note's own, and
// noise found anywhere within a dozen bins is no evidence of another note.

#include <span>
#include <vector>

class PartialEvidence
{
public:
    static constexpr float kSalience = 4.0f; // 12 dB over the median of the bins around it
    static constexpr float kBackgroundMargin = 1.3815510f; // 12 dB, in natural-log units

    // Throws std::invalid_argument for fftSize < 16.
    PartialEvidence(int fftSize, int sampleRate);

    // The spectrum of the frame in question, fftSize / 2 + 1 bins; it must outlive the calls
    // that follow.
    void setSpectrum(std::span<const float> magnitude);

    // The calibrated background as natural-log magnitudes by bin (empty for none): a partial
    // must also stand kBackgroundMargin over it, so a steady hum is not taken for one.
    void setBackground(std::span<const float> logMagnitude);

    enum class Width
    {
        Lobe,  // within two bins of `hz`: a Hann window's main lobe
        Swing, // within the vibrato's swing of `hz`, and at least the main lobe
    };

    // The partial's peak magnitude within `width` of `hz`; 0 beyond the spectrum.
    float strength(double hz, Width width = Width::Lobe) const;
    // Whether that peak stands kSalience times over the median of the bins within half of
    // `spacing` (the distance to the next partial) on either side, its own peak's reach left
    // out, and over the background there.
    bool present(double hz, double spacing, Width width = Width::Lobe) const;

    // The strongest present partial of `fundamental`, of harmonics 1 to `count` whose number
    // is a multiple of `divisor` (`onMultiples`) or is not; 0 when none is present. The
    // partials on the multiples are the candidate's own and are looked for across the swing.
    float strongestPresent(double fundamental, int count, int divisor, bool onMultiples) const;

private:
    int binOf(double hz) const;
    int reachOf(double hz, Width width) const; // bins either side

    int fftSize;
    int sampleRate;
    std::span<const float> magnitude;
    std::span<const float> background;
    mutable std::vector<float> around; // the neighbourhood of a partial, for its median
};
