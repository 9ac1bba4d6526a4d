// The bare window of cold_start_bench: a QApplication and one empty QWidget, linked against
// Qt Widgets alone. Writes "window <ms>" once the window has been painted, with the time since
// its main began, then ends at once.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class BareWindow : public QWidget
{
public:
    explicit BareWindow(const QElapsedTimer &sinceMain)
        : _sinceMain(sinceMain)
    { }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            // The line goes out once this paint is done, on the loop's next turn.
            QMetaObject::invokeMethod(this, [this] {
                std::fprintf(stdout, "window %.3f\n", double(_sinceMain.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                std::_Exit(0);
            }, Qt::QueuedConnection);
        }
        return handled;
    }

private:
    const QElapsedTimer &_sinceMain;
    bool _painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication application(argc, argv);
    BareWindow window(sinceMain);
    window.resize(1366, 768);
    window.show();
    return application.exec();
}
