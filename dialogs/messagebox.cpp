/*
 * Builds a modal dialog on the stack, runs it and returns the number of the button that ended it.
 * The icon and texts form the upper part, and a row of buttons made from the requested set forms
 * the lower one. Each button closes the box with its own standard value, which is what the caller
 * gets back.
 */
#include "dialogs/messagebox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;
constexpr int kTextMinimumWidth = 420;

} // namespace

int showMessageBox(QWidget* parent, const QString& title, const QString& text,
                   const QString& detail, int buttons, int defaultButton)
{
    QDialog box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title);
    auto* outer = new QVBoxLayout(&box);
    outer->setContentsMargins(0, 0, 0, 0);
    // The box takes the size its contents ask for and cannot be resized, so a longer text makes it
    // taller.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(24, 20, 24, 20);
    upper->setSpacing(16);
    auto* icon = new QLabel(&box);
    icon->setPixmap(
        box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize));
    upper->addWidget(icon, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* lblText = new QLabel(text, &box);
    lblText->setObjectName(QStringLiteral("lblText"));
    QFont bold = lblText->font();
    bold.setBold(true);
    lblText->setFont(bold);
    lblText->setWordWrap(true);
    // A wrapped label can shrink to a narrow column, and the layout takes its size from the
    // labels, so a minimum width keeps the lines readable.
    lblText->setMinimumWidth(kTextMinimumWidth);
    column->addWidget(lblText);
    if (!detail.isEmpty()) {
        auto* lblDetail = new QLabel(detail, &box);
        lblDetail->setObjectName(QStringLiteral("lblDetail"));
        lblDetail->setWordWrap(true);
        lblDetail->setMinimumWidth(kTextMinimumWidth);
        column->addWidget(lblDetail);
    }
    upper->addLayout(column);
    outer->addLayout(upper);

    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(24, 0, 24, 20);
    lower->addStretch(1);
    // Stays empty for a value of `buttons` outside the three known ones, which gives a box without
    // buttons.
    std::vector<QMessageBox::StandardButton> set;
    if (buttons == kButtonsOk)
        set = {QMessageBox::Ok};
    else if (buttons == kButtonsOkCancel)
        set = {QMessageBox::Ok, QMessageBox::Cancel};
    else if (buttons == kButtonsYesNo)
        set = {QMessageBox::Yes, QMessageBox::No};
    for (const auto standard : set) {
        const QString label = standard == QMessageBox::Ok       ? QDialog::tr("OK")
                              : standard == QMessageBox::Cancel ? QDialog::tr("Cancel")
                              : standard == QMessageBox::Yes    ? QDialog::tr("Yes")
                                                                : QDialog::tr("No");
        auto* button = new QPushButton(label, &box);
        // The name carries the standard button's number, so OK is "button1024" in whatever
        // language the label is shown.
        button->setObjectName(QStringLiteral("button%1").arg(int(standard)));
        // When `defaultButton` is not in the set, no button becomes the default.
        const bool isDefault = standard == defaultButton;
        button->setDefault(isDefault);
        // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
        // would then take Enter from the chosen default.
        button->setAutoDefault(isDefault);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, standard] {
            // Yes, No and Cancel report themselves; anything else is OK.
            box.done(standard == QMessageBox::Yes || standard == QMessageBox::No ||
                             standard == QMessageBox::Cancel
                         ? int(standard)
                         : int(QMessageBox::Ok));
        });
        lower->addWidget(button);
    }
    outer->addLayout(lower);
    // Returns the value given to done(). Escape or closing the window rejects the dialog instead,
    // which yields 0.
    return box.exec();
}

QString ownFileText(const QString& shown)
{
    return QCoreApplication::translate("MessageBox",
                                       "%1 is one of Pelicorda's own files (its settings, practice "
                                       "history or log). Please choose another name or folder.")
        .arg(shown);
}
