#pragma once

// Small pieces of the kitchen display: the colours that carry a meaning there (a group, an
// age, a count), a surface painted in a colour that comes from the order rather than the
// theme, and a row that reacts to a tap as a whole. Event-loop thread.

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace ui::kitchen {

// Opaque RGB colours of the display.
inline constexpr quint32 waitingColor = 0xFFF57C00;
inline constexpr quint32 cookingColor = 0xFF43A047;
inline constexpr quint32 waitingCountColor = 0xFFFFB74D;
inline constexpr quint32 cookingCountColor = 0xFF66BB6A;
inline constexpr quint32 doneCountColor = 0xFF4FC3F7;
inline constexpr quint32 takeButtonColor = 0xFF1E88E5;
inline constexpr quint32 finishButtonColor = 0xFF43A047;
inline constexpr quint32 pageColor = 0xFF121212;
inline constexpr quint32 barColor = 0xFF1E1E1E;
inline constexpr quint32 stripColor = 0xFF0A0A0A;
inline constexpr quint32 lightText = 0xFFFFFFFF;
inline constexpr quint32 noteRed = 0xFFD32F2F;
inline constexpr quint32 noteBox = 0xFFFFEBEE;
inline constexpr quint32 dimText = 0xFF9E9E9E;

// Fills `widget` with `background` and draws its text in `text`.
void paint(QWidget *widget, const QColor &background, const QColor &text);
void paintText(QWidget *widget, const QColor &text);
QLabel *glyph(const QString &icon, int px, const QColor &color, QWidget *parent);
QLabel *text(const QString &text, int px, bool bold, const QColor &color, QWidget *parent);

// A frame that emits tapped() when pressed and released inside it.
class TapFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TapFrame(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace ui::kitchen
