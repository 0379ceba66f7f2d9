// The first playable game end to end: the real window poses a question, a note is played into
// the real capture path through a pipe that SDL's disk driver reads, and the window judges it.

#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"
#include "widgets/scorewidget.h"

#include "rendernotes.h"
#include "testaudio.h"

#include <SDL3/SDL_hints.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Keeps a pipe fed with quiet room noise, and plays whatever note it is given into it.
class PipeMicrophone
{
public:
    explicit PipeMicrophone(std::string path)
        : fifo(std::move(path))
    {
        mkfifo(fifo.c_str(), 0600);
        writer = std::thread([this] { run(); });
    }
    ~PipeMicrophone()
    {
        stopping = true;
        // Opening and closing the read end wakes a writer that waits for a reader, and breaks
        // the pipe under one that is writing.
        const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (unblock >= 0)
            ::close(unblock);
        writer.join();
    }

    void play(const std::vector<float>& audio)
    {
        std::lock_guard lock(mutex);
        queued.insert(queued.end(), audio.begin(), audio.end());
    }

private:
    // The capture may close and reopen the pipe (a device change does): open it again each time.
    void run()
    {
        std::signal(SIGPIPE, SIG_IGN);
        while (!stopping) {
            FILE* out = std::fopen(fifo.c_str(), "wb"); // blocks until the capture opens it
            if (!out)
                return;
            feed(out);
            std::fclose(out);
        }
    }

    void feed(FILE* out)
    {
        std::vector<float> block(480);
        std::uint32_t seed = 1;
        while (!stopping) {
            auto noise = testaudio::noise(0.0003f, block.size(), seed++);
            {
                std::lock_guard lock(mutex);
                for (float& x : noise) {
                    if (!queued.empty()) {
                        x += queued.front();
                        queued.pop_front();
                    }
                }
            }
            if (std::fwrite(noise.data(), sizeof(float), noise.size(), out) != noise.size())
                return;
            std::fflush(out);
        }
    }

    std::string fifo;
    std::thread writer;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::deque<float> queued;
};

template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return condition();
}

std::vector<float> guitarNote(int midi)
{
    return testaudio::renderNote(testaudio::kProgramNylonGuitar, midi, 1.2, 0.3);
}

} // namespace

TEST(QuestionFlow, JudgesTheRightNoteThenAWrongOneFromRealAudio)
{
    if (testaudio::installedSoundFont().empty())
        GTEST_SKIP() << "no SoundFont installed";
    QSettings().clear();
    g_appSettings = AppSettings{};

    QTemporaryDir dir;
    const std::string fifo = dir.filePath("microphone").toStdString();
    const QByteArray played = dir.filePath("speaker.raw").toUtf8();
    PipeMicrophone microphone(fifo);
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, fifo.c_str());
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, played.constData());

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    QSignalSpy judged(&window, &MainWindow::noteJudged);

    Game& game = *window.currentGame();
    ASSERT_TRUE(waitFor([&] { return game.expectedNote().has_value(); }, 5000)) << "no question was posed";
    const int asked = static_cast<int>(game.expectedNote()->midi);
    EXPECT_GE(asked, 48);
    EXPECT_LE(asked, 72);
    EXPECT_TRUE(window.staff()->questionPlacement().has_value()) << "the question is on the staff";
    const auto* prompt = window.findChild<QLabel*>("lblQuestionNoteName");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text().toStdString(), game.prompt());

    microphone.play(guitarNote(asked));
    ASSERT_TRUE(waitFor([&] { return !judged.isEmpty(); }, 6000)) << "the note was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Completed);

    // The next question comes once the window's own chord has ended.
    ASSERT_TRUE(waitFor([&] { return game.expectedNote().has_value(); }, 6000)) << "no next question";
    const int next = static_cast<int>(game.expectedNote()->midi);
    const int wrong = next <= 60 ? next + 2 : next - 2;
    QTest::qWait(1500); // let the first note die away
    judged.clear();

    microphone.play(guitarNote(wrong));
    ASSERT_TRUE(waitFor([&] { return !judged.isEmpty(); }, 6000)) << "the wrong note was not judged";
    EXPECT_EQ(judged.takeFirst().at(0).value<AnswerResult>(), AnswerResult::Wrong);
    EXPECT_EQ(game.wrongCount(), 1);
    EXPECT_EQ(static_cast<int>(game.expectedNote()->midi), next) << "a wrong note does not move on";
}
