#pragma once

// The conversation between the player and the current game: when a question is posed, how it
// is shown and played, when a played note is judged, and what the program answers with
// (sounds, the verdict on the played note, tuning feedback). It has no widgets: it says what
// to show through its signals, and the window shows it.
//
// The window's run loop calls tick() every 100 ms once listening and questions are allowed;
// played notes arrive from the note sources (the microphone pipeline, the held keys) on the
// GUI thread. Time comes from a clock that tests may replace.

#include "games/game.h"
#include "listening/intonation.h"
#include "listening/playednote.h"
#include "music/fretboard.h"
#include "music/writtenrhythm.h"
#include "practice/timingrun.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SoundOutput;

// How a played note stands against the question.
enum class NoteVerdict : int
{
    Neutral = 0, // nothing is expected
    Right = 1,
    Wrong = 2,
    HeldOver = 3, // still sounding from the previous question: not shown as an answer
};

// How the line of feedback beside the played note reads.
enum class FeedbackTone : int
{
    Plain = 0, // advice on intonation
    Good = 1,  // right, and in tune
    Wrong = 2, // what a wrong note was
};

// What the staff shows of the question.
struct StaffQuestion
{
    std::optional<int> keySignature; // the question's own key, else the user's
    std::vector<music::Note> notes;
    std::size_t position = 0;              // the next note to play
    std::size_t visible = 0;               // notes that may be shown; 0 hides the question
    std::optional<rhythm::Written> rhythm; // a tune's notes, written in its rhythm
    bool rhythmLine = false;               // a rhythm asking no pitch: written on one line

    bool operator==(const StaffQuestion&) const = default;
};

// The choices of the user that change how questions are shown and answered.
struct FlowSettings
{
    float volume = 1.0f;
    bool showQuestionNoteName = true;
    bool fretboardView = false; // the fretboard asks the question (guitar or bass, most modes)
    bool showTuningFeedback = true;
    bool frettedInstrument = false; // out-of-tune advice says to check the tuning
    bool showScale = false;         // the scale's notes are marked (endless sessions of some modes)
    bool scaleIntervals = true;     // marked by degree ("1", "b3") rather than by name
    bool headphones = false;        // the program's sounds do not reach the microphone

    bool operator==(const FlowSettings&) const = default;
};

// One note of the scale as the fretboard marks it.
struct FretboardScaleNote
{
    std::vector<fretboard::Position> positions;
    QString label;
    bool root = false;
};

// A scale note on the piano keys under the staff.
struct KeysScaleNote
{
    int midi = 0;
    QString label;
    bool root = false;
};

// A judged note with what it answered, for the practice history.
struct JudgedNote
{
    GameMode mode = kDefaultGameMode;
    QuestionScope scope;
    std::vector<int> asked;      // the question's notes
    std::optional<int> expected; // the note this answered, when the order is fixed
    PlayedNote played;
    bool right = false;
    std::int64_t responseMs = 0; // from the question (or its note) being answerable
    // Where on the neck it was played, when the fretboard asks and names one place.
    std::optional<fretboard::Position> position;
    int strings = 0; // of that neck
    // Played in time: how early or late it was, at what tempo and tolerance.
    std::optional<timing::NoteTiming> timing;
    double tempo = 0.0; // quarter notes a minute
    std::optional<timing::Tolerance> tolerance;
};

// Why play waits, shown as the prompt.
enum class WaitingReason : int
{
    None,
    Calibrating,
    WaitingForQuiet,
    MeasuringDelay,
    Inactive
};

