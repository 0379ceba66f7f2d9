#pragma once

// Instruments synthesised here, at 48000 Hz, with the traits that make real ones hard to name:
// a piano's partials stretched by inharmonicity and beating between its strings, a bowed
// violin's weak fundamental, vibrato and bow noise, a guitar whose body leaves the fundamental
// 20 dB under the second partial, and a voice whose formants move while it sings. None of it
// comes from a recording, so a detector tuned on sampled banks has never heard it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace synthetic {

enum class Instrument
{
    Piano,
    Violin,
    Guitar,
    Voice,
};

std::string_view nameOf(Instrument instrument);

struct NoteShape
{
    double heldSeconds = 1.5;
    double tailSeconds = 0.3;  // after the release: a damper, a bow lifted, a breath ending
    double cents = 0.0;        // off the note's pitch
    std::uint32_t seed = 1;    // for the noise, the vibrato's phase and the string's detuning
    double vibratoCents = 0.0; // the violin's and the voice's depth; 0 draws one from their range
};

// One note; its tone's loudest 8192 samples are at -26 dBFS RMS, noises of attack and bow added.
std::vector<float> render(Instrument instrument, int midi, const NoteShape& shape = {});

} // namespace synthetic
