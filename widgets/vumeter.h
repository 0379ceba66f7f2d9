#pragma once

// The input-level bar beside the listening button: the level on a scale from -60 to 0 dBFS,
// the noise floor and the level a note must pass to be heard. It classifies what it sees and
// explains it in its tool tip: clipping, a very noisy input, notes played too quietly to
// count, a high background noise, or normal. It draws what it is fed; it analyses nothing
// else. GUI thread only.

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <span>

class VuMeter : public QWidget
{
    Q_OBJECT

public:
    enum LevelState
    {
        Normal = 0,
        TooQuiet = 1,
        Clipping = 2,
        NoisyInput = 3,
        NoisyBackground = 4
    };
    Q_ENUM(LevelState)

    static constexpr float kBottomDb = -60.0f;
    static constexpr float kHotDb = -12.0f; // the second marker: louder may clip
    static constexpr float kClipDb = -1.0f; // a peak this close to full scale clips
    static constexpr float kFallDbPerSecond = 24.0f;
    static constexpr qint64 kHoldMs = 1500; // how long a clip or a near miss is shown
    static constexpr float kNoisyInputDb = -30.0f;
    static constexpr float kNoisySetDb = -40.0f;   // a floor above this is a noisy background
    static constexpr float kNoisyClearDb = -42.0f; // until it falls to this

    explicit VuMeter(QWidget* parent = nullptr);

    void setSamples(std::span<const float> samples);
    void setLevels(float rmsDb, float peakDb);
    float nearMissDb() const;
    float dbToX(float db, const QRectF& rect) const;
    LevelState state() const { return current; }
    float levelDb() const { return level; }
    bool isDimmed() const { return dimmed; }
    // The high-background-noise latch: set once the floor was found high, until it falls.
    bool isBackgroundNoisy() const { return noisyLatch; }
    // The advice shown for a state.
    static QString toolTipFor(LevelState state);
    // Milliseconds of a monotonic clock, for tests that move time on.
    void setClock(std::function<qint64()> now) { clockOverride = std::move(now); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setFloor(float floorDb, float thresholdDb);
    void setDimmed(bool dimmed);
    void reset();

signals:
    void levelStateChanged(VuMeter::LevelState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateState(qint64 nowMs);
    void trackQuietEvents(float db, qint64 nowMs);

    float level = kBottomDb;
    float floor = kBottomDb;
    float threshold = kBottomDb;
    bool floorKnown = false;
    bool noisyLatch = false;
    bool dimmed = false;
    bool inEvent = false;
    float eventPeakDb = kBottomDb;
    QElapsedTimer clock;
    qint64 lastUpdateMs = 0;
    qint64 lastClipMs = -1;
    qint64 lastNearMissMs = -1;
    LevelState current = Normal;

    qint64 nowMs() const;
    std::function<qint64()> clockOverride;
};
