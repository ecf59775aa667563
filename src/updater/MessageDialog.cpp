#include "updater/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace updater {

namespace {
MessageDialogHook gHook;
}

DialogButton showMessageDialog(const MessageDialogSpec& spec) {
    if (gHook) return gHook(spec);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setIcon(QMessageBox::Information);
    // The texts come from the feed: escaped, so markup in them shows as written and loads nothing.
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<b>%1</b>").arg(spec.message.toHtmlEscaped()));
    box.setInformativeText(Qt::convertFromPlainText(spec.explanation));
    QPushButton* alternate = spec.alternateButton.isEmpty()
                                 ? nullptr
                                 : box.addButton(spec.alternateButton, QMessageBox::ActionRole);
    QPushButton* cancel =
        spec.cancelButton.isEmpty() ? nullptr : box.addButton(spec.cancelButton, QMessageBox::RejectRole);
    QPushButton* action = box.addButton(spec.actionButton, QMessageBox::AcceptRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : action);
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (alternate && pressed == alternate) return DialogButton::Alternate;
    if (cancel && pressed == cancel) return DialogButton::Cancel;
    return DialogButton::Action;
}

MessageDialogHook setMessageDialogHook(MessageDialogHook hook) {
    return std::exchange(gHook, std::move(hook));
}

} // namespace updater
