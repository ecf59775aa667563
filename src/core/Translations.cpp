/*
 * Supplies the program's interface texts, each from the installed translation table or, failing
 * that, from the English built in here. Each accessor takes its key and English text from a fixed
 * row of kEntries and passes both to lookup(), which reads the current table through an atomic
 * pointer. install() publishes a new table by swapping that pointer, so lookups take no lock. Row
 * order and accessor indexes form one contract: they are tied by number only, and the compiler
 * does not check that they agree.
 */
#include "core/Translations.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Accessors address these rows by position, so a new row belongs at the end, with an accessor
// using its index. A row put in ahead of "Ready" (index 64) would make _Ready() return "UnMark as
// Converted", and FileList would then compare subtitles with that text. The key is what a table is
// searched by, exactly and with regard to case; the English text can be reworded without touching
// any table.
const Translations::Entry kEntries[] = {
    {"Translations._Sharpen", "Sharpen"},
    {"Translations._Intensity", "Intensity"},
    {"Translations._SharpenLuminance", "Sharpen Luminance"},
    {"Translations._Sharpness", "Sharpness"},
    {"Translations._NoiseReduction", "Noise Reduction"},
    {"Translations._Level", "Level"},
    {"Translations._Text", "Text:"},
    {"Translations._Font", "Font:"},
    {"Translations._FontSize", "Size:"},
    {"Translations._FontColor", "Color:"},
    {"Translations._Opacity", "Opacity:"},
    {"Translations._WatermarkPlacement", "Placement:"},
    {"Translations._Edges", "Edges"},
    {"Translations._ColorAdjust", "Color Adjust"},
    {"Translations._Brightness", "Brightness"},
    {"Translations._Contrast", "Contrast"},
    {"Translations._Saturation", "Saturation"},
    {"Translations._Gamma", "Gamma"},
    {"Translations._Hue", "Hue"},
    {"Translations._ExposureAdjust", "Exposure Adjust"},
    {"Translations._HighLightShadow", "HighLight Shadow"},
    {"Translations._HighLight", "HighLight"},
    {"Translations._Shadow", "Shadow"},
    {"Translations._Vibrance", "Vibrance"},
    {"Translations._VibranceAmount", "Amount"},
    {"Translations._Misc", "Misc."},
    {"Translations._MetadataRemove", "Remove"},
    {"Translations._Edit", "Edit"},
    {"Translations._NewOriginalDate", "New Original Date:"},
    {"Translations._Destination", "Destination"},
    {"Translations._ImageFormat", "Image Format:"},
    {"Translations._Quality", "Quality:"},
    {"Translations._Resolution", "Resolution:"},
    {"Translations._Units", "Units:"},
    {"Translations._CropPosition", "Crop Position:"},
    {"Translations._CropSize", "Crop Size:"},
    {"Translations._Orientation", "Orientation"},
    {"Translations._Rotate", "Rotate:"},
    {"Translations._Sameasoriginal ", "Same as original"},
    {"Translations._Change", "Change"},
    {"Translations._HorizontalMirror", "Horizontal Mirror"},
    {"Translations._VerticalMirror", "Vertical Mirror"},
    {"Translations._90Clockwise", "90° Clockwise"},
    {"Translations._180Clockwise", "180° Clockwise"},
    {"Translations._270Clockwise", "270° Clockwise"},
    {"Translations._FreeRotate", "Free Rotate"},
    {"Translations._Copymetadata", "Copy all Tag data (EXIF, GPS, IPTC, .. )"},
    {"Translations._RemoveEXIF", "Remove all EXIF data"},
    {"Translations._RemoveGPS", "Remove all GPS data"},
    {"Translations._RemoveCIFF", "Remove all CIFF data"},
    {"Translations._RemoveDNG", "Remove all DNG data"},
    {"Translations._RemoveGIF", "Remove all GIF data"},
    {"Translations._RemoveIPTC", "Remove all IPTC data"},
    {"Translations._RemoveJIFF", "Remove all JIFF data"},
    {"Translations._RemoveTIFF", "Remove all TIFF data"},
    {"Translations._setoriginaldate", "Set new 'Date Time Original'"},
    {"Translations._menuAdd", "Add"},
    {"Translations._menuUncheckAll", "Uncheck"},
    {"Translations._menuRemoveAll", "Remove"},
    {"Translations._menuRemoveConverted", "Remove Converted"},
    {"Translations._menuImageSettings", "Image Settings"},
    {"Translations._menuConvert", "Convert"},
    {"Translations._MarkasConverted", "Mark as Converted"},
    {"Translations._UnMarkasConverted", "UnMark as Converted"},
    {"Translations._Ready", "Ready"},
    {"Translations._EditCropping", "Edit Cropping"},
    {"Translations._Scale", "Scale"},
    {"Translations._Crop", "Crop"},
    {"Translations._Percentage", "Percentage"},
    {"Translations._Pixels", "Pixels"},
    {"Translations._KeepAspectRatio", "Keep Aspect Ratio"},
    {"Translations._ScaleDownOnly", "Scale Down Only"},
    {"Translations._Resize", "Resize"},
    {"Translations._PrefSoundWhenFinished", "Play Audio Notification"},
    {"Translations._OpeninFinder", "Open in Finder"},
    {"Translations._MoveOriginalTrash", "Move Original File to Trash"},
    {"Translations._Preferences", "Preferences"},
    {"Translations._About", "About Vantrell"},
    {"Translations._DropImagesHere", "Drop Images Here"},
    {"Translations._Width", "Width:"},
    {"Translations._Height", "Height:"},
    {"Translations._ApplyComicEffect", "Apply Comic Effect"},
    {"Translations._InvertColors", "Invert Colors"},
    {"Translations._Adjust", "Adjust"},
    {"Translations._SharpBlur", "Sharp/Blur"},
    {"Translations._Effects", "Effects"},
    {"Translations._Watermark", "Watermark"},
    {"Translations._Back", "Back"},
    {"Translations._Image", "Image"},
    {"Translations._Tags", "Tags"},
    {"Translations._Filters", "Filters"},
    {"Translations._AutoEnhanceLevels", "Auto Enhance Levels"},
    {"Translations._WhenFinished", "When Finished"},
    {"Translations._Preview", "Preview"},
    {"Translations._ImageSettings", "Image Settings"},
    {"Translations._AddingFiles", "Adding Files"},
    {"Translations._NoFiles", "No Files"},
    {"Translations._OneFile", "File"},
    {"Translations._Files", "Files"},
    {"Translations._Selected", "Selected"},
    {"Translations._QuickLook", "Quick Look"},
    {"Translations._GaussianBlur", "Gaussian Blur"},
    {"Translations._Posterize", "Posterize"},
    {"Translations._AddImageWatermark", "Add Image Watermark"},
    {"Translations._AddTextWatermark", "Add Text Watermark"},
    {"Translations._TopLeft", "Top Left"},
    {"Translations._TopRight", "Top Right"},
    {"Translations._Center", "Center"},
    {"Translations._BottomLeft", "Bottom Left"},
    {"Translations._BottomRight", "Bottom Right"},
    {"Translations._LineOverlay", "Line Overlay"},
    {"Translations._SepiaTones", "Sepia Tones"},
    {"Translations._NoiseLevel", "Noise Level"},
    {"Translations._EdgeIntensity", "Edge Intensity"},
    {"Translations._Threshold", "Threshold"},
    {"Translations._Left", "Left:"},
    {"Translations._Top", "Top:"},
    {"Translations._SetPos", "Set Pos"},
    {"Translations._Custom", "Custom"},
    {"Translations._RemoveAlphaChannel", "Remove Alpha Channel"},
    {"Translations.save", "Save"},
    {"Translations._CheckUpDate", "Check For Updates..."},
};

