/*
 * Stores values by text key in an ordered map, with nested dictionaries kept as shared references
 * inside QVariants. wrap and unwrap are the one place where that packing is done; child, setChild
 * and deepCopy go through them.
 */
#include "platform/Dictionary.h"

namespace platform {

KeyNotFound::KeyNotFound(const QString& key)
    : std::runtime_error("key not found: " + key.toStdString()), key_(key) {}

// The order is that of the sorted map, not of insertion.
QStringList Dictionary::keys() const {
    QStringList out;
    for (const auto& [k, v] : values_) out << k;
    return out;
}

QVariant Dictionary::value(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) throw KeyNotFound(key);
    return it->second;
}

// Only an absent key gives the fallback; a stored invalid QVariant is returned as it is.
QVariant Dictionary::lookup(const QString& key, const QVariant& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Dictionary::setValue(const QString& key, const QVariant& value) { values_[key] = value; }

void Dictionary::remove(const QString& key) {
    if (values_.erase(key) == 0) throw KeyNotFound(key);
}

DictionaryRef Dictionary::child(const QString& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : unwrap(it->second);
}

void Dictionary::setChild(const QString& key, const DictionaryRef& child) { values_[key] = wrap(child); }

// Recurses into each nested dictionary, so the nesting must not contain a cycle. One dictionary
// held under two keys becomes two separate copies.
DictionaryRef Dictionary::deepCopy() const {
    auto copy = create();
    for (const auto& [k, v] : values_) {
        if (auto nested = unwrap(v))
            copy->setChild(k, nested->deepCopy());
        else
            copy->values_[k] = v;
    }
    return copy;
}

QVariant Dictionary::wrap(const DictionaryRef& d) { return QVariant::fromValue(d); }

DictionaryRef Dictionary::unwrap(const QVariant& v) {
    // Compares the exact type, so no QVariant conversion is tried and anything else gives nullptr.
    if (v.metaType() == QMetaType::fromType<DictionaryRef>()) return v.value<DictionaryRef>();
    return nullptr;
}

} // namespace platform
