#include "services/AccountPassword.h"

#include "platform/com/MvError.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <sodium.h>

namespace services {

namespace {

const QString kPasswordKey = QStringLiteral("sPassword");
// Marks an encrypted value, so a value written in the clear by an older tool still reads.
const QString kSealedPrefix = QStringLiteral("$sb1$");
const QString kSource = QStringLiteral("AccountPassword");

struct Limits
{
    unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    unsigned long long mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
};

Limits& limits()
{
    static Limits l;
    return l;
}

QString& keyFolderOverride()
{
    static QString folder;
    return folder;
}

void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw MvError(kErrAccountKeyFile, kSource,
                      QStringLiteral("The cryptography library could not be initialised."));
}

const auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool readKey(QByteArray& key)
{
    QFile f(accountKeyFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    key = f.readAll();
    if (key.size() != static_cast<int>(crypto_secretbox_KEYBYTES))
        return false;
    if (f.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        f.setPermissions(kOwnerOnly);
    return true;
}

// Creates the key once; a second process that races us keeps whichever key won.
QByteArray loadOrCreateKey()
{
    QByteArray key;
    if (readKey(key))
        return key;
    const QString path = accountKeyFile();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw MvError(kErrAccountKeyFile, kSource,
                      QStringLiteral("The key folder %1 cannot be created.").arg(folder));
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);

    key.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    const QString temp =
        folder + "/.key-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".tmp";
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) ||
        out.write(key) != key.size() || !out.flush()) {
        out.remove();
        throw MvError(kErrAccountKeyFile, kSource,
                      QStringLiteral("The key file %1 cannot be written.").arg(path));
    }
    out.close();
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (readKey(key))
            return key;
        throw MvError(kErrAccountKeyFile, kSource,
                      QStringLiteral("The key file %1 cannot be written.").arg(path));
    }
    return key;
}

MvError unreadable()
{
    return MvError(kErrAccountPasswordUnreadable, kSource,
                   QStringLiteral("The stored account password cannot be read on this "
                                  "computer. Please enter the account password again."));
}

} // namespace

void setAccountKeyFolder(const QString& folder)
{
    keyFolderOverride() = folder;
}

void resetAccountKeyFolder()
{
    keyFolderOverride().clear();
}

QString accountKeyFile()
{
    QString folder = keyFolderOverride();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Molvara");
    return folder + QStringLiteral("/account.key");
}

void setPasswordHashLimits(unsigned long long opsLimit, unsigned long long memLimit)
{
    limits().ops = std::max<unsigned long long>(opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    limits().mem = std::max<unsigned long long>(memLimit, crypto_pwhash_MEMLIMIT_MIN);
}

void resetPasswordHashLimits()
{
    limits() = Limits{};
}

QString readAccountPassword(CArdlow& store)
{
    QString stored;
    try {
        stored = store.GetMvSetting(kPasswordKey);
    } catch (const MvError& e) {
        if (e.number() == kObjectErrorBase + 10)
            return {};
        throw;
    }
    if (!stored.startsWith(kSealedPrefix))
        return stored;
    ensureSodium();
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kSealedPrefix.size()).toLatin1());
    if (sealed.size() < static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw unreadable();
    QByteArray key;
    if (!readKey(key))
        throw unreadable();
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const auto cipherLen =
        static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(static_cast<int>(cipherLen - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherLen, nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    if (rc != 0)
        throw unreadable();
    const QString result = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return result;
}

void writeAccountPassword(CArdlow& store, const QString& password)
{
    ensureSodium();
    QByteArray key = loadOrCreateKey();
    QByteArray plain = password.toUtf8();
    QByteArray sealed(static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                          plain.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    store.SetMvSetting(kPasswordKey, kSealedPrefix + QString::fromLatin1(sealed.toBase64()));
}

QString EncodePassword(const QString& clearPassword)
{
    if (clearPassword.isEmpty())
        return {};
    ensureSodium();
    const QByteArray pw = clearPassword.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          limits().ops, static_cast<size_t>(limits().mem)) != 0)
        throw MvError(kObjectErrorBase, QStringLiteral("EncodePassword"),
                      QStringLiteral("Out of memory while protecting the password."));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& clearPassword, const QString& stored)
{
    if (clearPassword.isEmpty() || stored.isEmpty())
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= static_cast<int>(crypto_pwhash_STRBYTES))
        return false;
    const QByteArray pw = clearPassword.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace services