// Replaced only by install(), which runs before worker threads exist; the old table is kept alive
// for the life of the process so a reader never sees it freed.
std::atomic<const QHash<QString, QString>*> gTable{nullptr};

// Every table installed, held for the life of the process (never destroyed, so no reader at exit
// sees one freed either).
std::vector<std::unique_ptr<const QHash<QString, QString>>>& installedTables() {
    // Built on the first call and held through a pointer that is not deleted, so static
    // destruction at exit leaves the tables alone.
    static auto* tables = new std::vector<std::unique_ptr<const QHash<QString, QString>>>;
    return *tables;
}

} // namespace

// The new table replaces the old one as a whole; the two are not merged. A key that only the
// earlier table held falls back to English, and installing an empty table brings all texts back to
// English. The mutex orders installers among themselves, since they share the vector; readers do
// not take it.
void Translations::install(QHash<QString, QString> table) {
    static std::mutex m;
    std::lock_guard lock(m);
    // The table is stored before its address is published. When the vector grows it moves the
    // unique_ptrs, not the tables they own, so an address published earlier stays valid.
    installedTables().push_back(std::make_unique<const QHash<QString, QString>>(std::move(table)));
    // Release pairs with the acquire in lookup(): a reader that sees the new pointer also sees the
    // finished contents of the table.
    gTable.store(installedTables().back().get(), std::memory_order_release);
}

