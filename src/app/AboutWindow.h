#pragma once
// The About panel: the program's icon and name and its credits. One panel, created on first
// use; closing it only hides it. GUI thread only.

#include <QDialog>

class QLabel;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    static AboutWindow* instance();
    static AboutWindow* existing();
    void showAndRaise();

    QLabel* nameLabel() const { return name_; }
    QLabel* creditsLabel() const { return credits_; }
    QLabel* iconLabel() const { return icon_; }

private:
    AboutWindow();
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* credits_ = nullptr;
};
