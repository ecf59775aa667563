/*
 * Gives the interface its wording through static functions, so callers need no object and share
 * one set of texts. A call to a text function leads to lookup(), which chooses between the
 * installed translation and the English wording passed along with the key. The same keys and
 * defaults can also be walked as plain data through entries(), without calling the functions one
 * by one. Since install() has to come before the worker threads, it belongs in program start-up,
 * and a text fetched earlier cannot reflect the table.
 */
#pragma once
// The interface texts, one function per text. Each looks up the key "Translations." + its own
// name with the English default as the fallback. The lookup table is installed once before any
// worker thread starts and never changes afterwards, so every thread reads it without a lock.

#include <QHash>
#include <QString>

// The absence of a lock rests on the table staying untouched after install(). Qt allows many
// threads to read one QHash through its const members, but an insertion, or a non-const operator[]
// that may insert or detach, must not run beside those reads. Changing the language while workers
// run would therefore need a lock or another form of hand-over. install() takes its table by
// value, so a caller that is done with its own hash can pass it with std::move.
class Translations {
public:
    // Installs the translations in use (key -> text). Call before any worker thread starts.
    static void install(QHash<QString, QString> table);
    // The text for key, or englishDefault where the table has none.
    static QString lookup(const QString& key, const QString& englishDefault, const QString& language = {});

    // One row of the table that entries() exposes. The rows come back as a bare pointer, with
    // their number written through count, so a loop has to stop at that count and not look for an
    // end marker.
    struct Entry {
        // Both members are plain pointers that own nothing, so the characters must outlive the
        // row, as string literals do. Such a row can be a compile-time constant, with no QString
        // built at start-up.
        const char* key;
        const char* englishDefault;
    };
    // Every entry in table order.
    static const Entry* entries(int* count);