// The language argument has no name because it is not used: the installed table alone decides the
// language. The pointer is loaded once, so one lookup works on one table even if another is
// installed meanwhile.
QString Translations::lookup(const QString& key, const QString& englishDefault, const QString&) {
    const auto* t = gTable.load(std::memory_order_acquire);
    if (t) {
        // Only a missing key leads to the English text. A key that is present with an empty value
        // returns that empty value.
        auto it = t->constFind(key);
        if (it != t->constEnd()) return *it;
    }
    return englishDefault;
}

// Gives the built-in rows, not the installed translations, for code that needs to go through the
// keys. count is written without a test, so it must point to an int; it receives 122 for the
// present table. The array is static and the caller must not free it.
const Translations::Entry* Translations::entries(int* count) {
    *count = int(std::size(kEntries));
    return kEntries;
}

// The pattern of all the accessors below: row 0 gives the key "Translations._Sharpen" and the
// English "Sharpen". The text is looked up anew at each call, so a caller that stored an earlier
// result keeps the old wording after install() and has to ask again.
QString Translations::_Sharpen(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[0].key), QString::fromUtf8(kEntries[0].englishDefault), language);
}
QString Translations::_Intensity(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[1].key), QString::fromUtf8(kEntries[1].englishDefault), language);
}
// A whole phrase with a key of its own, not put together from _Sharpen; translating "Sharpen"
// alone leaves this one in English.
QString Translations::_SharpenLuminance(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[2].key), QString::fromUtf8(kEntries[2].englishDefault), language);
}
QString Translations::_Sharpness(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[3].key), QString::fromUtf8(kEntries[3].englishDefault), language);
}
QString Translations::_NoiseReduction(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[4].key), QString::fromUtf8(kEntries[4].englishDefault), language);
}
// Singular, and separate from "Auto Enhance Levels" in row 91.
QString Translations::_Level(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[5].key), QString::fromUtf8(kEntries[5].englishDefault), language);
}
// The colon belongs to the text. A translation has to bring its own, and a caller that adds one
// would show two. The same holds for the rows up to 11.
QString Translations::_Text(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[6].key), QString::fromUtf8(kEntries[6].englishDefault), language);
}
QString Translations::_Font(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[7].key), QString::fromUtf8(kEntries[7].englishDefault), language);
}
// The English is "Size:" although the key says FontSize. A table is searched by the key, so the
// shorter wording has no effect on the lookup.
QString Translations::_FontSize(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[8].key), QString::fromUtf8(kEntries[8].englishDefault), language);
}
QString Translations::_FontColor(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[9].key), QString::fromUtf8(kEntries[9].englishDefault), language);
}
QString Translations::_Opacity(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[10].key), QString::fromUtf8(kEntries[10].englishDefault), language);
}
// Last of the six rows, 6 to 11, whose English ends in a colon.
QString Translations::_WatermarkPlacement(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[11].key), QString::fromUtf8(kEntries[11].englishDefault), language);
}
QString Translations::_Edges(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[12].key), QString::fromUtf8(kEntries[12].englishDefault), language);
}
// Independent of _Adjust in row 83, as is _ExposureAdjust: each phrase is translated as a whole.
QString Translations::_ColorAdjust(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[13].key), QString::fromUtf8(kEntries[13].englishDefault), language);
}
QString Translations::_Brightness(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[14].key), QString::fromUtf8(kEntries[14].englishDefault), language);
}
QString Translations::_Contrast(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[15].key), QString::fromUtf8(kEntries[15].englishDefault), language);
}
QString Translations::_Saturation(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[16].key), QString::fromUtf8(kEntries[16].englishDefault), language);
}
QString Translations::_Gamma(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[17].key), QString::fromUtf8(kEntries[17].englishDefault), language);
}
QString Translations::_Hue(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[18].key), QString::fromUtf8(kEntries[18].englishDefault), language);
}
QString Translations::_ExposureAdjust(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[19].key), QString::fromUtf8(kEntries[19].englishDefault), language);
}
// The joint label for the two rows after it. Fallback works key by key, so a table that holds only
// _HighLight and _Shadow leaves this one as "HighLight Shadow".
QString Translations::_HighLightShadow(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[20].key), QString::fromUtf8(kEntries[20].englishDefault), language);
}
// The capital L in the middle is part of the key. A table entry spelled "Translations._Highlight"
// would not be found.
QString Translations::_HighLight(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[21].key), QString::fromUtf8(kEntries[21].englishDefault), language);
}
QString Translations::_Shadow(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[22].key), QString::fromUtf8(kEntries[22].englishDefault), language);
}
QString Translations::_Vibrance(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[23].key), QString::fromUtf8(kEntries[23].englishDefault), language);
}
// The English is the bare word "Amount"; only the key ties it to vibrance, so its translation can
// differ from that of another amount.
QString Translations::_VibranceAmount(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[24].key), QString::fromUtf8(kEntries[24].englishDefault), language);
}
// The full stop is in the English text and not in the key.
QString Translations::_Misc(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[25].key), QString::fromUtf8(kEntries[25].englishDefault), language);
}
// Has the same English, "Remove", as _menuRemoveAll in row 58. The two keys let a translation word
// them differently, so one accessor cannot stand in for the other.
QString Translations::_MetadataRemove(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[26].key), QString::fromUtf8(kEntries[26].englishDefault), language);
}
QString Translations::_Edit(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[27].key), QString::fromUtf8(kEntries[27].englishDefault), language);
}
// A label ending in a colon; _setoriginaldate in row 55 is a separate text about the same date.
QString Translations::_NewOriginalDate(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[28].key), QString::fromUtf8(kEntries[28].englishDefault), language);
}
QString Translations::_Destination(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[29].key), QString::fromUtf8(kEntries[29].englishDefault), language);
}
// This and the next five rows, 30 to 35, again carry their colon in the text.
QString Translations::_ImageFormat(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[30].key), QString::fromUtf8(kEntries[30].englishDefault), language);
}
QString Translations::_Quality(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[31].key), QString::fromUtf8(kEntries[31].englishDefault), language);
}
QString Translations::_Resolution(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[32].key), QString::fromUtf8(kEntries[32].englishDefault), language);
}
QString Translations::_Units(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[33].key), QString::fromUtf8(kEntries[33].englishDefault), language);
}
QString Translations::_CropPosition(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[34].key), QString::fromUtf8(kEntries[34].englishDefault), language);
}
QString Translations::_CropSize(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[35].key), QString::fromUtf8(kEntries[35].englishDefault), language);
}
// Without a colon, unlike "Rotate:" in the next row; the caller gets each text just as its row or
// the table has it.
QString Translations::_Orientation(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[36].key), QString::fromUtf8(kEntries[36].englishDefault), language);
}
QString Translations::_Rotate(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[37].key), QString::fromUtf8(kEntries[37].englishDefault), language);
}
// The key in row 38 ends in a space, which this accessor's name cannot show. Lookup does not trim,
// so a table entry needs the same space to be found.
QString Translations::_Sameasoriginal(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[38].key), QString::fromUtf8(kEntries[38].englishDefault), language);
}
QString Translations::_Change(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[39].key), QString::fromUtf8(kEntries[39].englishDefault), language);
}
QString Translations::_HorizontalMirror(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[40].key), QString::fromUtf8(kEntries[40].englishDefault), language);
}
QString Translations::_VerticalMirror(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[41].key), QString::fromUtf8(kEntries[41].englishDefault), language);
}
// The degree sign lies outside ASCII, which is why the rows are read with fromUtf8; read as
// Latin-1, its two UTF-8 bytes would become two characters. The leading underscore also lets the
// name go on with a digit, which cannot begin a C++ identifier.
QString Translations::_90Clockwise(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[42].key), QString::fromUtf8(kEntries[42].englishDefault), language);
}
QString Translations::_180Clockwise(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[43].key), QString::fromUtf8(kEntries[43].englishDefault), language);
}
QString Translations::_270Clockwise(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[44].key), QString::fromUtf8(kEntries[44].englishDefault), language);
}
QString Translations::_FreeRotate(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[45].key), QString::fromUtf8(kEntries[45].englishDefault), language);
}
// The list in brackets, with its two dots, is fixed wording. Nothing is filled in from the tags a
// file really has.
QString Translations::_Copymetadata(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[46].key), QString::fromUtf8(kEntries[46].englishDefault), language);
}
// First of eight rows, 47 to 54, that differ in the kind of data named. Each is a full phrase and
// not a pattern with a placeholder, so a new kind needs a row and an accessor of its own.
QString Translations::_RemoveEXIF(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[47].key), QString::fromUtf8(kEntries[47].englishDefault), language);
}
QString Translations::_RemoveGPS(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[48].key), QString::fromUtf8(kEntries[48].englishDefault), language);
}
QString Translations::_RemoveCIFF(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[49].key), QString::fromUtf8(kEntries[49].englishDefault), language);
}
QString Translations::_RemoveDNG(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[50].key), QString::fromUtf8(kEntries[50].englishDefault), language);
}
QString Translations::_RemoveGIF(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[51].key), QString::fromUtf8(kEntries[51].englishDefault), language);
}
QString Translations::_RemoveIPTC(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[52].key), QString::fromUtf8(kEntries[52].englishDefault), language);
}
QString Translations::_RemoveJIFF(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[53].key), QString::fromUtf8(kEntries[53].englishDefault), language);
}
// Last of the eight: 47 + 7 = 54.
QString Translations::_RemoveTIFF(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[54].key), QString::fromUtf8(kEntries[54].englishDefault), language);
}
// The key is all lower case after the underscore and has to be matched that way. The single quotes
// are part of the English text.
QString Translations::_setoriginaldate(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[55].key), QString::fromUtf8(kEntries[55].englishDefault), language);
}
// Rows 56 to 61 have keys that begin with "_menu". The prefix is only part of the key; lookup()
// gives it no special treatment.
QString Translations::_menuAdd(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[56].key), QString::fromUtf8(kEntries[56].englishDefault), language);
}
// The English is "Uncheck", without the "All" of the key.
QString Translations::_menuUncheckAll(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[57].key), QString::fromUtf8(kEntries[57].englishDefault), language);
}
// Shares its English with _MetadataRemove but not its key.
QString Translations::_menuRemoveAll(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[58].key), QString::fromUtf8(kEntries[58].englishDefault), language);
}
QString Translations::_menuRemoveConverted(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[59].key), QString::fromUtf8(kEntries[59].englishDefault), language);
}
// Same English as _ImageSettings in row 94, under another key. A table that translates just one of
// them shows the other in English.
QString Translations::_menuImageSettings(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[60].key), QString::fromUtf8(kEntries[60].englishDefault), language);
}
QString Translations::_menuConvert(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[61].key), QString::fromUtf8(kEntries[61].englishDefault), language);
}
// The texts of this row and the next are not used to recognise a converted file; that is done with
// _Ready.
QString Translations::_MarkasConverted(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[62].key), QString::fromUtf8(kEntries[62].englishDefault), language);
}
QString Translations::_UnMarkasConverted(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[63].key), QString::fromUtf8(kEntries[63].englishDefault), language);
}
// This text is data as well as a label: FileList::readyMark() returns it and isReady() compares
// subtitles with it. A translation must not be empty, since the empty subtitle of a file still to
// convert would then equal the mark. It should also stay the same while a list holds marked
// entries, because a subtitle set to "Ready" no longer matches once the table gives another word.
QString Translations::_Ready(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[64].key), QString::fromUtf8(kEntries[64].englishDefault), language);
}
QString Translations::_EditCropping(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[65].key), QString::fromUtf8(kEntries[65].englishDefault), language);
}
// Separate from "Scale Down Only" in row 71, which has its own key.
QString Translations::_Scale(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[66].key), QString::fromUtf8(kEntries[66].englishDefault), language);
}
// The bare word; "Crop Position:", "Crop Size:" and "Edit Cropping" come from rows 34, 35 and 65.
QString Translations::_Crop(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[67].key), QString::fromUtf8(kEntries[67].englishDefault), language);
}
QString Translations::_Percentage(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[68].key), QString::fromUtf8(kEntries[68].englishDefault), language);
}
QString Translations::_Pixels(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[69].key), QString::fromUtf8(kEntries[69].englishDefault), language);
}
QString Translations::_KeepAspectRatio(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[70].key), QString::fromUtf8(kEntries[70].englishDefault), language);
}
QString Translations::_ScaleDownOnly(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[71].key), QString::fromUtf8(kEntries[71].englishDefault), language);
}
QString Translations::_Resize(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[72].key), QString::fromUtf8(kEntries[72].englishDefault), language);
}
// Key and English share no word here: the text is "Play Audio Notification". Tables must use the
// key, so the wording is no help in finding the entry.
QString Translations::_PrefSoundWhenFinished(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[73].key), QString::fromUtf8(kEntries[73].englishDefault), language);
}
// Finder is the macOS file manager, so the text names a part of the platform.
QString Translations::_OpeninFinder(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[74].key), QString::fromUtf8(kEntries[74].englishDefault), language);
}
QString Translations::_MoveOriginalTrash(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[75].key), QString::fromUtf8(kEntries[75].englishDefault), language);
}
QString Translations::_Preferences(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[76].key), QString::fromUtf8(kEntries[76].englishDefault), language);
}
// The program's name is written into the English text. Nothing inserts it later, so a translation
// has to contain it too.
QString Translations::_About(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[77].key), QString::fromUtf8(kEntries[77].englishDefault), language);
}
QString Translations::_DropImagesHere(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[78].key), QString::fromUtf8(kEntries[78].englishDefault), language);
}
// Width and height carry their colon, like the crop labels.
QString Translations::_Width(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[79].key), QString::fromUtf8(kEntries[79].englishDefault), language);
}
QString Translations::_Height(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[80].key), QString::fromUtf8(kEntries[80].englishDefault), language);
}
QString Translations::_ApplyComicEffect(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[81].key), QString::fromUtf8(kEntries[81].englishDefault), language);
}
QString Translations::_InvertColors(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[82].key), QString::fromUtf8(kEntries[82].englishDefault), language);
}
QString Translations::_Adjust(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[83].key), QString::fromUtf8(kEntries[83].englishDefault), language);
}
// The slash is plain text; both words are translated together under one key.
QString Translations::_SharpBlur(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[84].key), QString::fromUtf8(kEntries[84].englishDefault), language);
}
QString Translations::_Effects(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[85].key), QString::fromUtf8(kEntries[85].englishDefault), language);
}
// The bare word; the phrases for adding an image or a text watermark are in rows 103 and 104.
QString Translations::_Watermark(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[86].key), QString::fromUtf8(kEntries[86].englishDefault), language);
}
QString Translations::_Back(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[87].key), QString::fromUtf8(kEntries[87].englishDefault), language);
}
QString Translations::_Image(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[88].key), QString::fromUtf8(kEntries[88].englishDefault), language);
}
QString Translations::_Tags(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[89].key), QString::fromUtf8(kEntries[89].englishDefault), language);
}
QString Translations::_Filters(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[90].key), QString::fromUtf8(kEntries[90].englishDefault), language);
}
// Does not use the word from _Level, so the two translations have to be kept in step by hand.
QString Translations::_AutoEnhanceLevels(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[91].key), QString::fromUtf8(kEntries[91].englishDefault), language);
}
QString Translations::_WhenFinished(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[92].key), QString::fromUtf8(kEntries[92].englishDefault), language);
}
QString Translations::_Preview(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[93].key), QString::fromUtf8(kEntries[93].englishDefault), language);
}
// The counterpart of _menuImageSettings: equal in English, looked up on its own.
QString Translations::_ImageSettings(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[94].key), QString::fromUtf8(kEntries[94].englishDefault), language);
}
QString Translations::_AddingFiles(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[95].key), QString::fromUtf8(kEntries[95].englishDefault), language);
}
// Rows 96 to 98 give the wording for no file, one file and several. The choice between them is
// left to the caller, as no count is passed in here.
QString Translations::_NoFiles(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[96].key), QString::fromUtf8(kEntries[96].englishDefault), language);
}
// The English is just "File", without the number one. A caller that wants "1 File" has to add the
// number itself.
QString Translations::_OneFile(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[97].key), QString::fromUtf8(kEntries[97].englishDefault), language);
}
// The plural has its own key and is not formed from _OneFile, so a language with irregular plurals
// needs no special case.
QString Translations::_Files(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[98].key), QString::fromUtf8(kEntries[98].englishDefault), language);
}
QString Translations::_Selected(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[99].key), QString::fromUtf8(kEntries[99].englishDefault), language);
}
QString Translations::_QuickLook(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[100].key), QString::fromUtf8(kEntries[100].englishDefault), language);
}
QString Translations::_GaussianBlur(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[101].key), QString::fromUtf8(kEntries[101].englishDefault), language);
}
QString Translations::_Posterize(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[102].key), QString::fromUtf8(kEntries[102].englishDefault), language);
}
QString Translations::_AddImageWatermark(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[103].key), QString::fromUtf8(kEntries[103].englishDefault), language);
}
QString Translations::_AddTextWatermark(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[104].key), QString::fromUtf8(kEntries[104].englishDefault), language);
}
// First of five position names, rows 105 to 109. They are display texts and change with the table,
// so code should not store or compare them as a position.
QString Translations::_TopLeft(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[105].key), QString::fromUtf8(kEntries[105].englishDefault), language);
}
QString Translations::_TopRight(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[106].key), QString::fromUtf8(kEntries[106].englishDefault), language);
}
// Stands between the two top and the two bottom corners in row order, which makes it the third of
// the five.
QString Translations::_Center(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[107].key), QString::fromUtf8(kEntries[107].englishDefault), language);
}
QString Translations::_BottomLeft(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[108].key), QString::fromUtf8(kEntries[108].englishDefault), language);
}
QString Translations::_BottomRight(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[109].key), QString::fromUtf8(kEntries[109].englishDefault), language);
}
QString Translations::_LineOverlay(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[110].key), QString::fromUtf8(kEntries[110].englishDefault), language);
}
QString Translations::_SepiaTones(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[111].key), QString::fromUtf8(kEntries[111].englishDefault), language);
}
// Independent of "Noise Reduction" in row 4.
QString Translations::_NoiseLevel(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[112].key), QString::fromUtf8(kEntries[112].englishDefault), language);
}
QString Translations::_EdgeIntensity(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[113].key), QString::fromUtf8(kEntries[113].englishDefault), language);
}
QString Translations::_Threshold(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[114].key), QString::fromUtf8(kEntries[114].englishDefault), language);
}
// "Left:" with a colon is a field label and does not serve as a part of "Top Left" or "Bottom
// Left"; "Top:" in the next row is the same.
QString Translations::_Left(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[115].key), QString::fromUtf8(kEntries[115].englishDefault), language);
}
QString Translations::_Top(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[116].key), QString::fromUtf8(kEntries[116].englishDefault), language);
}
// The abbreviation is in the English text as well as in the key; a translation is free to write
// the words out.
QString Translations::_SetPos(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[117].key), QString::fromUtf8(kEntries[117].englishDefault), language);
}
QString Translations::_Custom(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[118].key), QString::fromUtf8(kEntries[118].englishDefault), language);
}
QString Translations::_RemoveAlphaChannel(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[119].key), QString::fromUtf8(kEntries[119].englishDefault), language);
}
// The one text accessor without a leading underscore. Its key, "Translations.save", lacks it too,
// so a table entry named "Translations._save" would have no effect.
QString Translations::save(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[120].key), QString::fromUtf8(kEntries[120].englishDefault), language);
}
// The last row, 121. A text added after it takes index 122, and entries() then reports 123 without
// further change, because the count is taken from the array. The three dots are part of the text.
QString Translations::_CheckUpDate(const QString& language) {
    return lookup(QString::fromUtf8(kEntries[121].key), QString::fromUtf8(kEntries[121].englishDefault), language);
}
