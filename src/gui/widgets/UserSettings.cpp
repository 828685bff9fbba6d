/*
 * Keeps named string values per group in the per-user store of organization and application
 * vokrec; each call opens its own QSettings on that store.
 */
#include "widgets/UserSettings.h"
#include <QCryptographicHash>
#include <QSettings>

CUserSettings::CUserSettings(const std::string& key) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha1).toHex();
    // The group is "group-" plus the first 16 hex digits of the key's SHA-1, so a key of any
    // length, such as a long folder path, gives a fixed-length name.
    m_group = "group-" + digest.left(16).toStdString();
}

std::string CUserSettings::Get(const std::string& name, const std::string& fallback) const {
    QSettings s("vokrec", "vokrec");
    const QVariant v = s.value(QString::fromStdString(m_group + "/" + name));
    return v.isValid() ? v.toString().toStdString() : fallback;
}

void CUserSettings::Set(const std::string& name, const std::string& value) {
    QSettings s("vokrec", "vokrec");
    s.setValue(QString::fromStdString(m_group + "/" + name), QString::fromStdString(value));
}

void CUserSettings::Remove(const std::string& name) {
    QSettings s("vokrec", "vokrec");
    s.remove(QString::fromStdString(m_group + "/" + name));
}

void CUserSettings::Sync() {
    QSettings s("vokrec", "vokrec");
    s.sync();
}
