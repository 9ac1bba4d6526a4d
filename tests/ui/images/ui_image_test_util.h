#pragma once

// Helpers for driving image dialogs offscreen: start a task, find its dialog by objectName,
// let it finish.

#include "support/async_test.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <optional>

namespace uitest {

template <typename T> struct Pending
{
    std::optional<T> value;
    bool done = false;
};

// Starts `task` and stores its result; the caller spins until `done`.
template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, Pending<T> *out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

template <typename W> W *findTopLevel(const QString &name)
{
    W *found = nullptr;
    testsupport::spinUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *typed = qobject_cast<W *>(w);
                    typed && w->objectName() == name && w->isVisible()) {
                found = typed;
                return true;
            }
        }
        return false;
    });
    return found;
}

inline QByteArray png(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

inline QImage solid(int w, int h, QColor c = Qt::blue)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

} // namespace uitest
