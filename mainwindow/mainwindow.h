#pragma once

#include <QMainWindow>

// The program's one window. It grows with the listening, game and view parts.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};
