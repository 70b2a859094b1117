// The floor for start-up: Qt Widgets showing one message box and nothing else.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMessageBox box;
    box.setText(QStringLiteral("Zamisli jedan dvocifreni broj..."));
    return box.exec();
}
