#pragma once

// Typing into line edits as a user does, Lao included: key events that carry their text, as
// an input method delivers them (QTest's key clicks know only ASCII).

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace cattest {

inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Clears the field with select-all and backspace, then types `text`.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(edit, text);
}

inline void typeAndEnter(QLineEdit *edit, const QString &text)
{
    type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace cattest
