#include "imaging/MetadataMerge_p.h"
#include "imaging/MetadataTable_p.h"
#include "imaging/PhotoshopResources_p.h"
#include "imaging/PropertyKeys.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>

namespace imaging::metadata::detail {

using platform::Dictionary;
using platform::DictionaryRef;

namespace {

template <typename Container, typename Pred> void eraseIf(Container& c, Pred pred) {
    for (auto it = c.begin(); it != c.end();)
        it = pred(*it) ? c.erase(it) : std::next(it);
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool containsNoCase(const std::string& s, const char* part) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(part) != std::string::npos;
}

// ---- What describes only the source's file

// IFD1 (the thumbnail, which shows the source's pixels), the further pages and sub-images of TIFF
// and raw files, a raw file's own first IFD.
bool isOtherImage(const std::string& group) {
    return group == "Thumbnail" || startsWith(group, "SubImage") || startsWith(group, "SubThumb") ||
           (group.size() > 5 && startsWith(group, "Image") &&
            std::isdigit(static_cast<unsigned char>(group[5]))) ||
           group == "PanasonicRaw";
}

// IFD0 tags that lay out the source's pixel data (sizes, strips, tiles, samples, compression and
// the source's chroma siting), the pointers exiv2 makes anew, the embedded copies of IPTC, XMP,
// Photoshop records and the colour profile (each written from its own data), and the DNG tags,
// which describe raw sensor data.
bool isStructure(const Exiv2::Exifdatum& d) {
    static const std::set<uint16_t> ifd0 = {
        0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010A,
        0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011C, 0x0122, 0x0123, 0x0124, 0x0125,
        0x013D, 0x0140, 0x0141, 0x0142, 0x0143, 0x0144, 0x0145, 0x014A, 0x014C, 0x014D, 0x014E,
        0x0150, 0x0152, 0x0153, 0x0154, 0x0155, 0x0156, 0x0157, 0x0158, 0x0159, 0x015A, 0x015B,
        0x015F, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206, 0x0207, 0x0208, 0x0209, 0x0211,
        0x0212, 0x0213, 0x02BC, 0x828D, 0x828E, 0x83BB, 0x8649, 0x8769, 0x8773, 0x8825};
    const std::string group = d.groupName();
    if (group == "Image") return ifd0.count(d.tag()) || (d.tag() >= 0xC612 && d.tag() <= 0xCDFF);
    if (group == "Photo") return d.tag() == 0xA005; // the Interoperability pointer
    return false;
}

// ---- XMP names

// "LocationCreated" of "Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City".
std::string topName(const Exiv2::Xmpdatum& d) {
    const std::string t = d.tagName();
    return t.substr(0, t.find_first_of("/["));
}

// "City" of the same key: the innermost property's own name.
std::string leafName(const Exiv2::Xmpdatum& d) {
    std::string t = d.tagName();
    if (const auto slash = t.rfind('/'); slash != std::string::npos) t = t.substr(slash + 1);
    if (const auto colon = t.find(':'); colon != std::string::npos) t = t.substr(colon + 1);
    return t.substr(0, t.find_first_of("[?"));
}

bool isGpsProperty(const Exiv2::Xmpdatum& d) {
    const std::string leaf = leafName(d);
    return leaf.size() >= 3 && containsNoCase(leaf.substr(0, 3), "gps");
}

bool isMakerNote(const std::string& group) {
    return group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group);
}

// IPTC Core and Extension (with the PLUS licensing properties it uses), and the IPTC Core
// properties that live in the Dublin Core, Photoshop and XMP Rights schemas.
bool isIptcProperty(const Exiv2::Xmpdatum& d) {
    static const std::set<std::string> dc = {"creator", "description", "rights", "subject", "title"};
    static const std::set<std::string> photoshop = {"AuthorsPosition",
                                                    "CaptionWriter",
                                                    "Category",
                                                    "City",
                                                    "Country",
                                                    "Credit",
                                                    "DateCreated",
                                                    "Headline",
                                                    "Instructions",
                                                    "Source",
                                                    "State",
                                                    "SupplementalCategories",
                                                    "TransmissionReference",
                                                    "Urgency"};
    static const std::set<std::string> rights = {"UsageTerms", "WebStatement"};
    const std::string schema = d.groupName();
    if (schema == "iptc" || schema == "iptcExt" || schema == "plus") return true;
    const std::string top = topName(d);
    return (schema == "dc" && dc.count(top)) || (schema == "photoshop" && photoshop.count(top)) ||
           (schema == "xmpRights" && rights.count(top));
}

void dropSourceFile(Merged& m) {
    eraseIf(m.exif, [](const Exiv2::Exifdatum& d) { return isOtherImage(d.groupName()) || isStructure(d); });
    // IPTC's preview of the source's pixels (datasets 2:200 to 2:202).
    eraseIf(m.iptc,
            [](const Exiv2::Iptcdatum& d) { return d.record() == 2 && d.tag() >= 200 && d.tag() <= 202; });
    // XMP's thumbnails show the source's pixels; exiv2 carries no extended XMP, so nothing may
    // point to one.
    eraseIf(m.xmp, [](const Exiv2::Xmpdatum& d) {
        const std::string k = d.key();
        return startsWith(k, "Xmp.xmp.Thumbnails") || k == "Xmp.xmpNote.HasExtendedXMP";
    });
}

// ---- Values

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Equal as the dictionary states them; numbers within rounding (a density recomputed from its
// own value must count as unchanged).
bool same(const QVariant& a, const QVariant& b) {
    const bool listA = a.typeId() == QMetaType::QVariantList || a.typeId() == QMetaType::QStringList;
    const bool listB = b.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QStringList;
    if (listA || listB) {
        const QVariantList la = asList(a), lb = asList(b);
        if (la.size() != lb.size()) return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!same(la[i], lb[i])) return false;
        return true;
    }
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a == b;
}

bool nonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void writeExif(const Row& row, const QVariant& value, Exiv2::ExifData& exif) {
    const Exiv2::ExifKey key(row.exiv2);
    Exiv2::TypeId stored = Exiv2::invalidTypeId;
    for (auto it = exif.findKey(key); it != exif.end(); it = exif.findKey(key)) {
        stored = it->typeId();
        exif.erase(it);
    }
    if (!value.isValid()) return;
    // In the type the source stored it in, where the new value fits that type.
    std::unique_ptr<Exiv2::Value> v;
    if (stored != Exiv2::invalidTypeId) v = toExiv2Value(row, value, stored);
    if (!v) v = toExiv2Value(row, value, key.defaultTypeId());
    if (v) exif.add(key, v.get());
}

void writeIptc(const Row& row, const QVariant& value, Exiv2::IptcData& iptc) {
    const Exiv2::IptcKey key(row.exiv2);
    for (auto it = iptc.findKey(key); it != iptc.end(); it = iptc.findKey(key))
        iptc.erase(it);
    if (!value.isValid()) return;
    const Exiv2::TypeId type = Exiv2::IptcDataSets::dataSetType(key.tag(), key.record());
    for (const QVariant& e : asList(value))
        if (auto v = toExiv2Value(row, e, type)) iptc.add(key, v.get());
}

// The values a step changed, added or removed; unchanged ones stay as the source stores them.
void applyChangedValues(const Dictionary& base, const Dictionary& props, Merged& m) {
    for (const Row& row : rows()) {
        if (!isWritable(row)) continue;
        const QString group = QString::fromLatin1(row.group), key = QString::fromLatin1(row.key);
        const DictionaryRef now = props.child(group), was = base.child(group);
        const QVariant v = now ? now->lookup(key) : QVariant();
        const QVariant b = was ? was->lookup(key) : QVariant();
        if (!v.isValid() && !b.isValid()) continue;
        if (v.isValid() && b.isValid() && same(v, b)) continue;
        try {
            if (group == Key::IPTCDictionary)
                writeIptc(row, v, m.iptc);
            else
                writeExif(row, v, m.exif);
            if (v.isValid()) setMatching(group, key, v, m.xmp, m.iptc);
        } catch (const Exiv2::AnyError&) {
            // A tag this exiv2 build does not know, or a value it refuses: left out.
        }
    }
}

int orientationIn(const DictionaryRef& d) {
    const int o = d ? d->lookup(Key::Orientation).toInt() : 0;
    return o >= 1 && o <= 8 ? o : 0;
}

// The orientation that belongs to the pixels: the top-level value, or the TIFF group's, whichever
// a step changed. It reaches the Exif tag, which stays when the TIFF group is removed, and
// tiff:Orientation.
void applyOrientation(const Dictionary& base, const Dictionary& props, Merged& m) {
    const int was = orientationIn(base.child(Key::TIFFDictionary));
    const int top = [&] {
        const int o = props.lookup(Key::Orientation).toInt();
        return o >= 1 && o <= 8 ? o : 0;
    }();
    const int inGroup = orientationIn(props.child(Key::TIFFDictionary));
    const int o = (top && top != was) ? top : (inGroup && inGroup != was) ? inGroup : (top ? top : inGroup);
    if (!o) return;
    auto it = m.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it != m.exif.end())
        it->setValue(std::to_string(o));
    else
        m.exif["Exif.Image.Orientation"] = uint16_t(o);
    setMatching(Key::TIFFDictionary, Key::Orientation, o, m.xmp, m.iptc);
}

