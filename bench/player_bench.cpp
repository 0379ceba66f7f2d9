// player_bench: how long the compiled-in bank takes to become playable, and what rendering
// a second of audio costs the synthesizer.

#include "resources/resources.h"
#include "sound/noteplayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    resources::registerSoundFont();

    QElapsedTimer clock;
    clock.start();
    NotePlayer player;
    if (!player.loadSoundFont(resources::kSoundFont, NotePlayer::kDefaultSampleRate)) {
        std::fprintf(stderr, "player_bench: the SoundFont did not load\n");
        return 2;
    }
    const double loadMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    player.playNote(60, 1.0f, 0); // the first note decodes its samples
    std::vector<float> buffer(2 * 512);
    player.renderFrames(buffer.data(), 512);
    const double firstNoteMs = clock.nsecsElapsed() / 1e6;
    std::printf("bank loaded in %.1f ms; first note ready after %.1f ms more\n", loadMs,
                firstNoteMs);

    // A busy moment: a three-note chord and a melody note, rendered in device-sized chunks.
    constexpr int kSeconds = 10;
    constexpr int kChunk = 1024;
    player.playNote(48, 1.0f, 0);
    player.playNote(55, 1.0f, 0);
    player.playNote(64, 1.0f, 0);
    buffer.resize(2 * kChunk);
    clock.restart();
    const int chunks = kSeconds * NotePlayer::kDefaultSampleRate / kChunk;
    for (int i = 0; i < chunks; ++i) {
        if (i % 40 == 0)
            player.playNote(72 + (i / 40) % 5, 0.8f, 400);
        player.renderFrames(buffer.data(), kChunk);
    }
    const double perSecondMs = clock.nsecsElapsed() / 1e6 / kSeconds;
    std::printf("rendering costs %.2f ms per second of audio (%.2f%% of one core)\n", perSecondMs,
                perSecondMs / 10.0);
    return 0;
}
