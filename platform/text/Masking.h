#pragma once

#include <QByteArray>
#include <QString>

// The self-inverse masking of the system's own local files (settings, document and
// server files): the text is reversed and every byte goes through one fixed substitution
// that is its own inverse. mask(mask(x)) == x.
namespace text {

unsigned char maskByte(unsigned char b);
QByteArray mask(const QByteArray& bytes);
// Latin-1 text in, masked Latin-1 text out (and back).
QString maskText(const QString& s);

} // namespace text
