// SPDX-License-Identifier: MIT
#include "ConfigurationFolder.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

void ShareConfigurationFolder(const std::filesystem::path& folder)
{
    if (!folder.empty()) {
        // The whole toolkit reads its folders from there, QSettings among them.
        qputenv("XDG_CONFIG_HOME", QByteArray(folder.c_str()));
        return;
    }
    // Below a device no folder can be made, so no settings file is written anywhere.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}
