#pragma once

// The tuner: the note the program hears and how many cents it is off, on a slider the user
// cannot move, with an "In Tune" band of plus or minus five cents. It analyses nothing itself:
// it shows the pitch signals the window's question flow sees, one update per analysed frame.

#include <QDialog>

class QLabel;
class QPushButton;
class PitchSignals;
class QSlider;

class TunerDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kInTuneCents = 5;

    explicit TunerDialog(PitchSignals* source, QWidget* parent = nullptr);

    int sliderValue() const;
    bool isHandleVisible() const { return handleVisible; }
    QString noteText() const;
    QString centsText() const;

public slots:
    void onPitchDetected(double frequency, const QString& name, int cents);
    void noSoundDetected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHandleVisible(bool visible);
    int xForSliderValue(int value) const;

    QSlider* hslTuner = nullptr;
    QLabel* lblNoteName = nullptr;
    QLabel* lblCents = nullptr;
    QPushButton* cmdClose = nullptr;
    bool handleVisible = true;
};