class QuestionFlow : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReplayExtraMs =
        100; // a played question note lasts its step and this much more
    static constexpr int kWrongNoteMs = 500;       // keys: the wrong note itself
    static constexpr int kWrongChordDelayMs = 250; // then the descending figure
    static constexpr int kFigureNoteMs = 50;
    static constexpr int kEchoNoteMs = 300;  // keys: a right note inside a longer question
    static constexpr int kLevelStepMs = 160; // the level's notes as an arpeggio
    static constexpr int kLevelNoteMs = 260;
    static constexpr int kLevelChordMs = 900;

    explicit QuestionFlow(SoundOutput& sound, QObject* parent = nullptr);
    ~QuestionFlow() override;

    // Replaces the game by a new one of the mode; the same mode only takes the options, so a
    // running game keeps its question.
    void setGame(GameMode mode, const GameOptions& options);
    // The tunes the melodies game plays; a melodies game in play gets the new list.
    void setMelodies(std::vector<Melody> library);
    // New options: the game starts again with them.
    void setOptions(const GameOptions& options);
    // New options that need no new question (the ear-training reveal).
    void adjustOptions(const GameOptions& options);
    Game& game() { return *current; }
    const Game& game() const { return *current; }
    GameMode mode() const { return currentMode; }

    void setScope(const QuestionScope& scope) { questionScope = scope; }
    const QuestionScope& scope() const { return questionScope; }
    void setSettings(const FlowSettings& settings);
    // Playing in time (Melodies and Echo): each question with a rhythm is counted in and its
    // notes' timing judged (timingrun.h).
    void setTimingChoices(const TimingChoices& choices);
    const std::optional<TimingRun>& timingInPlay() const { return timingRun; }
    // "In time: 7 of 9 notes, 12 ms late on average (spread 31 ms)", then a mark for each note.
    static QString
    timingSummaryText(const timing::Summary& summary,
                      const std::vector<std::optional<timing::NoteTiming>>& placings);
    void setWaiting(WaitingReason reason);
    // While paused (a dialog, or the program in the background) notes are not shown.
    void setPaused(bool paused);
    // Milliseconds of a monotonic clock.
    void setClock(std::function<std::int64_t()> clock);
    std::int64_t clockMs() const { return now(); }

    // The run loop's step: pose a question when one is due, else judge the played note.
    void tick();

    bool isExpected(long midi) const;
    // A note played now would be judged: a question waits for it, and none of the program's own
    // sounds is playing or still to come.
    bool isAnswerable() const;
    // The neck the questions are placed on while the fretboard view applies; none clears it. A
    // guide of the same neck keeps the question's box.
    void setFretboard(const std::optional<fretboard::Neck>& neck, bool namesStrings);
    // The guide while the fretboard view applies, else null.
    const fretboard::Guide* guide() const;
    // Where a note is shown: the one place the question names, else every place in the box.
    std::vector<fretboard::Position> fretPositions(long midi, bool named) const;
    // A note named as the game names played notes, spelled in the current key.
    QString noteName(long midi) const;
    bool isSilent() const { return silent; }
    // A played note came that the run loop has not judged yet.
    bool hasUnjudgedNote() const { return detected && !detectedJudged; }
    bool canReplay() const;
    const std::optional<PlayedNote>& lastPlayedNote() const { return detected; }
    QString waitingPrompt() const;

    void showQuestion();
    void refreshPrompt();
    void clearQuestionDisplay();
    // Marks the scale's notes, or hides them, as the settings say.
    void showScaleMap();
    void playQuestionNote();
    void stopSounds();
    // The step-by-step game's news after a completed question: a level passed, or the whole box
    // learnt. Shows and plays the level's notes; false when there is no news.
    bool showLevelEvent();
    // A new question on the next tick.
    void skipQuestion();

public slots:
    void onOnset();
    void onKeyPressed(const PlayedNote& note);
    void onNoteDetected(const PlayedNote& note);
    void onFrameHeard(const music::Note& note);
    void clearNoteDisplay();

signals:
    void questionChanged(const StaffQuestion& question);
    void questionCleared();
    // The prompt line; `waiting` when it says why play waits rather than asking.
    void promptChanged(const QString& text, bool waiting);
    // `positions`: where the note lies on the fretboard, when the fretboard view applies.
    void playedNoteShown(const music::Note& display, NoteVerdict verdict,
                         const std::vector<fretboard::Position>& positions);
    void playedNoteCleared();
    // The line beside the played note: a wrong note's distance from the one asked, or a right
    // answer and its intonation; empty text clears it. It stays until the next question.
    void feedbackChanged(const QString& text, FeedbackTone tone);
    // Replay and skip may have changed.
    void commandsChanged();
    // A played note was judged (never for an ignored one).
    void noteJudged(AnswerResult result);
    // The same, with everything the practice history keeps of it.
    void noteAnswered(const JudgedNote& answer);
    // The intonation of the right note answered last, measured again over the part of it heard
    // since (its frames after the verdict): its cents over the sustained part of the note.
    void answeredNoteTuned(long midi, double cents);
    // The same, for the score: `alreadyCounted` when a right note reached no new place in the
    // question (it was played before the question restarted).
    void answerJudged(AnswerResult result, bool alreadyCounted);
    // The question (or its next note) can be answered now: the time to answer starts.
    void questionAnswerable();
    // A question must be heard and the sounds are not loaded yet.
    void soundWanted();
    void questionPosed(const Question& question);
    // A question played in time is counted in: its first full bar begins at `downbeatMs` on the
    // flow's clock.
    void countInStarted(std::int64_t downbeatMs);
    // A note answered right was placed against its rhythm.
    void noteTimed(std::size_t index, const timing::NoteTiming& timing);
    // A question played in time is complete.
    void timingSummarised(const timing::Summary& summary,
                          const std::vector<std::optional<timing::NoteTiming>>& placings);
    // The fretboard view: the neck and box of a new question, the question's notes played so
    // far, and a message about the last answer (empty clears it).
    void fretboardQuestion(const fretboard::Neck& neck, int keySignature,
                           std::optional<fretboard::FretRange> box);
    void fretboardPlayedNotes(
        const std::vector<std::pair<std::vector<fretboard::Position>, QString>>& notes);
    void fretboardMessage(const QString& text);
    // The scale's notes in the box, each with its places and label; empty hides them.
    void fretboardScaleMap(const std::vector<FretboardScaleNote>& notes);
    // The piano keys under the staff: shown or not, their range and the scale's notes on them.
    void keysScaleMap(bool shown, int lowest, int highest, const std::vector<KeysScaleNote>& notes);
    // The first answer to a question is about to be judged: the setup is worth remembering.
    void setupInUse();
    void pitchDetected(double frequency, const QString& noteName, int cents);
    void noSoundDetected();

