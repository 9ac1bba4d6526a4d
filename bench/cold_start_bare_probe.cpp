// The bare window of cold_start_bench: a QApplication and one empty QWidget, linked against
// Qt Widgets alone. Writes "window" once the window has been painted, then ends at once.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class BareWindow : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            // The line goes out once this paint is done, on the loop's next turn.
            QMetaObject::invokeMethod(this, [] {
                std::fputs("window\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            }, Qt::QueuedConnection);
        }
        return handled;
    }

private:
    bool _painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(1366, 768);
    window.show();
    return application.exec();
}
