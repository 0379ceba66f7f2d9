#include "sound/noteplayer.h"

#include <fluidsynth.h>

#include <SDL3/SDL.h>

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMelodyChannel = 0;
// MIDI's channel 10 counted from zero, which FluidSynth treats as a drum channel by default.
constexpr int kDrumChannel = 9;
constexpr int kDownbeatNote = 38; // snare
constexpr int kBeatNote = 42;     // closed hi-hat
constexpr float kDownbeatVelocity = 0.9f;
constexpr float kBeatVelocity = 0.8f;
constexpr float kSubdivisionVelocity = 0.5f;
constexpr int kBytesPerFrame = 8; // stereo float

// Maps 0..1 to 0..127, rounding to nearest: 0.8 gives 102 and 0.5 gives 64. A result of 0 acts as
// a note-off in MIDI.
int midiVelocity(float velocity)
{
    return static_cast<int>(std::lround(std::clamp(velocity, 0.0f, 1.0f) * 127.0f));
}

// The SoundFont is read from memory: the "file name" carries the address and the size, and
// the player's cancel flag, which fails every read once set.
struct MemoryFile
{
    // Borrowed: the bytes must outlive the handle.
    const char* data;
    long long size;
    // Reads and seeks keep this within 0..size, so data + position stays inside the bank.
    long long position;
    const std::atomic<bool>* cancelled;
};

void* openMemory(const char* name)
{
    void* address = nullptr;
    long long size = 0;
    void* cancelled = nullptr;
    // All three fields must parse, in the layout loadSoundFont() prints. Null tells the loader
    // that the file can't be opened.
    if (!name || name[0] != '&' ||
        std::sscanf(name, "&%p:%lld:%p", &address, &size, &cancelled) != 3 || size < 0)
        return nullptr;
    return new MemoryFile{static_cast<const char*>(address), size, 0,
                          static_cast<const std::atomic<bool>*>(cancelled)};
}

int readMemory(void* buffer, fluid_long_long_t count, void* handle)
{
    auto* file = static_cast<MemoryFile*>(handle);
    // A read is served whole or not at all: with size 100 and position 96, 4 bytes succeed, while
    // 5 fail and leave the position alone.
    if (count < 0 || file->position + count > file->size || *file->cancelled)
        return FLUID_FAILED;
    std::memcpy(buffer, file->data + file->position, static_cast<std::size_t>(count));
    file->position += count;
    return FLUID_OK;
}

int seekMemory(void* handle, fluid_long_long_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(handle);
    // An origin other than SEEK_CUR and SEEK_END counts from the start. With size 100, SEEK_END
    // and -10 give 90; landing exactly on size is allowed.
    long long target = offset;
    if (origin == SEEK_CUR)
        target += file->position;
    else if (origin == SEEK_END)
        target += file->size;
    if (target < 0 || target > file->size)
        return FLUID_FAILED;
    file->position = target;
    return FLUID_OK;
}

fluid_long_long_t tellMemory(void* handle)
{
    return static_cast<MemoryFile*>(handle)->position;
}

int closeMemory(void* handle)
{
    // Frees the bookkeeping only, not the bank's bytes.
    delete static_cast<MemoryFile*>(handle);
    return FLUID_OK;
}

} // namespace

namespace {

void SDLCALL audioCallback(void* userdata, SDL_AudioStream* target, int additionalAmount, int)
{
    if (additionalAmount > 0)
        static_cast<NotePlayer*>(userdata)->render(target, additionalAmount);
}

} // namespace

// Owns the FluidSynth objects. The synthesizer is deleted before the settings it was created from,
// and null members are skipped, so a half-built one can be destroyed too.
struct NotePlayer::Synth
{
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = -1;
    std::vector<SoundFontPreset> presets; // in the SoundFont's own order

