// Real-world tunes through the library's add path: about a thousand folk tunes from the
// Nottingham Music Database, beside the project when present.

#include "games/melodiesgame.h"
#include "storage/melodies.h"

#include "testsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The tunes of a collection, each from its X: line.
std::vector<std::string> tunesOf(const std::filesystem::path& file)
{
    // Lines before the first X: line belong to no tune and are dropped. A file that can't be
    // opened gives an empty list.
    std::ifstream in(file);
    std::vector<std::string> tunes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("X:", 0) == 0)
            tunes.emplace_back();
        if (!tunes.empty())
            tunes.back() += line + "\n";
    }
    return tunes;
}

} // namespace

TEST(Nottingham, EveryTuneCanBeAddedAndThoseThatReadPlayToTheirLastNote)
{
    const std::filesystem::path folder = PELICORDA_NOTTINGHAM;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no tune collection at " << folder;
    int added = 0, played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".abc")
            continue;
        // Reset for each file, so loadUser returns only that file's tunes and none is played
        // twice.
        testsupport::resetStoredSettings();
        for (const std::string& text : tunesOf(entry.path())) {
            melodies::addUser({"", "", text, std::nullopt});
            ++added;
        }
        for (const UserMelody& stored : melodies::loadUser()) {
            const auto melody = melodies::toMelody(stored);
            // A text that gives no melody isn't a failure by itself; it is just not counted as
            // played, and the totals at the end limit how many may drop out.
            if (!melody)
                continue;
            GameOptions options;
            options.melodyTune = stored.id;
            MelodiesGame game({*melody});
            game.setOptions(options);
            const Question q = game.nextQuestion({0, music::ScaleType::Major, 40, 88});
            ASSERT_EQ(q.notes.size(), melody->tune.notes.size()) << melody->tune.title;
            // Starts as Ignored so that a question without notes fails the check below. The loop
            // overwrites it each time, so only the result of the final note is judged.
            AnswerResult last = AnswerResult::Ignored;
            for (const auto& note : q.notes) {
                game.releaseHeldNote();
                last = game.answer(note);
            }
            EXPECT_EQ(last, AnswerResult::Completed)
                << entry.path().filename() << ": " << melody->tune.title;
            ++played;
        }
    }
    // Without these minimums the test would pass on a folder with no .abc files, or if no tune
    // could be read.
    EXPECT_GT(added, 900);
    EXPECT_GT(played, 900) << "of " << added;
    testsupport::resetStoredSettings();
}
