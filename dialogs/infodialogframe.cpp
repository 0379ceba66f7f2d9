/*
 * Supplies the pieces of a shared dialog frame as free functions; the widgets get the given
 * parent, which owns them, and arranging them in a layout is left to the caller.
 */
#include "dialogs/infodialogframe.h"

#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>

namespace infodialog {

void setUpWindow(QDialog& dialog, const QString& name)
{
    // CustomizeWindowHint drops the default title-bar buttons, leaving the title and the close
    // button listed here.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(QStringLiteral("%1 - %2").arg(QStringLiteral("Pelicorda"), name));
}

QLabel* titleLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblTitle"));
    QFont font = label->font();
    font.setPointSize(kTitlePointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QTextBrowser* page(QWidget* parent, int minimumHeight)
{
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(QStringLiteral("txtPage"));
    browser->setAccessibleName(QObject::tr("Page"));
    browser->setReadOnly(true);
    browser->setOpenExternalLinks(true);
    browser->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    browser->setMinimumHeight(minimumHeight);
    return browser;
}

QDialogButtonBox* closeButton(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Can't read" << path;
        // An empty file gives the same result, so the warning is the one sign of a failure.
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace infodialog
