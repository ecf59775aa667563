#include "batch/GlobalFunctions.h"

#include "app/Translations.h"
#include "platform/FileRef.h"
#include "platform/Numbers.h"
#include "platform/Reveal.h"

namespace GlobalFunctions {

QString ConvertToMB(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t from;
        const char* suffix;
    };
    static const Unit kUnits[] = {
        {1ull << 40, " TB"}, {1ull << 30, " GB"}, {1ull << 20, " MB"}, {1ull << 10, " KB"}};
    if (bytes == 0) return QStringLiteral("0 KB ");
    for (const Unit& u : kUnits)
        if (bytes >= u.from) return platform::Format(double(bytes) / double(u.from), "#.0") + u.suffix;
    return platform::Format(double(bytes), "#.0") + " B";
}

QString countText(int files, int selected) {
    if (files <= 0) return Translations::_NoFiles();
    QString text =
        QString::number(files) + ' ' + (files == 1 ? Translations::_OneFile() : Translations::_Files());
    if (selected != 0) text += " (" + QString::number(selected) + ' ' + Translations::_Selected() + ')';
    return text;
}

void Reveal(const QString& path) {
    if (path.isEmpty()) return;
    platform::revealInFileManager(platform::FileRef(path));
}

} // namespace GlobalFunctions
