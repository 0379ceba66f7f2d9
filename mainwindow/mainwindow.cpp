#include "mainwindow/mainwindow.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pelicorda"));
    resize(900, 600);
}
