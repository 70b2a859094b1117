// The two-window floor for start-up: a fixed 681 by 506 silver window with no
// controls, and one QMessageBox opened on the window's first activation. Any
// program that must show, paint and activate its window before its first box
// pays at least this.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

class Window : public QWidget {
public:
    Window()
    {
        setWindowTitle(QStringLiteral("KORVALIN"));
        setFixedSize(681, 506);
        QPalette silver = palette();
        silver.setColor(QPalette::Window, QColor(192, 192, 192));
        setPalette(silver);
        setAutoFillBackground(true);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && !m_started) {
            m_started = true;
            QTimer::singleShot(0, this, [this] {
                QMessageBox box(this);
                box.setWindowTitle(QStringLiteral("KORVALIN"));
                box.setText(QStringLiteral("Zamisli jedan dvocifreni broj..."));
                box.exec();
            });
        }
        return QWidget::event(e);
    }

private:
    bool m_started = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.show();
    return app.exec();
}
