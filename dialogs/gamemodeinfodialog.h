#pragma once

// What a game mode is for, its options, and how its sessions are scored.

#include "games/gamemode.h"

#include <QDialog>

class GameModeInfoDialog : public QDialog
{
    Q_OBJECT

public:
    GameModeInfoDialog(QWidget* parent, GameMode mode);

    GameMode mode() const { return shown; }

    // The page: the mode's own part, then its sessions part (ending with the best-scores text).
    static QString modeHtml(GameMode mode);
    static QString sessionHtml(GameMode mode);
    static QString bestScoresText(GameMode mode);

private:
    GameMode shown;
};
