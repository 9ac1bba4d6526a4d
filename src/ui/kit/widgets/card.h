#pragma once

// A card: a rounded surface holding a column of content. Its look is the theme's: plain
// (a surface on the page), outlined (with a hairline border) or tint (a light brand-coloured
// box for tips and explanations).

#include <QFrame>

class QVBoxLayout;

namespace ui::kit {

class Card : public QFrame
{
    Q_OBJECT
public:
    enum class Look { Plain, Outlined, Tint };

    explicit Card(QWidget *parent = nullptr, Look look = Look::Plain);

    // The column the card's content goes in.
    QVBoxLayout *body() const { return _body; }

private:
    QVBoxLayout *_body;
};

} // namespace ui::kit
