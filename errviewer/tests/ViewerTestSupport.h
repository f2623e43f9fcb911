#pragma once

#include "errviewer/ICErrViewer.h"
#include "errviewer/ViewerUi.h"
#include "errviewer/mErrViewer.h"
#include "platform/testsupport/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each test gets a library folder of its own, so the report folder starts empty.
class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mErrViewer::SetLibraryFolder(dir.path());
        ViewerUi::setModalRunner([](QDialog&) { FAIL() << "no window expected"; });
    }
    void TearDown() override
    {
        mErrViewer::SetLibraryFolder(QString());
        ViewerUi::setModalRunner({});
        ViewerUi::setPrinterChooser({});
    }

    static QString fixturePath(const QString& name)
    {
        return testsupport::sourceDir() + QStringLiteral("/errviewer/tests/fixtures/") + name;
    }
    static void loadFixture(pugi::xml_document& doc, const QString& name)
    {
        ASSERT_TRUE(doc.load_file(QFile::encodeName(fixturePath(name)).constData()))
            << name.toStdString();
    }
    static ReportEnvelope envelopeOf(const pugi::xml_document& doc)
    {
        const auto root = doc.document_element();
        return ReportEnvelope{root.child("Report"), root.child("Errors")};
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString reportFolder() const { return mErrViewer::ReportFolder(); }

    QTemporaryDir dir;
};
