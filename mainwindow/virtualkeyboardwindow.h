#pragma once

// The floating window of the computer keyboard: its 18 keys, octave and velocity, and the key
// capture that turns letters typed in the main window (or a window allowed to, such as the MIDI
// player) into notes. It shows when the keyboard opens as an input and hides when it closes.

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class VirtualKeyboard;

class QSettings;

class VirtualKeyboardWindow : public QWidget
{
    Q_OBJECT

public:
    // Keeps its place on the screen in `store`.
    VirtualKeyboardWindow(VirtualKeyboard& keyboard, QSettings& store, QWidget* mainWindow,
                          bool onWayland);
    ~VirtualKeyboardWindow() override;

    void allowKeysIn(QWidget* window);
    void disallowKeysIn(QWidget* window);
    void setDialogActive(bool active);
    bool isPaused() const;
    bool takesKeysFrom(QWidget* widget) const;
    // Moves out from over `window`: below, above, right or left of it, whichever overlaps least.
    void keepClearOf(const QWidget* window);

signals:
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateLabels();
    void updatePaused();
    void keepClearOfAllowed();
    void restorePosition();
    void savePosition() const;

    VirtualKeyboard& keyboard;
    QSettings& store;
    QWidget* mainWindow;
    bool wayland;
    std::vector<QPointer<QWidget>> allowed;
    bool dialogActive = false;
    bool positionRestored = false;

    QPushButton* cmdOctaveDown = nullptr;
    QPushButton* cmdOctaveUp = nullptr;
    QLabel* lblRange = nullptr;
    QLabel* lblVelocity = nullptr;
    QLabel* lblHint = nullptr;
};