    ~Synth()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

NotePlayer::NotePlayer()
    : renderBuffer(static_cast<std::size_t>(2 * kMostFramesPerRender), 0.0f),
      melodyLeft(static_cast<std::size_t>(kMostFramesPerRender)),
      melodyRight(static_cast<std::size_t>(kMostFramesPerRender)),
      clickLeft(static_cast<std::size_t>(kMostFramesPerRender)),
      clickRight(static_cast<std::size_t>(kMostFramesPerRender))
{
    pendingReleases.reserve(kPolyphony);
}

NotePlayer::~NotePlayer()
{
    // The stream goes first, so no callback can run while the synthesizer is torn down.
    if (stream)
        SDL_DestroyAudioStream(stream);
    // Left to the members' own destruction, in reverse order of declaration, the file and its data
    // would go before the synthesizer that reads them.
    synth.reset();
    if (sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool NotePlayer::loadSoundFont(const QString& path, int sampleRate)
{
    // Everything is built aside and handed over under the lock at the end, so a load may run
    // on a worker thread while the player is already in use (silent until then).
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "NotePlayer: cannot open" << ('"' + path + '"');
        return false;
    }
    // The compiled-in bank is used where it lies (a file is mapped); a copy only when neither
    // can be had. Samples are read from it for as long as the synthesizer lives.
    QByteArray data;
    if (const uchar* mapped = file->map(0, file->size()))
        data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file->size());
    else
        data = file->readAll();
    const int outputRate = sampleRate > 0 ? sampleRate : kDefaultSampleRate;

    auto loaded = std::make_unique<Synth>();
    loaded->settings = new_fluid_settings();
    fluid_settings_setnum(loaded->settings, "synth.sample-rate", outputRate);
    fluid_settings_setnum(loaded->settings, "synth.gain", kGain);
    fluid_settings_setint(loaded->settings, "synth.polyphony", kPolyphony);
    // Two stereo groups, a MIDI channel's voices to the group of its number modulo two: the
    // melody (channel 0) and the clicks (channel 9) come out apart.
    fluid_settings_setint(loaded->settings, "synth.audio-channels", 2);
    fluid_settings_setint(loaded->settings, "synth.audio-groups", 2);
    // Reference notes should end when they end: no reverb or chorus tails.
    fluid_settings_setint(loaded->settings, "synth.reverb.active", 0);
    fluid_settings_setint(loaded->settings, "synth.chorus.active", 0);
    // Samples are decoded when a preset is chosen, not the whole bank at once.
    fluid_settings_setint(loaded->settings, "synth.dynamic-sample-loading", 1);
    loaded->synth = new_fluid_synth(loaded->settings);
    if (loaded->synth) {
        fluid_sfloader_t* loader = new_fluid_defsfloader(loaded->settings);
        fluid_sfloader_set_callbacks(loader, openMemory, readMemory, seekMemory, tellMemory,
                                     closeMemory);
        fluid_synth_add_sfloader(loaded->synth, loader);
        char name[96];
        std::snprintf(name, sizeof name, "&%p:%lld:%p", static_cast<const void*>(data.constData()),
                      static_cast<long long>(data.size()), static_cast<const void*>(&cancelled));
        loaded->fontId = fluid_synth_sfload(loaded->synth, name, 0);
    }
    fluid_sfont_t* font =
        loaded->fontId >= 0 ? fluid_synth_get_sfont_by_id(loaded->synth, loaded->fontId) : nullptr;
    if (cancelled)
        return false;
    if (!font) {
        qWarning().noquote() << "NotePlayer: not a valid SoundFont:" << ('"' + path + '"');
        return false;
    }
    fluid_sfont_iteration_start(font);
    while (fluid_preset_t* preset = fluid_sfont_iteration_next(font)) {
        QByteArray raw(fluid_preset_get_name(preset));
        raw.truncate(20);
        loaded->presets.push_back({QString::fromLatin1(raw), fluid_preset_get_banknum(preset),
                                   fluid_preset_get_num(preset)});
    }

    const auto& list = loaded->presets;
    const auto piano = std::find_if(list.begin(), list.end(),
                                    [](const auto& p) { return p.bank == 0 && p.program == 0; });
    if (piano == list.end())
        qWarning().noquote() << "NotePlayer: no preset for bank" << 0 << "program" << 0;
    const int melodic = piano == list.end() ? 0 : static_cast<int>(piano - list.begin());
    if (!list.empty()) {
        const auto& p = list[static_cast<std::size_t>(melodic)];
        fluid_synth_program_select(loaded->synth, kMelodyChannel, loaded->fontId,
                                   static_cast<unsigned>(p.bank), static_cast<unsigned>(p.program));
    }

    // The last drum kit with program 0 wins; without one, the first drum kit found.
    int drum = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if ((list[i].bank == 128 || list[i].bank == 120) && (drum < 0 || list[i].program == 0))
            drum = static_cast<int>(i);
    }
    if (drum < 0) {
        qWarning().noquote() << "NotePlayer: no drum kit in" << ('"' + path + '"')
                             << "so no metronome";
    } else {
        const auto& kit = list[static_cast<std::size_t>(drum)];
        fluid_synth_program_select(loaded->synth, kDrumChannel, loaded->fontId,
                                   static_cast<unsigned>(kit.bank),
                                   static_cast<unsigned>(kit.program));
    }

