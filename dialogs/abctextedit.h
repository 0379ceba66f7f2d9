#pragma once

// The text box of the melody editor. An edit (a paste, a drop, typing) that would make the text
// or any of its lines longer than a tune can be is refused before it reaches the box: laying out
// one line of a megabyte froze the window for minutes. The line an edit joins counts, not only
// the edit's own lines, so no run of pastes that are each allowed builds such a line. Beyond
// these sizes no tune reads anyway (a tune holds at most ten thousand notes, and a stored value
// at most a mebibyte).

#include <QList>
#include <QPlainTextEdit>
#include <QUrl>

class AbcTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxTextChars = 1024 * 1024;
    static constexpr qsizetype kMaxLineChars = 32 * 1024;

    using QPlainTextEdit::QPlainTextEdit;

    // Whether `text` may be put in place of the selection: the text and the lines it makes,
    // with what stands before and after the selection on its lines, stay within the limits.
    bool accepts(const QString& text) const;

    // The local files among dropped or pasted data, as URLs (which keep a name's own bytes);
    // empty when it holds none.
    static QList<QUrl> localFiles(const QMimeData* source);

signals:
    // A paste or drop was refused; `why` says so in a sentence for the player.
    void refused(const QString& why);
    // Files were dropped on the box: they are tunes to read, not text to insert.
    void filesDropped(const QList<QUrl>& files);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void refuse();
};
