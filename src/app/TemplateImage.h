#pragma once
// A toolbar template: a one-page PDF whose shapes' coverage (alpha) is the image; the colour is
// the toolbar's own. GUI thread or any thread (no widgets involved).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace TemplateImage {

// The template drawn at size (in device-independent pixels) times devicePixelRatio, tinted;
// null for empty or unreadable bytes.
QImage render(const QByteArray& pdf, QSize size, qreal devicePixelRatio, const QColor& tint);

} // namespace TemplateImage
