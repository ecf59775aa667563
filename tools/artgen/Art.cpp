// The HUD look: dark translucent caps with a light rim, light marks, a round light knob.
#include "Art.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace art {

bool savePicture(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QImageWriter writer(path, name.endsWith(QLatin1String(".png")) ? "png" : "tiff");
    if (!writer.write(image)) {
        std::fprintf(stderr, "vantrell_artgen: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

namespace {

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void paint(QImage& image, const std::function<void(QPainter&)>& f) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    f(p);
}

// A pill of the full cap-middle-cap width, cut into its three pieces afterwards.
QImage capsule(int w, int h, qreal radius, bool pushed) {
    QImage image = canvas(w, h);
    paint(image, [&](QPainter& p) {
        QLinearGradient fill(0, 0, 0, h);
        if (pushed) {
            fill.setColorAt(0, QColor(125, 125, 125, 235));
            fill.setColorAt(1, QColor(85, 85, 85, 235));
        } else {
            fill.setColorAt(0, QColor(62, 62, 62, 215));
            fill.setColorAt(1, QColor(24, 24, 24, 215));
        }
        const QRectF r(0.5, 0.5, w - 1.0, h - 2.0);
        p.setPen(QPen(QColor(205, 205, 205, 170), 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        // Soft highlight under the top rim.
        p.setPen(QPen(QColor(255, 255, 255, pushed ? 60 : 35), 1.0));
        p.drawLine(QPointF(radius, 1.5), QPointF(w - radius, 1.5));
    });
    return image;
}

bool saveSlices(const QImage& whole, int leftWidth, int rightWidth, const QString& folder,
                const QString& left, const QString& middle, const QString& right) {
    const int h = whole.height();
    return savePicture(whole.copy(0, 0, leftWidth, h), folder, left) &&
           savePicture(whole.copy(leftWidth, 0, 1, h), folder, middle) &&
           savePicture(whole.copy(leftWidth + 1, 0, rightWidth, h), folder, right);
}

bool buttons(const QString& folder) {
    // Left cap 10, middle 1, right cap 10; 20 high (caption baseline 13).
    return saveSlices(capsule(21, 20, 9, false), 10, 10, folder, "but-left-active.tiff",
                      "but-middle-active.tiff", "but-right-active.tiff") &&
           saveSlices(capsule(21, 20, 9, true), 10, 10, folder, "but-left-push.tiff", "but-middle-push.tiff",
                      "but-right-push.tiff");
}

bool popups(const QString& folder) {
    // Left cap 6, middle 1, right cap 19 carrying the up/down arrows; 20 high (text baseline 13).
    for (bool pushed : {false, true}) {
        QImage whole = capsule(26, 20, 5, pushed);
        paint(whole, [&](QPainter& p) {
            p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
            p.drawLine(QPointF(8.5, 3), QPointF(8.5, 16)); // divider before the arrows
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(235, 235, 235));
            const qreal cx = 17.0;
            p.drawPolygon(QPolygonF({QPointF(cx - 3, 8), QPointF(cx + 3, 8), QPointF(cx, 4.5)}));
            p.drawPolygon(QPolygonF({QPointF(cx - 3, 11), QPointF(cx + 3, 11), QPointF(cx, 14.5)}));
        });
        const QString state = pushed ? "push" : "active";
        if (!saveSlices(whole, 6, 19, folder, "hud-popup-left-" + state + ".tiff",
                        "hud-popup-middle-" + state + ".tiff", "hud-popup-right-" + state + ".tiff"))
            return false;
    }
    return true;
}

bool slider(const QString& folder) {
    // Track pieces 3 | 1 | 3 wide, 9 high, drawn at y 3: the groove sits on rows 6..9 of the slider,
    // centred on the 15-pixel knob.
    QImage track = canvas(7, 9);
    paint(track, [](QPainter& p) {
        p.setPen(QPen(QColor(170, 170, 170, 140), 1.0));
        p.setBrush(QColor(0, 0, 0, 170));
        p.drawRoundedRect(QRectF(0.5, 3.0, 6.0, 3.5), 1.8, 1.8);
    });
    QImage knob = canvas(15, 15);
    paint(knob, [](QPainter& p) {
        QRadialGradient g(QPointF(6.0, 5.0), 9.0);
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(190, 190, 190));
        p.setPen(QPen(QColor(40, 40, 40, 200), 1.0));
        p.setBrush(g);
        p.drawEllipse(QRectF(1.0, 1.0, 13.0, 13.0));
    });
    return saveSlices(track, 3, 3, folder, "HUD-SliderTrack-leftCap.tiff", "HUD-SliderTrack-fill.tiff",
                      "HUD-SliderTrack-rightCap.tiff") &&
           savePicture(knob, folder, "HUDSliderKnobRound.tiff");
}

bool checkboxes(const QString& folder) {
    // 14 x 14. The active box is translucent: it is drawn over the pushed one, which must show.
    auto box = [](bool on) {
        QImage image = canvas(14, 14);
        paint(image, [on](QPainter& p) {
            p.setPen(QPen(QColor(215, 215, 215, 210), 1.0));
            p.setBrush(QColor(20, 20, 20, 120));
            p.drawRoundedRect(QRectF(1.5, 1.5, 11.0, 11.0), 2.5, 2.5);
            if (on) {
                QPen mark(QColor(250, 250, 250), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setPen(mark);
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(QPolygonF({QPointF(4.2, 7.2), QPointF(6.2, 9.6), QPointF(10.2, 4.2)}));
            }
        });
        return image;
    };
    QImage pushed = canvas(14, 14);
    paint(pushed, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 160, 160, 170));
        p.drawRoundedRect(QRectF(1.0, 1.0, 12.0, 12.0), 3.0, 3.0);
    });
    return savePicture(box(false), folder, "HUD-CheckboxOFF-Active.tiff") &&
           savePicture(pushed, folder, "HUD-CheckboxOFF-Pushed.tiff") &&
           savePicture(box(true), folder, "HUD-CheckboxON-Active.tiff") &&
           savePicture(pushed, folder, "HUD-CheckboxON-Pushed.tiff");
}

bool background(const QString& folder) {
    // Tiles are laid every 18 pixels, overlapping by 2: the two edge columns carry the alpha that,
    // laid twice, gives the body's alpha, so the row of tiles reads as one even panel.
    const double body = 0.32;
    const double edge = 1.0 - std::sqrt(1.0 - body);
    QImage tile = canvas(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const double a = (x < 2 || x > 17) ? edge : body;
            tile.setPixelColor(x, y, QColor(0, 0, 0, int(std::lround(a * 255))));
        }
    return savePicture(tile, folder, "HUDAlphaBackground20x20.png");
}

} // namespace

bool paintHudPictures(const QString& folder) {
    return buttons(folder) && popups(folder) && slider(folder) && checkboxes(folder) && background(folder);
}

} // namespace art
