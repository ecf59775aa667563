#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtDebug>

#include <mutex>

namespace platform {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

MessageBoxHook& currentHook() {
    static MessageBoxHook hook;
    return hook;
}

void showBox(const QString& text) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        qWarning().noquote() << text;
        return;
    }
    auto show = [text] {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    };
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

} // namespace

void MsgBox(const QString& text) {
    MessageBoxHook hook;
    {
        std::lock_guard lock(hookMutex());
        hook = currentHook();
    }
    if (hook)
        hook(text);
    else
        showBox(text);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(hookMutex());
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace platform
