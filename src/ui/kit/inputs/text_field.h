#pragma once

// A labelled one-line text field with an error line under it. The error line takes no room
// while empty. The field is always tall enough for its font's ascent and descent, so Lao
// marks above and below the line are never cut.

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui::kit {

// Names `input` after `label` for screen readers and automation (its accessible name is the
// label's text without a closing colon) and makes the label its buddy. Call it again when
// the label's text changes.
void nameInput(QWidget *input, QLabel *label);
// Names `input` by `name` where no label shows (a field that shows a placeholder instead).
void nameInput(QWidget *input, const QString &name);
// A caption (role "inputLabel") over a line edit named `key` and named after it, both added
// to `column`: a form's field in a dialog or sheet.
QLineEdit *addCaptionedEdit(const QString &key, const QString &caption, QWidget *parent, QVBoxLayout *column);

class TextField : public QWidget
{
    Q_OBJECT
public:
    // An empty `label` shows none.
    explicit TextField(const QString &label = {}, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QLabel *label() const { return _label; }
    QLabel *errorLine() const { return _error; }

    QString text() const;
    void setText(const QString &text);
    // Shows `message` under the field; an empty message hides the line.
    void setError(const QString &message);
    QString error() const;

    // The least height of a line edit with `font` that shows the text without clipping.
    static int fieldHeightFor(const QFont &font);

protected:
    bool event(QEvent *event) override;

private:
    void fitHeight();

    QLabel *_label;
    QLineEdit *_edit;
    QLabel *_error;
};

} // namespace ui::kit
