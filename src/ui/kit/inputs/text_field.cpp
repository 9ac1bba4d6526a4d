#include "ui/kit/inputs/text_field.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/style_role.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui::kit {

namespace {

// The theme's padding (14 px) and border (2 px) of a line edit, top plus bottom (see
// AppTheme), and the 1 px margin a line edit keeps inside them above and below its text.
constexpr int kFieldChrome = 2 * 14 + 2 * 2 + 2 * 1;

} // namespace

void nameInput(QWidget *input, const QString &name)
{
    QString text = name.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    input->setAccessibleName(text.trimmed());
}

void nameInput(QWidget *input, QLabel *label)
{
    label->setBuddy(input);
    nameInput(input, ui::plainText(label));
}

QLineEdit *addCaptionedEdit(const QString &key, const QString &caption, QWidget *parent, QVBoxLayout *column)
{
    auto *label = new QLabel(caption, parent);
    setRole(label, QStringLiteral("inputLabel"));
    column->addWidget(label);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    nameInput(edit, label);
    column->addWidget(edit);
    return edit;
}

TextField::TextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(this))
    , _edit(new QLineEdit(this))
    , _error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    setTone(_label, Tone::Body);
    ui::setWrappedText(_label, label);
    _label->setVisible(!label.isEmpty());
    nameInput(_edit, _label);
    layout->addWidget(_label);
    layout->addWidget(_edit);
    setTone(_error, Tone::Error);
    _error->setWordWrap(true);
    _error->hide();
    layout->addWidget(_error);
    setFocusProxy(_edit);
    fitHeight();
}

QString TextField::text() const
{
    return _edit->text();
}

void TextField::setText(const QString &text)
{
    _edit->setText(text);
}

void TextField::setError(const QString &message)
{
    ui::setWrappedText(_error, message);
    _error->setVisible(!message.isEmpty());
}

QString TextField::error() const
{
    return ui::plainText(_error);
}

int TextField::fieldHeightFor(const QFont &font)
{
    const QFontMetrics metrics(font);
    // Lao stacks vowels and tone marks above and below the line: leave the font's full
    // ascent and descent, and its leading, inside the padding.
    return metrics.ascent() + metrics.descent() + qMax(0, metrics.leading()) + kFieldChrome;
}

bool TextField::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::Polish)
        fitHeight();
    return QWidget::event(event);
}

void TextField::fitHeight()
{
    _edit->setMinimumHeight(fieldHeightFor(_edit->font()));
}

} // namespace ui::kit

#include "moc_text_field.cpp"