    if (cancelled)
        return false;
    std::lock_guard lock(mutex);
    synth.swap(loaded);
    loaded.reset(); // a synthesizer loaded before goes before its data
    soundFontData = std::move(data);
    soundFontFile = std::move(file);
    rate = outputRate;
    drumPresetIndex = drum;
    return true;
}

bool NotePlayer::init(const QString& soundFontPath, int sampleRate)
{
    const bool opened = openOutput(soundFontPath, sampleRate);
    ready = true;
    return opened;
}

bool NotePlayer::openOutput(const QString& soundFontPath, int sampleRate)
{
    // The load comes first because it settles rate, which the stream's format below uses.
    if (!loadSoundFont(soundFontPath, sampleRate) || cancelled)
        return false;

    // Has to be set before SDL starts, or SDL may install its own SIGINT and SIGTERM handlers and
    // turn those signals into SDL events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdlStarted = SDL_InitSubSystem(SDL_INIT_AUDIO);
    const SDL_AudioSpec spec = {SDL_AUDIO_F32, 2, rate};
    stream = sdlStarted ? SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec,
                                                    audioCallback, this)
                        : nullptr;
    if (!stream) {
        qWarning().noquote() << "NotePlayer: SDL_OpenAudioDeviceStream failed:" << SDL_GetError();
        // Nothing would ever render, so voices would never end: stay silent instead.
        std::lock_guard lock(mutex);
        silent = true;
        return false;
    }
    // SDL opens a device stream paused; without this the callback would not be asked for sound.
    SDL_ResumeAudioStreamDevice(stream);
    return true;
}

// The caller holds the mutex. The index follows the SoundFont's own order, not the sorted list
// that presets() returns.
bool NotePlayer::selectPreset(int index)
{
    if (!synth || index < 0 || index >= static_cast<int>(synth->presets.size()))
        return false;
    const auto& p = synth->presets[static_cast<std::size_t>(index)];
    fluid_synth_program_select(synth->synth, kMelodyChannel, synth->fontId,
                               static_cast<unsigned>(p.bank), static_cast<unsigned>(p.program));
    return true;
}

bool NotePlayer::setInstrument(int program, int bank)
{
    std::lock_guard lock(mutex);
    if (!synth)
        return false;
    const auto& list = synth->presets;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& p) {
        return p.program == program && p.bank == bank;
    });
    // Only an exact match of bank and program counts; otherwise the current instrument stays.
    if (found == list.end()) {
        qWarning().noquote() << "NotePlayer: no preset for bank" << bank << "program" << program;
        return false;
    }
    return selectPreset(static_cast<int>(found - list.begin()));
}