std::string rationalText(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(std::llround(v)) + "/1";
    return std::to_string(std::llround(v * 10000.0)) + "/10000";
}

// The output's pixel size and density wherever a copy states them.
void applyFacts(const OutputFacts& out, Merged& m) {
    const auto setExif = [&](const char* k, long v) {
        auto it = m.exif.findKey(Exiv2::ExifKey(k));
        if (it != m.exif.end()) it->setValue(std::to_string(v));
    };
    const auto setXmp = [&](const char* k, const std::string& v) {
        auto it = m.xmp.findKey(Exiv2::XmpKey(k));
        if (it != m.xmp.end()) it->setValue(v);
    };
    if (out.width > 0 && out.height > 0) {
        setExif("Exif.Photo.PixelXDimension", out.width);
        setExif("Exif.Photo.PixelYDimension", out.height);
        setExif("Exif.Iop.RelatedImageWidth", out.width);
        setExif("Exif.Iop.RelatedImageLength", out.height);
        setXmp("Xmp.exif.PixelXDimension", std::to_string(out.width));
        setXmp("Xmp.exif.PixelYDimension", std::to_string(out.height));
        setXmp("Xmp.tiff.ImageWidth", std::to_string(out.width));
        setXmp("Xmp.tiff.ImageLength", std::to_string(out.height));
    }
    auto unit = m.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.ResolutionUnit"));
    const double scale = (unit != m.xmp.end() && unit->toString() == "3") ? 1.0 / 2.54 : 1.0;
    setXmp("Xmp.tiff.XResolution", rationalText(out.dpiX * scale));
    setXmp("Xmp.tiff.YResolution", rationalText(out.dpiY * scale));
}

