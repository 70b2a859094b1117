// The straightforward build of the window, as a newcomer to Qt would write it
// from the design: 100 QLabels and 100 QLineEdits at their places, two
// instruction lines and two buttons, the design's fonts and colours by name,
// the icon from a PNG, everything else Qt's defaults, and one QMessageBox on
// the window's first activation. Kept plain on purpose: it is what the start-up
// of the real program is compared with.
#include "engine/numbertable.h"
#include "ui/form1layout.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class Window : public QWidget {
public:
    Window()
    {
        setWindowTitle(QStringLiteral("KORVALIN ver 1.0  by  TARLOX software - 011/000-0000"));
        setWindowIcon(QIcon(QStringLiteral(":/korvalin-32.png")));
        setFixedSize(681, 506);
        setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        QPalette silver = palette();
        silver.setColor(QPalette::Window, QColor(192, 192, 192));
        setPalette(silver);
        setAutoFillBackground(true);

        QFont lineFont(QStringLiteral("Arial Black"), 10);
        QPalette navy = palette();
        navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
        auto* label20 =
            new QLabel(QStringLiteral("Dobijeni broj pronadjite u tablici i upamtite znak pored tog broja..."), this);
        label20->setFont(lineFont);
        label20->setPalette(navy);
        label20->move(102, 18);
        label20->adjustSize();
        auto* label10 = new QLabel(
            QStringLiteral("Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..."),
            this);
        label10->setFont(lineFont);
        label10->setPalette(navy);
        label10->move(62, 50);
        label10->adjustSize();

        for (const korvalin::NumberCell& c : korvalin::NumberTable) {
            auto* label = new QLabel(QString::number(c.number), this);
            label->move(korvalin::layout::labelPos(c));
            label->adjustSize();
            auto* edit = new QLineEdit(this);
            edit->setGeometry(QRect(korvalin::layout::cellPos(c), QSize(41, 21)));
        }

        auto* guess = new QPushButton(QStringLiteral("CIK POGODI ?!?!"), this);
        guess->setGeometry(260, 432, 185, 57);
        guess->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
        QPalette red = guess->palette();
        red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
        guess->setPalette(red);
        auto* again = new QPushButton(QStringLiteral("Ponovo???"), this);
        again->setGeometry(24, 464, 75, 25);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && !m_started) {
            m_started = true;
            QTimer::singleShot(0, this, [this] {
                QMessageBox box(this);
                box.setWindowTitle(QStringLiteral("KORVALIN ver 1.0 by TARLOX software - 011/000-0000"));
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
