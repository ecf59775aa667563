#pragma once
// A colour space as the image steps pass it along: the ICC profile bytes and the profile's
// description. An empty ColorSpace means "none known" (the pixels are taken as they are).
// Immutable and cheap to copy; safe to share between threads.

#include <QByteArray>
#include <QString>

namespace imaging {

class ColorSpace {
public:
    ColorSpace() = default;
    // Takes the profile's description from the ICC data (lcms2); empty name when unreadable.
    static ColorSpace fromIcc(const QByteArray& icc);
    // lcms2's built-in sRGB profile.
    static ColorSpace sRGB();
    // A generic RGB profile: gamma 1.8, with its own description.
    static ColorSpace genericRGB();

    bool isEmpty() const { return icc_.isEmpty(); }
    const QByteArray& icc() const { return icc_; }
    const QString& name() const { return name_; }

    bool operator==(const ColorSpace& o) const { return icc_ == o.icc_; }

private:
    ColorSpace(QByteArray icc, QString name) : icc_(std::move(icc)), name_(std::move(name)) {}
    QByteArray icc_;
    QString name_;
};

// The description of an ICC profile, empty when the data is not a readable profile.
QString iccDescription(const QByteArray& icc);
// True when lcms2 can convert from the profile (RGB, grey or CMYK) to sRGB: the bytes are a
// profile that readers can use, not merely one with a plausible header. Any thread.
bool iccIsUsable(const QByteArray& icc);

} // namespace imaging
