#include "capture/ui/memo_control.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace capture::ui {

void memo_control::append(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // Appended lines start a line of their own unless the memo ends with an empty one;
    // one insertion keeps long listings quick.
    QTextDocument* doc = edit_->document();
    QString text = lines.join(QLatin1Char('\n'));
    if (!doc->lastBlock().text().isEmpty())
        text.prepend(QLatin1Char('\n'));
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    edit_->moveCursor(QTextCursor::End);
    edit_->ensureCursorVisible();
}

QStringList memo_control::lines() const
{
    QStringList out;
    const QTextDocument* doc = edit_->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    // A final line end (or an empty memo) makes no line of its own.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void memo_control::clear() { edit_->clear(); }

}  // namespace capture::ui
