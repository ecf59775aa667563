/*
 * Asks for a preset name in a small modal dialog and hands the cleaned name to
 * GlobalFunctions::UserPreset_Save(). ShowModal() builds the dialog, centres it and runs it
 * through the batch hooks; the Save handler checks the input and closes the dialog only once a
 * name has been passed on.
 */
#include "batch/UserPresetWindow.h"

#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "batch/UserPresetFile.h"
#include "platform/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

UserPresetWindow::UserPresetWindow(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName("UserPresetWindow");
    setWindowTitle(QStringLiteral("Save User Preset"));
    setFixedSize(438, 112);
    setAttribute(Qt::WA_DeleteOnClose, false); // the opener owns it; each opening makes a new one

    Label1 = new QLabel(QStringLiteral("User Preset Name:"), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 29, 129, 20);

    userpresetfield = new QLineEdit(this);
    userpresetfield->setObjectName("userpresetfield");
    userpresetfield->setGeometry(149, 28, 269, 25);

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName("PushButton2");
    PushButton2->setGeometry(236, 72, 80, 20);
    // Without this, Cancel would become the default button while it has the focus, and Return
    // would press it instead of Save.
    PushButton2->setAutoDefault(false);

    PushButton1 = new QPushButton(QStringLiteral("Save"), this);
    PushButton1->setObjectName("PushButton1");
    PushButton1->setGeometry(338, 72, 80, 20);
    PushButton1->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &UserPresetWindow::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &UserPresetWindow::PushButton2_Action);
    // Escape rejects the dialog, as Cancel does.

    setTabOrder(PushButton1, PushButton2);
    // The order is Save, Cancel, name field and round again, so Tab from the field, where typing
    // starts, leads to Save.
    setTabOrder(PushButton2, userpresetfield);
    userpresetfield->setFocus();
}

void UserPresetWindow::ShowModal(QWidget* parent) {
    // Lives on the stack, so it must not delete itself on closing, and execDialog() may return
    // only when the dialog is done.
    UserPresetWindow dialog(parent);
    // Centred on the screen of its parent window.
    if (const QScreen* screen = parent ? parent->screen() : dialog.screen())
        dialog.move(screen->availableGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    batch::batchHooks().execDialog(&dialog);
}

// Characters are dropped, not replaced: a*b/c becomes abc. A ":" passes here and is removed when
// the file name is built.
QString UserPresetWindow::cleanName(const QString& typed) {
    QString name = typed;
    name.remove('"');
    name.remove('/');
    name.remove('*');
    return name;
}

void UserPresetWindow::PushButton1_Action() {
    const QString typed = userpresetfield->text();
    if (typed.isEmpty()) {
        platform::MsgBox(QStringLiteral("User Preset name is empty.\n\nPlease enter a user preset name."));
        // Leaving without accept() keeps the dialog open for another try.
        return;
    }
    // The length test and the save both use this cleaned name, so dropped characters do not count
    // towards the limit.
    const QString name = cleanName(typed);
    // Refused here, so the user can shorten it without typing it again.
    if (batch::presetNameTooLong(name)) {
        platform::MsgBox(batch::presetNameTooLongMessage());
        return;
    }
    GlobalFunctions::UserPreset_Save(name);
    accept();
}

void UserPresetWindow::PushButton2_Action() {
    reject();
}
