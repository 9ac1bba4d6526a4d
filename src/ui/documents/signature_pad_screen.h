#pragma once

// A full page to draw a signature on with a finger, a pen or the mouse. It closes with the
// signature as base64 PNG text (see SignatureStrokes), or with nothing when it is left by back
// or saved with dots only.

#include "ui/documents/signature_pad_model.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace ui::documents {

// The drawing area's own layer: it takes the drags and paints the strokes, nothing else.
class SignatureCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit SignatureCanvas(QWidget *parent = nullptr);
    SignatureStrokes &strokes() { return _strokes; }

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    SignatureStrokes _strokes;
};

class SignaturePadScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SignaturePadScreen(QWidget *parent = nullptr);

    SignatureCanvas *canvas() const { return _canvas; }
    bool isSaving() const { return _saving; }
    void save();

Q_SIGNALS:
    // Once, when the page closes.
    void finished(std::optional<QString> signature);

private:
    void finish(std::optional<QString> result);
    void refresh();

    SignatureCanvas *_canvas;
    QPushButton *_clear;
    QPushButton *_save;
    bool _saving = false;
    bool _finished = false;
};

} // namespace ui::documents
