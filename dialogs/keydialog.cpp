/*
 * Lets the player pick a key signature as a count of fifths on a circle widget. The circle's
 * signals write each pick into chosen, which fifths() returns; a caller sets the starting key with
 * setFifths() before showing the dialog. Cancel does not restore the earlier key, so the dialog's
 * result must be checked before fifths() is used.
 */
#include "dialogs/keydialog.h"

#include "widgets/circleoffifths.h"

#include <QDialogButtonBox>
#include <QLabel>

KeyDialog::KeyDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Choose Key"));
    // The children are placed by fixed coordinates without a layout, so the window must not be
    // resized. The circle, for example, ends at 30 + 471 = 501, above the note at 530.
    setFixedSize(656, 644);
    circle = new CircleOfFifthsWidget(this);
    circle->setObjectName(QStringLiteral("circleOfFifthsWidget"));
    circle->setGeometry(30, 30, 591, 471);
    circle->setMinimumHeight(471);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lblNoteReModes"));
    note->setGeometry(30, 530, 591, 61);
    note->setTextFormat(Qt::RichText);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);
    note->setText(tr("<html><head/><body><p><span style=\" font-weight:700;\">Note! </span>The key "
                     "letters on the circle "
                     "of fifths represent major (uppercase) and minor (lowercase) keys. If you are "
                     "using a <span "
                     "style=\" font-weight:700;\">mode</span> (e.g. Dorian) then selecting "
                     "&quot;C&quot; will <span "
                     "style=\" font-weight:700;\">not</span> select &quot;C Dorian&quot; - C "
                     "Dorian has two flats, "
                     "so you'd want to choose B\u266D/g.</p></body></html>"));
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setGeometry(450, 590, 181, 32);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(circle, &CircleOfFifthsWidget::keySelected, this,
            [this](int picked) { chosen = picked; });
    // Activating a key picks it and closes the dialog in one step, while selecting it just records
    // it.
    connect(circle, &CircleOfFifthsWidget::keyActivated, this, [this](int picked) {
        chosen = picked;
        accept();
    });
}

void KeyDialog::setFifths(int fifths)
{
    // The circle shows seven sharps or flats as six; the key stays as it is until the player
    // picks another.
    circle->setSelectedFifths(fifths);
    // Stored after the circle is set, so the given value stands even if the circle reports a
    // different one meanwhile.
    chosen = fifths;
}

int KeyDialog::fifths() const
{
    return chosen;
}
