#include "sync/mLanguage.h"

#include <QHash>

namespace mLanguage {

namespace {

QHash<QString, QString>& table()
{
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

void LoadTexts()
{
    auto& t = table();
    const auto add = [&](const char* code, const QString& english, const QString& spanish) {
        t.insert(QString::fromLatin1(code) + QLatin1Char('0'), english);
        t.insert(QString::fromLatin1(code) + QLatin1Char('1'), spanish);
    };
    add("DM", QStringLiteral("Downloading Data... "), QStringLiteral("Descargando Datos... "));
    add("UM", QStringLiteral("Updating Database... "),
        QStringLiteral("Actualizando Base de datos... "));
    add("CH", QStringLiteral("Application Settings"),
        QStringLiteral("Configuración de aplicacion"));
    add("ET", QStringLiteral("Related Entities"), QStringLiteral("Entidades Relacionadas"));
    add("MP", QStringLiteral("Master Providers"), QStringLiteral("Maestro de Proveedores"));
    add("ICD9", QStringLiteral("ICD9 Codes"), QStringLiteral("Códigos ICD9"));
    add("PC", QStringLiteral("ADA Codes"), QStringLiteral("Códigos ADA"));
    add("ES", QStringLiteral("Error during Synchronization:"),
        QStringLiteral("Error durante la Sincronización:"));
}

QString GetText(const QString& Code, int Language)
{
    if (table().isEmpty())
        LoadTexts();
    return table().value(Code + QString::number(Language));
}

} // namespace mLanguage
