#include "editors/EditorPanel.h"

#include "platform/MessageBox.h"

#include <QFileInfo>
#include <QPainter>
#include <QWidget>

namespace editors {

void setUpPanel(QWidget& w, const QString& title, QSize size) {
    w.setWindowTitle(title);
    w.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                     Qt::WindowMinimizeButtonHint);
    w.setAttribute(Qt::WA_DeleteOnClose); // closing really closes: the next use makes a new one
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.setMinimumSize(64, 64);
    w.setMaximumSize(32000, 32000);
    w.resize(size);
}

void paintPanel(QWidget& w) {
    QPainter p(&w);
    p.fillRect(w.rect(), QColor(38, 38, 40));
}

const QPixmap& stretched(QPixmap& cache, const QImage& picture, QSize canvas) {
    if (cache.size() != canvas)
        cache = QPixmap::fromImage(picture.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return cache;
}

void reportPicture(const QString& path, const QString& purpose, const QString& error) {
    platform::MsgBox(
        QStringLiteral("%1 cannot be shown for %2: %3").arg(QFileInfo(path).fileName(), purpose, error));
}

} // namespace editors
