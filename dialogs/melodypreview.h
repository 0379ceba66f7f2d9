#pragma once

// Shows a tune on a small staff and plays it in its rhythm and tempo, for the melody dialogs.

#include "music/abc.h"
#include "music/note.h"

#include <QElapsedTimer>
#include "storage/instruments.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

class NotePlayer;
class QLabel;
class QPushButton;
class QWidget;
class ScoreWidget;

class MelodyPreview : public QObject
{
    Q_OBJECT

public:
    MelodyPreview(ScoreWidget* staff, QPushButton* play, NotePlayer* player,
                  QObject* parent = nullptr);
    ~MelodyPreview() override;

    // How loud the tune is played, 0 to 1: the program's volume for its own sounds.
    void setVolume(float value) { volume = value; }
    // The instrument the tune is shown and played for, moved by octaves into its range.
    void setInstrument(const InstrumentTuning& played);

    // The two controls that go with a preview in both melody dialogs: the Play button and the
    // note under the staff.
    static QPushButton* makePlayButton(QWidget* parent);
    static QLabel* makeStaffNote(QWidget* parent);

    void show(const std::optional<abc::Tune>& tune);
    bool isPlaying() const { return playing; }
    const std::vector<std::int64_t>& startsMs() const { return starts; }
    const std::vector<int>& durationsMs() const { return durations; }

public slots:
    void stop();
    void onPlayClicked();
    void playNext();

private:
    ScoreWidget* staff;
    QPushButton* playButton;
    NotePlayer* player;
    QTimer timer;
    QElapsedTimer clock;
    bool playing = false;
    std::size_t position = 0;
    std::vector<int> notes;
    std::vector<music::Note> shown;
    std::vector<std::int64_t> starts;
    std::vector<int> durations;
    float volume = 1.0f;
    InstrumentTuning instrument = kInstrumentTuning().front();
};