private:
    void poseQuestion();
    void judgeDetectedNote();
    // A run begins when a question with a rhythm waits for its first note; it ends with the
    // question, or when a wrong note sends the player back to the start.
    void startTimingRunIfDue();
    void endTimingRun();
    void logVerdict(const JudgedNote& judged) const;
    void setPromptText(const QString& text, bool justTheNote);
    void showPlayedNotes();
    void scheduleQuestionNotes();
    void playWrongAnswer(int playedMidi, int chordMidi, bool fromKey);
    void playWrongChord(int midi, int delayMs);
    void playMidiChord(const std::vector<int>& notes, int lengthMs, int stepMs, int delayMs = 0);
    void echoSequenceNote(int midi);
    void recordNoteTuning();
    void updateNoteTuning();
    // Shows how in tune the question's notes were; false when there is nothing to say.
    bool showTuningFeedback();
    // A played note as shown: spelled in the question's key, with its places on the neck.
    struct ShownNote
    {
        music::Note display;
        NoteVerdict verdict = NoteVerdict::Neutral;
        std::vector<fretboard::Position> positions;
    };
    ShownNote shownNote(const music::Note& note, NoteVerdict verdict) const;
    // "That was E3: a semitone too low"; on the neck, in frets.
    QString wrongNoteText(const music::Note& played,
                          const std::optional<music::Note>& expected) const;
    bool holdOffExpired() const;
    // A played note folded into 48..72, where the answer chords are built.
    static int chordRootFor(int midi);
    // The next question may be posed over what the program still sounds.
    bool mayPoseNow() const;
    // The note heard began before the question could be answered (and was not begun unheard
    // while the program sounded): it does not answer it.
    bool begunBeforeQuestion() const;

    SoundOutput& sound;
    std::unique_ptr<Game> current;
    std::shared_ptr<fretboard::Guide> fretGuide; // given to each game in turn
    GameMode currentMode = kDefaultGameMode;
    QuestionScope questionScope;
    FlowSettings settings;
    WaitingReason waiting = WaitingReason::None;
    bool paused = false;
    std::function<std::int64_t()> now;

    std::vector<Melody> melodyLibrary;
    GameOptions gameOptions;
    TimingChoices timingChoices;
    std::optional<TimingRun> timingRun;
    std::optional<PlayedNote> detected;
    // A key let go before the next tick judged it: it is judged first, then cleared.
    bool detectedJudged = false;
    bool clearAfterJudging = false;
    bool silent = true;
    intonation::NoteTracker tracker;
    intonation::QuestionTuning tuning;
    std::size_t tuningIndex = 0;
    long tuningMidi = 0;
    bool tuningPending = false;

    std::int64_t holdOffUntil = 0; // no judging before: the program's own sounds
    std::int64_t answerStart = 0;  // when the current question note became answerable
    std::int64_t attackAt = -1;    // when the latest note was struck; -1 before any
    // Notes begun from then on answer the current question: the verdict that completed the one
    // before, else when it was posed.
    std::int64_t answersFrom = 0;
    std::optional<std::int64_t> completedAt;
    std::int64_t detectedOnsetAt = 0; // where the detected note began, on the flow's clock
    bool onsetPending = false;        // an onset came: the next note heard is a new one
    bool newsSounding = false;
    std::optional<ShownNote> judgedMark; // the last judged note, shown until the next question // a
                                         // level's notes are shown and played
    bool questionNotePlaying = false;
    bool questionWaitsForSound = false; // the sounds were not loaded when it was posed
    bool replayAfterWrong = false;
    bool setupReported = false; // setupInUse was sent for the current question
};