void addIfAbsent(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const std::string& value) {
    const Exiv2::ExifKey k(key);
    if (exif.findKey(k) != exif.end()) return;
    std::unique_ptr<Exiv2::Value> v(Exiv2::Value::create(type).release());
    if (v->read(value) == 0) exif.add(k, v.get());
}

// Exif in a JPEG requires tags that describe the JPEG file itself. Where the source left them out
// (a raw file, a PNG, an editor's export), the output's own are stated: libjpeg's centred chroma,
// the density, the components, sRGB or not, the size, and the versions of the structures
// written. IFD0's density only while the TIFF group goes out: removed, it stays removed.
void completeJpegExif(const Dictionary& props, const OutputFacts& out, Merged& m) {
    if (m.exif.empty()) return;
    const auto holds = [&](const char* group) {
        return std::any_of(m.exif.begin(), m.exif.end(),
                           [&](const Exiv2::Exifdatum& d) { return d.groupName() == group; });
    };
    m.exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
    if (props.child(Key::TIFFDictionary) &&
        m.exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution")) == m.exif.end()) {
        addIfAbsent(m.exif, "Exif.Image.XResolution", Exiv2::unsignedRational, rationalText(out.dpiX));
        addIfAbsent(m.exif, "Exif.Image.YResolution", Exiv2::unsignedRational, rationalText(out.dpiY));
        addIfAbsent(m.exif, "Exif.Image.ResolutionUnit", Exiv2::unsignedShort, "2");
    }
    if (holds("Photo")) {
        addIfAbsent(m.exif, "Exif.Photo.ExifVersion", Exiv2::undefined, "48 50 51 48"); // 0230
        addIfAbsent(m.exif, "Exif.Photo.ComponentsConfiguration", Exiv2::undefined,
                    out.components == 1 ? "1 0 0 0" : "1 2 3 0");
        addIfAbsent(m.exif, "Exif.Photo.FlashpixVersion", Exiv2::undefined, "48 49 48 48"); // 0100
        addIfAbsent(m.exif, "Exif.Photo.ColorSpace", Exiv2::unsignedShort, out.sRGB ? "1" : "65535");
        addIfAbsent(m.exif, "Exif.Photo.PixelXDimension", Exiv2::unsignedLong, std::to_string(out.width));
        addIfAbsent(m.exif, "Exif.Photo.PixelYDimension", Exiv2::unsignedLong, std::to_string(out.height));
    }
    if (holds("GPSInfo")) addIfAbsent(m.exif, "Exif.GPSInfo.GPSVersionID", Exiv2::unsignedByte, "2 3 0 0");
}