std::vector<SoundFontPreset> NotePlayer::presets() const
{
    std::lock_guard lock(mutex);
    if (!synth)
        return {};
    // Sorts a copy, because selectPreset() depends on the stored order. The stable sort keeps
    // presets that share bank and program in the SoundFont's order.
    auto sorted = synth->presets;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.bank != b.bank ? a.bank < b.bank : a.program < b.program;
    });
    return sorted;
}

bool NotePlayer::hasSoundFont() const
{
    std::lock_guard lock(mutex);
    return synth != nullptr;
}

bool NotePlayer::hasDrumKit() const
{
    std::lock_guard lock(mutex);
    return synth && drumPresetIndex >= 0;
}

void NotePlayer::playNote(int note, float velocity, int durationMs)
{
    std::lock_guard lock(mutex);
    if (!synth || silent)
        return;
    // A release left from an earlier start would cut this one short: a note played for 1000 ms and
    // again after 500 ms would end halfway through its second sounding.
    std::erase_if(pendingReleases, [note](const auto& r) { return r.note == note; });
    fluid_synth_noteoff(synth->synth, kMelodyChannel, note);
    fluid_synth_noteon(synth->synth, kMelodyChannel, note, midiVelocity(velocity));
    // Heard from now on, before the audio thread has rendered any of it.
    audibleUntilFrame =
        std::max(audibleUntilFrame, framesRendered + std::int64_t(kAudibleHoldMs) * rate / 1000);
    if (durationMs > 0)
        pendingReleases.push_back({note, durationMs * rate / 1000});
}

void NotePlayer::stopNote(int note)
{
    std::lock_guard lock(mutex);
    if (!synth)
        return;
    std::erase_if(pendingReleases, [note](const auto& r) { return r.note == note; });
    fluid_synth_noteoff(synth->synth, kMelodyChannel, note);
}

void NotePlayer::stopAll()
{
    std::lock_guard lock(mutex);
    if (!synth)
        return;
    // Otherwise an old release could end a note of the same number started later.
    pendingReleases.clear();
    // Channel -1 means every channel, so clicks are released too, but a running metronome goes on
    // ticking.
    fluid_synth_all_notes_off(synth->synth, -1);
}

void NotePlayer::startMetronome(int bpm, int beatsPerBar, int ticks)
{
    if (bpm <= 0 || ticks <= 0)
        return;
    startTicking(std::max(1, static_cast<int>(std::lround(rate * 60.0 / (double(bpm) * ticks)))),
                 beatsPerBar, ticks);
}

void NotePlayer::startClicks(double beatMs, int beatsPerBar)
{
    if (beatMs <= 0.0)
        return;
    startTicking(std::max(1, static_cast<int>(std::lround(rate * beatMs / 1000.0))), beatsPerBar,
                 1);
}

void NotePlayer::startTicking(int perTick, int beatsPerBar, int ticks)
{
    if (!hasSoundFont() || beatsPerBar <= 0 || ticks <= 0 || !hasDrumKit())
        return;
    std::lock_guard lock(mutex);
    const int bar = beatsPerBar * ticks;
    if (metronomeRunning && bar == ticksPerBar && ticks == ticksPerBeat) {
        samplesToNextTick =
            static_cast<int>(std::int64_t(perTick) * samplesToNextTick / samplesPerTick);
    } else {
        samplesToNextTick = 0;
        tickInBar = 0;
    }
    samplesPerTick = perTick;
    ticksPerBar = bar;
    ticksPerBeat = ticks;
    metronomeRunning = true;
}

void NotePlayer::stopMetronome()
{
    std::lock_guard lock(mutex);
    metronomeRunning = false;
}

NotePlayer::MetronomeState NotePlayer::metronome() const
{
    std::lock_guard lock(mutex);
    return {metronomeRunning, samplesPerTick, ticksPerBar, tickInBar, samplesToNextTick};
}

bool NotePlayer::isPlaying() const
{
    std::lock_guard lock(mutex);
    return synth && !silent && fluid_synth_get_active_voice_count(synth->synth) > 0;
}