    // From here on the functions share one signature. Leaving out language passes a null QString,
    // for which isEmpty() is also true. Default arguments are not part of a function's type, so a
    // call through a pointer to one of these must pass language explicitly. The result is a value:
    // a caller that stores it keeps that wording and has to call again to get another.
    static QString _Sharpen(const QString& language = {});
    static QString _Intensity(const QString& language = {});
    static QString _SharpenLuminance(const QString& language = {});
    static QString _Sharpness(const QString& language = {});
    static QString _NoiseReduction(const QString& language = {});
    static QString _Level(const QString& language = {});
    static QString _Text(const QString& language = {});
    static QString _Font(const QString& language = {});
    static QString _FontSize(const QString& language = {});
    static QString _FontColor(const QString& language = {});
    static QString _Opacity(const QString& language = {});
    static QString _WatermarkPlacement(const QString& language = {});
    static QString _Edges(const QString& language = {});
    static QString _ColorAdjust(const QString& language = {});
    static QString _Brightness(const QString& language = {});
    static QString _Contrast(const QString& language = {});
    static QString _Saturation(const QString& language = {});
    static QString _Gamma(const QString& language = {});
    static QString _Hue(const QString& language = {});
    static QString _ExposureAdjust(const QString& language = {});
    static QString _HighLightShadow(const QString& language = {});
    static QString _HighLight(const QString& language = {});
    static QString _Shadow(const QString& language = {});
    static QString _Vibrance(const QString& language = {});
    static QString _VibranceAmount(const QString& language = {});
    static QString _Misc(const QString& language = {});
    static QString _MetadataRemove(const QString& language = {});
    static QString _Edit(const QString& language = {});
    static QString _NewOriginalDate(const QString& language = {});
    static QString _Destination(const QString& language = {});
    static QString _ImageFormat(const QString& language = {});
    static QString _Quality(const QString& language = {});
    static QString _Resolution(const QString& language = {});
    static QString _Units(const QString& language = {});
    static QString _CropPosition(const QString& language = {});
    static QString _CropSize(const QString& language = {});
    static QString _Orientation(const QString& language = {});
    static QString _Rotate(const QString& language = {});
    // The uneven capitals matter, here and in names such as _Copymetadata. QString keys in a QHash
    // are compared with case, so a key ending in "SameAsOriginal" does not match one ending in
    // "Sameasoriginal". Respelling a name means changing its key wherever that is written.
    static QString _Sameasoriginal(const QString& language = {});
    static QString _Change(const QString& language = {});
    static QString _HorizontalMirror(const QString& language = {});
    static QString _VerticalMirror(const QString& language = {});
    // The leading underscore cannot be dropped here, because a C++ identifier may not begin with a
    // digit.
    static QString _90Clockwise(const QString& language = {});
    static QString _180Clockwise(const QString& language = {});
    static QString _270Clockwise(const QString& language = {});
    static QString _FreeRotate(const QString& language = {});
    static QString _Copymetadata(const QString& language = {});
    static QString _RemoveEXIF(const QString& language = {});
    static QString _RemoveGPS(const QString& language = {});
    static QString _RemoveCIFF(const QString& language = {});
    static QString _RemoveDNG(const QString& language = {});
    static QString _RemoveGIF(const QString& language = {});
    static QString _RemoveIPTC(const QString& language = {});
    static QString _RemoveJIFF(const QString& language = {});
    static QString _RemoveTIFF(const QString& language = {});
    static QString _setoriginaldate(const QString& language = {});
    static QString _menuAdd(const QString& language = {});
    static QString _menuUncheckAll(const QString& language = {});
    static QString _menuRemoveAll(const QString& language = {});
    static QString _menuRemoveConverted(const QString& language = {});
    static QString _menuImageSettings(const QString& language = {});
    static QString _menuConvert(const QString& language = {});
    static QString _MarkasConverted(const QString& language = {});
    static QString _UnMarkasConverted(const QString& language = {});
    static QString _Ready(const QString& language = {});
    static QString _EditCropping(const QString& language = {});
    static QString _Scale(const QString& language = {});
    static QString _Crop(const QString& language = {});
    static QString _Percentage(const QString& language = {});
    static QString _Pixels(const QString& language = {});
    static QString _KeepAspectRatio(const QString& language = {});
    static QString _ScaleDownOnly(const QString& language = {});
    static QString _Resize(const QString& language = {});
    static QString _PrefSoundWhenFinished(const QString& language = {});
    static QString _OpeninFinder(const QString& language = {});
    static QString _MoveOriginalTrash(const QString& language = {});
    static QString _Preferences(const QString& language = {});
    static QString _About(const QString& language = {});
    static QString _DropImagesHere(const QString& language = {});
    static QString _Width(const QString& language = {});
    static QString _Height(const QString& language = {});
    static QString _ApplyComicEffect(const QString& language = {});
    static QString _InvertColors(const QString& language = {});
    static QString _Adjust(const QString& language = {});
    static QString _SharpBlur(const QString& language = {});
    static QString _Effects(const QString& language = {});
    static QString _Watermark(const QString& language = {});
    static QString _Back(const QString& language = {});
    static QString _Image(const QString& language = {});
    static QString _Tags(const QString& language = {});
    static QString _Filters(const QString& language = {});
    static QString _AutoEnhanceLevels(const QString& language = {});
    static QString _WhenFinished(const QString& language = {});
    static QString _Preview(const QString& language = {});
    static QString _ImageSettings(const QString& language = {});
    static QString _AddingFiles(const QString& language = {});
    // Neither this text nor the next two take a number, so a caller that shows a count has to join
    // it to the wording itself.
    static QString _NoFiles(const QString& language = {});
    static QString _OneFile(const QString& language = {});
    static QString _Files(const QString& language = {});
    static QString _Selected(const QString& language = {});
    static QString _QuickLook(const QString& language = {});
    static QString _GaussianBlur(const QString& language = {});
    static QString _Posterize(const QString& language = {});
    static QString _AddImageWatermark(const QString& language = {});
    static QString _AddTextWatermark(const QString& language = {});
    // The corner texts are entries of their own and are not joined from _Top and _Left, since word
    // order and word forms differ between languages.
    static QString _TopLeft(const QString& language = {});
    static QString _TopRight(const QString& language = {});
    static QString _Center(const QString& language = {});
    static QString _BottomLeft(const QString& language = {});
    static QString _BottomRight(const QString& language = {});
    static QString _LineOverlay(const QString& language = {});
    static QString _SepiaTones(const QString& language = {});
    static QString _NoiseLevel(const QString& language = {});
    static QString _EdgeIntensity(const QString& language = {});
    static QString _Threshold(const QString& language = {});
    static QString _Left(const QString& language = {});
    static QString _Top(const QString& language = {});
    static QString _SetPos(const QString& language = {});
    static QString _Custom(const QString& language = {});
    static QString _RemoveAlphaChannel(const QString& language = {});
    // Despite reading like an action, this has the signature of the text functions: an optional
    // language in, a QString out. It lacks their leading underscore, and a key formed from its
    // name lacks it too.
    static QString save(const QString& language = {});
    static QString _CheckUpDate(const QString& language = {});
};
