/*
 * Stores one spec per control name; the builders keep references into the map, which stay valid as
 * more specs are added because map nodes do not move.
 */
#include "settings/ControlTable.h"

#include <stdexcept>

namespace settings {

ControlSpec& ControlTable::insert(const QString& name, const Place& place) {
    auto [it, fresh] = specs_.try_emplace(name);
    if (!fresh) throw std::logic_error("settings control \"" + name.toStdString() + "\" is described twice");
    it->second.name = name;
    it->second.place = place;
    return it->second;
}

const ControlSpec* ControlTable::find(const QString& name) const {
    const auto it = specs_.find(name);
    return it == specs_.end() ? nullptr : &it->second;
}

QStringList ControlTable::names() const {
    QStringList out;
    // Map order gives sorted names, not the order of adding.
    for (const auto& [name, spec] : specs_)
        out << name;
    return out;
}

} // namespace settings
