#include "platform/com/MvError.h"

MvError::MvError(int number, QString source, QString description)
    : number_(number), source_(std::move(source)), description_(std::move(description))
{
    what_ = QStringLiteral("%1 (%2): %3").arg(number_).arg(source_, description_).toStdString();
}

MvError MvError::withSourceSuffix(const QString& name) const
{
    return MvError(number_, source_ + "->" + name, description_);
}

MvError MvError::withLineSuffix(const QString& suffix, int line) const
{
    return MvError(number_, source_, description_ + suffix + QString::number(line));
}

void rethrowWithSource(const QString& name)
{
    try {
        throw;
    } catch (const MvError& e) {
        throw e.withSourceSuffix(name);
    } catch (const std::exception& e) {
        throw MvError(0, name, QString::fromLocal8Bit(e.what()));
    }
}
