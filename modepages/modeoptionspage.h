#pragma once

// One mode's row of options, built from what the mode says it uses (modeoptions.h): each
// control shows its option and says when the player edits it; the buttons ask the window for a
// command. The row wraps where the window is narrow.

#include "modepages/modeoptions.h"

#include <QWidget>

#include <utility>
#include <vector>

using OptionWrite = void (*)(GameOptions&, int);

class ModeOptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ModeOptionsPage(std::vector<OptionControl> controls, QWidget* parent = nullptr);

    // Each control takes its option's value, telling no one.
    void showOptions(const GameOptions& options);
    // The tunes offered (id and name, Random first with an empty id) and the one chosen; the id
    // shown, empty for Random when `chosen` is not there.
    QString setTunes(const std::vector<std::pair<QString, QString>>& tunes, const QString& chosen);

signals:
    // The player edited an option: `write` puts `value` into the game's options.
    void optionEdited(OptionWrite write, int value, OptionEffect effect);
    void tuneChosen(const QString& id);
    void commandRequested(PageCommand command);

private:
    void showEnabled();

    struct Bound
    {
        OptionControl control;
        QWidget* widget = nullptr;
    };
    std::vector<Bound> bound;
    GameOptions shown; // the options as the controls show them
};
