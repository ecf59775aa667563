#pragma once
// The framework's drawing context over a picture: a QPainter with the framework's state
// (colour, font name and size, transparency). Open one Graphics per picture at a time; painting
// ends when it is destroyed. One thread at a time; Qt allows QPainter on a QImage off the GUI
// thread. Text needs a QGuiApplication (fonts); creating a Graphics without one is a programming
// error that Qt reports.
//
// Coordinates are pixels, origin top left. Font sizes are pixel sizes: the framework's pictures
// were 72 DPI, where points and pixels coincide, while a QImage is 96 DPI.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace platform {

class Graphics {
public:
    // target must be a non-null image and outlive this Graphics.
    explicit Graphics(QImage& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int width() const { return target_.width(); }
    int height() const { return target_.height(); }

    QColor foreColor() const { return color_; }
    void setForeColor(const QColor& c);

    // "System" or "" picks the system's user-interface font; an unknown name falls back to a
    // font the system chooses.
    QString textFont() const { return fontName_; }
    void setTextFont(const QString& name);
    // Pixels; 0 or less means the default of 12.
    double textSize() const { return size_; }
    void setTextSize(double pixels);

    // 0 opaque .. 100 invisible; applies to everything drawn afterwards. Clamped.
    double transparency() const { return transparency_; }
    void setTransparency(double t);

    // Draws pic at x, y at its own size.
    void drawPicture(const QImage& pic, int x, int y);
    // Draws the part srcX, srcY, srcW x srcH of pic scaled into destW x destH at x, y.
    void drawPicture(const QImage& pic, int x, int y, int destW, int destH, int srcX, int srcY, int srcW,
                     int srcH);

    // One line of text with its baseline at y.
    void drawString(const QString& text, double x, double y);
    double stringWidth(const QString& text) const;
    // Height of the text broken into lines of at most wrapWidth pixels (0: no wrapping).
    double stringHeight(const QString& text, double wrapWidth = 0) const;
    double textAscent() const;
    double textHeight() const;

    void fillRect(int x, int y, int w, int h);
    // A one-pixel outline inside x, y, w x h.
    void drawRect(int x, int y, int w, int h);
    void drawLine(int x1, int y1, int x2, int y2);

    QPainter& painter() { return painter_; }

private:
    void applyFont();

    QImage& target_;
    QPainter painter_;
    QColor color_{Qt::black};
    QString fontName_{QStringLiteral("System")};
    double size_ = 12.0;
    double transparency_ = 0.0;
};

} // namespace platform
