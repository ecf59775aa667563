#include "app/AboutWindow.h"

#include "widgets/AppIcon.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<AboutWindow> gAbout;
// What a title bar takes beside the title: the window's icon and three buttons, with their gaps.
constexpr int kTitleBarRoom = 160;
} // namespace

AboutWindow* AboutWindow::instance() {
    if (!gAbout) gAbout = new AboutWindow;
    return gAbout;
}

AboutWindow* AboutWindow::existing() {
    return gAbout;
}

AboutWindow::AboutWindow() {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("About Vantrell"));
    setModal(false);

    icon_ = new QLabel(this);
    icon_->setPixmap(QPixmap::fromImage(AppIcon::image(128)));
    icon_->setAlignment(Qt::AlignCenter);

    name_ = new QLabel(QStringLiteral("Vantrell"), this);
    QFont f = name_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    name_->setFont(f);
    name_->setAlignment(Qt::AlignCenter);

    credits_ = new QLabel(QStringLiteral("Coded by Korvane"), this);
    credits_->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(10);
    layout->addWidget(icon_);
    layout->addWidget(name_);
    layout->addWidget(credits_);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // As wide as its title needs in a window manager's title bar, which cuts a longer one ("About…
    // ntrell"): the title in a bold face of the program's font, and the bar's icon and buttons.
    QFont title = font();
    title.setBold(true);
    layout->addStrut(QFontMetrics(title).horizontalAdvance(windowTitle()) + kTitleBarRoom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutWindow::showAndRaise() {
    show();
    raise();
    activateWindow();
}