// Readers take IPTC text as Latin-1 unless the envelope says UTF-8. Text that is not ASCII but
// all valid UTF-8 (as our reader takes it) is declared so; legacy Latin-1 text, which is never
// valid UTF-8, stays undeclared.
void declareUtf8(Exiv2::IptcData& iptc) {
    const Exiv2::IptcKey charset("Iptc.Envelope.CharacterSet");
    if (iptc.empty() || iptc.findKey(charset) != iptc.end()) return;
    bool wide = false;
    for (const Exiv2::Iptcdatum& d : iptc) {
        const std::string text = d.toString();
        if (!nonAscii(text)) continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
        if (utf8.hasError()) return;
        wide = true;
    }
    if (wide) iptc[charset.key()] = std::string("\x1b%G");
}

// ---- Dates

struct DateCounterparts {
    const QString* group;
    const QString* key;
    std::vector<const char*> xmp;
    const char* iptcDate;
    const char* iptcTime;
};

const std::vector<DateCounterparts>& dateCounterparts() {
    static const std::vector<DateCounterparts> table = {
        {&Key::ExifDictionary,
         &Key::ExifDateTimeOriginal,
         {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"},
         "Iptc.Application2.DateCreated",
         "Iptc.Application2.TimeCreated"},
        {&Key::ExifDictionary,
         &Key::ExifDateTimeDigitized,
         {"Xmp.exif.DateTimeDigitized", "Xmp.xmp.CreateDate"},
         "Iptc.Application2.DigitizationDate",
         "Iptc.Application2.DigitizationTime"},
        {&Key::TIFFDictionary,
         &Key::TIFFDateTime,
         {"Xmp.tiff.DateTime", "Xmp.xmp.ModifyDate"},
         nullptr,
         nullptr},
    };
    return table;
}

// The time zone an XMP date states ("+02:00", "Z"), kept when the date changes: the Exif offset
// tags, which no step changes, go on stating it too.
std::string zoneOf(const std::string& xmpDate) {
    const QRegularExpression zone(QStringLiteral("T[0-9:.]+(Z|[+-]\\d\\d:\\d\\d)$"));
    const auto match = zone.match(QString::fromStdString(xmpDate));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

bool setDate(const DateCounterparts& c, const QVariant& value, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc) {
    const QDateTime t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!t.isValid()) return false;
    const std::string iso = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    for (const char* k : c.xmp) {
        auto it = xmp.findKey(Exiv2::XmpKey(k));
        if (it != xmp.end()) it->setValue(iso + zoneOf(it->toString()));
    }
    if (!c.iptcDate) return true;
    for (Exiv2::Iptcdatum& d : iptc) {
        if (d.key() == c.iptcDate) {
            d.setValue(t.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        } else if (d.key() == c.iptcTime) {
            const auto* old = dynamic_cast<const Exiv2::TimeValue*>(&d.value());
            const int zh = old ? old->getTime().tzHour : 0, zm = old ? old->getTime().tzMinute : 0;
            const QString time =
                t.toString(QStringLiteral("HH:mm:ss")) +
                QString::asprintf("%c%02d:%02d", (zh < 0 || zm < 0) ? '-' : '+', std::abs(zh), std::abs(zm));
            d.setValue(time.toStdString());
        }
    }
    return true;
}

} // namespace

bool setMatching(const QString& group, const QString& key, const QVariant& value, Exiv2::XmpData& xmp,
                 Exiv2::IptcData& iptc) {
    for (const DateCounterparts& c : dateCounterparts())
        if (*c.group == group && *c.key == key) return setDate(c, value, xmp, iptc);
    if (group == Key::TIFFDictionary && key == Key::Orientation) {
        const int o = value.toInt();
        if (o < 1 || o > 8) return false;
        auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        if (it != xmp.end()) it->setValue(std::to_string(o));
        return true;
    }
    return false;
}

void removeGroup(const QString& group, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, Exiv2::XmpData& xmp) {
    if (group == Key::ExifDictionary) {
        // The Exif IFD with the maker note and the interoperability IFD it points to.
        eraseIf(exif, [](const Exiv2::Exifdatum& d) {
            const std::string g = d.groupName();
            return g == "Photo" || g == "Iop" || isMakerNote(g);
        });
        eraseIf(xmp, [](const Exiv2::Xmpdatum& d) {
            const std::string schema = d.groupName();
            return ((schema == "exif" || schema == "exifEX" || schema == "aux") && !isGpsProperty(d)) ||
                   d.key() == "Xmp.xmp.CreateDate";
        });
    } else if (group == Key::GPSDictionary) {
        // Maker notes keep GPS data and place names of their own.
        eraseIf(exif, [](const Exiv2::Exifdatum& d) {
            const std::string g = d.groupName(), name = d.tagName();
            return g == "GPSInfo" ||
                   (isMakerNote(g) && (containsNoCase(name, "gps") || (containsNoCase(name, "location") &&
                                                                       !containsNoCase(name, "subject"))));
        });
        eraseIf(xmp, isGpsProperty);
    } else if (group == Key::TIFFDictionary) {
        eraseIf(exif, [](const Exiv2::Exifdatum& d) { return d.groupName() == "Image"; });
        eraseIf(xmp, [](const Exiv2::Xmpdatum& d) {
            return d.groupName() == "tiff" || d.key() == "Xmp.xmp.ModifyDate" ||
                   d.key() == "Xmp.xmp.CreatorTool";
        });
    } else if (group == Key::IPTCDictionary) {
        iptc.clear();
        eraseIf(xmp, isIptcProperty);
    }
}

Merged merge(const Dictionary& props, const ImageMetadata::Data* source, const OutputFacts& out) {
    static const Dictionary none;
    const Dictionary& base = source && source->groups ? *source->groups : none;
    Merged m;
    if (source) {
        m.exif = source->exif;
        m.iptc = source->iptc;
        m.xmp = source->xmp;
        m.byteOrder = source->byteOrder;
    }
    dropSourceFile(m);
    // A group the dictionary no longer holds goes out from no copy.
    for (const QString* group :
         {&Key::ExifDictionary, &Key::GPSDictionary, &Key::TIFFDictionary, &Key::IPTCDictionary})
        if (base.child(*group) && !props.child(*group)) removeGroup(*group, m.exif, m.iptc, m.xmp);
    applyChangedValues(base, props, m);
    applyOrientation(base, props, m);
    applyFacts(out, m);
    if (out.type == Type::JPEG) completeJpegExif(props, out, m);
    declareUtf8(m.iptc);

    if (source && !source->photoshop.isEmpty() && (out.type == Type::JPEG || out.type == Type::PSD)) {
        QByteArray iim;
        if (!m.iptc.empty()) {
            const Exiv2::DataBuf b = Exiv2::IptcParser::encode(m.iptc);
            iim = QByteArray(reinterpret_cast<const char*>(b.pData_), qsizetype(b.size_));
        }
        m.photoshop = ::imaging::detail::photoshop::forOutput(source->photoshop, iim, out.dpiX, out.dpiY);
    }
    return m;
}

} // namespace imaging::metadata::detail
