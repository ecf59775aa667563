#pragma once
// Property dictionaries keyed by text, as the image services hand them out.
// Nested dictionaries are held by reference (DictionaryRef inside a QVariant): setting a value in a
// nested one changes the dictionary that holds it. Reading or removing an absent key throws
// KeyNotFound, like the framework's dictionary did; lookup() is the non-throwing read.
// Not thread-safe: a dictionary belongs to one thread at a time.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <stdexcept>

namespace platform {

class Dictionary;
using DictionaryRef = std::shared_ptr<Dictionary>;

class KeyNotFound : public std::runtime_error {
public:
    explicit KeyNotFound(const QString& key);
    QString key() const { return key_; }

private:
    QString key_;
};

class Dictionary {
public:
    static DictionaryRef create() { return std::make_shared<Dictionary>(); }

    bool hasKey(const QString& key) const { return values_.count(key) != 0; }
    int count() const { return int(values_.size()); }
    bool isEmpty() const { return values_.empty(); }
    QStringList keys() const;

    // Throws KeyNotFound when absent.
    QVariant value(const QString& key) const;
    // The value, or fallback when absent.
    QVariant lookup(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // Throws KeyNotFound when absent.
    void remove(const QString& key);

    // The nested dictionary under key; nullptr when absent or not a dictionary.
    DictionaryRef child(const QString& key) const;
    // Stores a nested dictionary by reference.
    void setChild(const QString& key, const DictionaryRef& child);

    // A copy whose nested dictionaries are copies too.
    DictionaryRef deepCopy() const;

    static QVariant wrap(const DictionaryRef& d);
    static DictionaryRef unwrap(const QVariant& v);

private:
    std::map<QString, QVariant> values_;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::DictionaryRef)
