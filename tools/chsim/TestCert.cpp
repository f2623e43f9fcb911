#include "tools/chsim/ChsimProcess.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace chsimtest {

namespace {

template <class T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

bool addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

bool writePem(const QString& path, const std::function<int(BIO*)>& write)
{
    BIO* bio = BIO_new_file(QFile::encodeName(path).constData(), "w");
    if (!bio)
        return false;
    const bool ok = write(bio) == 1;
    BIO_free(bio);
    return ok;
}

} // namespace

bool makeSelfSignedCert(const QString& dir, QString* certPath, QString* keyPath, QString* error)
{
    const auto fail = [&](const char* what) {
        if (error)
            *error = QString::fromLatin1(what);
        return false;
    };
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return fail("key generation failed");
    CertPtr cert(X509_new());
    if (!cert)
        return fail("certificate allocation failed");

    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash"))
        return fail("certificate extensions failed");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return fail("certificate signing failed");

    const QString cp = QDir(dir).filePath("chsim-cert.pem");
    const QString kp = QDir(dir).filePath("chsim-key.pem");
    if (!writePem(cp, [&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }) ||
        !writePem(kp, [&](BIO* b) {
            return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        }))
        return fail("writing the PEM files failed");
    if (certPath)
        *certPath = cp;
    if (keyPath)
        *keyPath = kp;
    return true;
}

} // namespace chsimtest
