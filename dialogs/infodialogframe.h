#pragma once

// The frame the information dialogs share (Getting Started, Game Mode Info, About, What's New):
// a window with only a title and a close button, a bold title at the top, a read-only rich-text
// page on a transparent background, and a Close button.

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QTextBrowser;
class QWidget;

namespace infodialog {

inline constexpr int kTitlePointSize = 15;

// Window flags and title "Pelicorda - <name>".
void setUpWindow(QDialog& dialog, const QString& name);
QLabel* titleLabel(QWidget* parent, const QString& text);
QTextBrowser* page(QWidget* parent, int minimumHeight);
QDialogButtonBox* closeButton(QDialog& dialog);
// A whole text file (a resource or on disk) as UTF-8; empty, with the warning "Can't read" and
// the path, when it cannot be read.
QString readText(const QString& path);

} // namespace infodialog
