#pragma once
// The preset-name dialog: the user names a new user preset; Save cleans the name and writes the
// preset from the current settings, Cancel leaves. The dialog exists only while it is shown: it
// is created anew, with an empty name, for every opening. GUI thread only.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class UserPresetWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserPresetWindow(QWidget* parent = nullptr);

    // Opens a new dialog modally over parent (through the dialog seam) and returns when it closed.
    static void ShowModal(QWidget* parent);

    // The name as it reaches the preset writer: every double quote, "/" and "*" removed.
    static QString cleanName(const QString& typed);

    QLabel* Label1 = nullptr;
    QLineEdit* userpresetfield = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton1 = nullptr;

    void PushButton1_Action();
    void PushButton2_Action();
};