bool NotePlayer::isAudible() const
{
    std::lock_guard lock(mutex);
    return synth && !silent && fluid_synth_get_active_voice_count(synth->synth) > 0 &&
           framesRendered < audibleUntilFrame;
}

void NotePlayer::measureLevel(const float* left, const float* right, int frames)
{
    // In blocks of about 6 ms, so a tail is followed closely whatever the device asks for.
    constexpr int block = 256;
    const long long hold = std::int64_t(kAudibleHoldMs) * rate / 1000;
    for (int from = 0; from < frames; from += block) {
        const int to = std::min(frames, from + block);
        float peak = 0.0f;
        for (int i = from; i < to; ++i)
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        if (peak >= kAudibleLevel)
            audibleUntilFrame = framesRendered + to + hold;
    }
    framesRendered += frames;
}

void NotePlayer::renderLocked(float* out, int frames)
{
    int done = 0;
    while (done < frames) {
        int slice = std::min(frames - done, kMostFramesPerRender);
        if (metronomeRunning) {
            if (samplesToNextTick == 0) {
                const float velocity = tickInBar == 0                  ? kDownbeatVelocity
                                       : tickInBar % ticksPerBeat == 0 ? kBeatVelocity
                                                                       : kSubdivisionVelocity;
                fluid_synth_noteon(synth->synth, kDrumChannel,
                                   tickInBar == 0 ? kDownbeatNote : kBeatNote,
                                   midiVelocity(velocity));
                tickInBar = (tickInBar + 1) % ticksPerBar;
                samplesToNextTick = samplesPerTick;
            }
            slice = std::min(slice, samplesToNextTick);
        }
        float* at = out + 2 * done;
        for (auto* buffer : {&melodyLeft, &melodyRight, &clickLeft, &clickRight})
            std::fill_n(buffer->begin(), slice, 0.0f);
        float* dry[] = {melodyLeft.data(), melodyRight.data(), clickLeft.data(), clickRight.data()};
        fluid_synth_process(synth->synth, slice, 0, nullptr, 4, dry);
        for (int k = 0; k < slice; ++k) {
            at[2 * k] = melodyLeft[std::size_t(k)] + clickLeft[std::size_t(k)];
            at[2 * k + 1] = melodyRight[std::size_t(k)] + clickRight[std::size_t(k)];
        }
        measureLevel(melodyLeft.data(), melodyRight.data(), slice);
        if (metronomeRunning)
            samplesToNextTick -= slice;
        done += slice;
    }
    for (auto& release : pendingReleases) {
        if (frames >= release.framesLeft)
            fluid_synth_noteoff(synth->synth, kMelodyChannel, release.note);
        release.framesLeft -= frames;
    }
    std::erase_if(pendingReleases, [](const auto& r) { return r.framesLeft <= 0; });
}

void NotePlayer::renderFrames(float* interleaved, int frames)
{
    std::lock_guard lock(mutex);
    if (!synth) {
        // Before a SoundFont is in place the output is silence, and framesRendered doesn't
        // advance.
        std::fill(interleaved, interleaved + 2 * frames, 0.0f);
        return;
    }
    renderLocked(interleaved, frames);
}

void NotePlayer::render(SDL_AudioStream* target, int bytesWanted)
{
    // The audio thread allocates nothing and waits for nothing: it renders into the buffer made
    // with the player, a slice at a time, and while the GUI thread holds the synthesizer (a
    // preset's samples decoded, a bank swapped in) it hands the device silence instead.
    for (int frames = bytesWanted / kBytesPerFrame; frames > 0;) {
        const int slice = std::min(frames, kMostFramesPerRender);
        float* out = renderBuffer.data();
        if (std::unique_lock lock(mutex, std::try_to_lock); lock.owns_lock() && synth)
            renderLocked(out, slice);
        else
            std::fill(out, out + 2 * slice, 0.0f);
        SDL_PutAudioStreamData(target, out, slice * kBytesPerFrame);
        frames -= slice;
    }
}
