/*
 * Turns a mode's list of OptionControl values into widgets and carries values both ways. An edit
 * is first written into the page's own copy, `shown`, then sent out as the `write` function with
 * its value, so the receiver can apply it to the game's options without knowing which control it
 * was. In the other direction showOptions replaces the copy and sets the widgets with their
 * signals blocked, so showing is not mistaken for editing. The tune chooser stands apart: setTunes
 * fills it and it reports an id.
 */
#include "modepages/modeoptionspage.h"

#include "widgets/flowlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// A choice cut short ("Root positior") reads as another: each combo is at least as wide as the
// item it shows now.
void keepCurrentTextWhole(QComboBox* box)
{
    // `least` is the minimum width at the time of this call, so the caller must set its own floor
    // first. Keeping that first value lets the box become narrower again after a long item;
    // reading minimumWidth() on each run would only let it grow.
    const auto fit = [box, least = box->minimumWidth()] {
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()),
                         box->fontMetrics().height());
        // The style adds the frame and the arrow to the width of the text.
        box->setMinimumWidth(std::max(
            least,
            box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width()));
    };
    fit();
    // The box is also the context object, so the connection ends with it and `fit` can't run on a
    // deleted box.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, fit);
}

} // namespace

ModeOptionsPage::ModeOptionsPage(std::vector<OptionControl> controls, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new FlowLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    using Kind = OptionControl::Kind;
    for (OptionControl& c : controls) {
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Kind::Label:
            widget = new QLabel(c.text, this);
            break;
        case Kind::Choice:
        case Kind::TuneChoice: {
            auto* box = new QComboBox(this);
            // Filling the box selects its first item. The edit handlers are connected further
            // down, so this is not reported as an edit.
            box->addItems(c.items);
            box->setMinimumWidth(c.leastWidth);
            keepCurrentTextWhole(box);
            // The tune chooser has no `write`, so it must not get the handler below, which calls
            // it unchecked.
            if (c.kind == Kind::TuneChoice)
                connect(box, &QComboBox::currentIndexChanged, this, [this, box](int index) {
                    emit tuneChosen(box->itemData(index).toString());
                });
            else
                connect(box, &QComboBox::currentIndexChanged, this, [this, c](int index) {
                    // The handlers capture a copy of `c`, as the loop moves the original away at
                    // its end. The copy of the options is updated before the signal goes out, so
                    // the page already agrees with the edit when listeners run.
                    c.write(shown, index);
                    // Only edits of a choice refresh the buttons, so an `enabled` test has to
                    // depend on choices alone to follow edits at once.
                    showEnabled();
                    emit optionEdited(c.write, index, c.effect);
                });
            widget = box;
            break;
        }
        case Kind::Number: {
            auto* spin = new QSpinBox(this);
            // Setting the range can change the value: 2 to 8 lifts the initial 0 to 2. Connecting
            // afterwards keeps that from going out as an edit.
            spin->setRange(c.low, c.high);
            spin->setSuffix(c.suffix);
            spin->setSpecialValueText(c.specialValue);
            connect(spin, &QSpinBox::valueChanged, this, [this, c](int value) {
                c.write(shown, value);
                emit optionEdited(c.write, value, c.effect);
            });
            widget = spin;
            break;
        }
        case Kind::Switch: {
            auto* check = new QCheckBox(c.text, this);
            connect(check, &QCheckBox::toggled, this, [this, c](bool on) {
                c.write(shown, on ? 1 : 0);
                emit optionEdited(c.write, on ? 1 : 0, c.effect);
            });
            widget = check;
            break;
        }
        case Kind::Button: {
            auto* button = new QPushButton(c.text, this);
            connect(button, &QPushButton::clicked, this,
                    [this, command = c.command] { emit commandRequested(command); });
            widget = button;
            break;
        }
        }
        // The name may be empty but not null, as its first character is read here.
        if (*c.name)
            widget->setObjectName(QLatin1String(c.name));
        widget->setToolTip(c.toolTip);
        row->addWidget(widget);
        // Must stay the last use of `c` in the loop, since the move empties its strings.
        bound.push_back({std::move(c), widget});
    }
}

void ModeOptionsPage::showOptions(const GameOptions& options)
{
    shown = options;
    using Kind = OptionControl::Kind;
    for (const Bound& b : bound) {
        // Passes over labels, buttons and the tune chooser, which show no option.
        if (!b.control.read)
            continue;
        // Without this, each value set here would come back as optionEdited, and most options ask
        // for a new game.
        const QSignalBlocker quiet(b.widget);
        const int value = b.control.read(options);
        if (b.control.kind == Kind::Choice)
            static_cast<QComboBox*>(b.widget)->setCurrentIndex(value);
        else if (b.control.kind == Kind::Number)
            static_cast<QSpinBox*>(b.widget)->setValue(value);
        else if (b.control.kind == Kind::Switch)
            static_cast<QCheckBox*>(b.widget)->setChecked(value != 0);
    }
    showEnabled();
}

void ModeOptionsPage::showEnabled()
{
    for (const Bound& b : bound)
        if (b.control.enabled)
            b.widget->setEnabled(b.control.enabled(shown));
}

QString ModeOptionsPage::setTunes(const std::vector<std::pair<QString, QString>>& tunes,
                                  const QString& chosen)
{
    for (const Bound& b : bound) {
        if (b.control.kind != OptionControl::Kind::TuneChoice)
            continue;
        auto* box = static_cast<QComboBox*>(b.widget);
        // Clearing and refilling moves the current index, which would otherwise send tuneChosen
        // for tunes nobody picked.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const auto& [id, name] : tunes)
            box->addItem(name, id);
        // findData gives -1 for an id that is no longer there, and max turns that into 0, the
        // first entry. With no tunes at all, the id returned is empty.
        const int index = std::max(0, box->findData(chosen));
        box->setCurrentIndex(index);
        return box->itemData(index).toString();
    }
    return {};
}
